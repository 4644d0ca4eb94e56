#pragma once

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Old and new value of a health change.
using HealthEvent = engine::ContentEventOf<float, float>;

/// Health of an object with change, death and resurrection events.
class ObjectHealthController : public engine::Behaviour {
 public:
  float health = 100;
  float maxHealth = 100;
  HealthEvent OnHealthChanged;
  engine::ContentEvent OnHealthIncreased;
  engine::ContentEvent OnHealthDecreased;
  engine::ContentEvent OnDeath;
  engine::ContentEvent OnResurrect;
  HealthEvent OnMaxHealthChanged;

  float Health() const { return health; }
  /// Clamps to 0..maxHealth; events see the old value in `health` while they run.
  void SetHealth(float value);
  float MaxHealth() const { return maxHealth; }
  /// Raises the bound to at least 0 and pulls health under it.
  void SetMaxHealth(float value);
  /// Share of the maximum; 0 when the maximum is 0.
  float NormalizedHealth() const { return maxHealth > 0 ? health / maxHealth : 0.0f; }
  void SetFullHealth() { SetHealth(maxHealth); }

  static void Reflect(engine::TypeBuilder<ObjectHealthController>& t);
};

}  // namespace game
