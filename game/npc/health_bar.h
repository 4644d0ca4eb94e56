#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
class Camera;
class Slider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// The world-space health bar over a character: shown only while it is hurt and alive, turned to the
/// camera, draining from the old value down to the new one.
class HealthBar : public engine::Behaviour {
 public:
  /// The bar's visible root.
  engine::Ref<engine::GameObject> UI_health;
  /// Taken from the scene at Init.
  engine::Ref<engine::Camera> mainCamera;
  /// The owner's record (on the bar's parent object).
  std::shared_ptr<EquipmentPassport> pass;
  /// Shown, and turning to the camera.
  bool showHealth = false;
  /// The health the bar shows; drains toward the real health.
  float startHealth = 0;
  /// Draining is on.
  bool changeHealth = false;
  /// The bar, a fraction 0 to 1.
  engine::Ref<engine::Slider> slider;
  /// The bar drains one point on frames whose count is a multiple of this.
  int deltaHealthChange = 3;

  /// Seconds from a hit to the start of the drain.
  static constexpr float kDrainDelay = 0.5f;

  /// Hidden, with the scene camera and the owner's record; shows the owner's current health.
  void Init();
  /// After a hit: shown and draining while 0 < health < maximum, hidden otherwise.
  void UpdateParams();
  /// After healing: the bar jumps to the health at once and any drain ends.
  void HealingPerson();
  /// Slider maximum and value both set to `health`.
  void SetMaxHealth(int health);

  void Update() override;

  static void Reflect(engine::TypeBuilder<HealthBar>& t);

 private:
  int Health() const;
  int MaxHealth() const;
  void Show(bool show);
  void DrainStep();
  engine::Routine StartDrain();
};

}  // namespace game
