/*
 * Health changes pass through SetHealth, which clamps the value, raises the events and stores the
 * result last. SetMaxHealth stores the new bound first and then sends the current health through
 * SetHealth, so a lowered maximum raises the ordinary health events too.
 */
#include "game/kit/object_health_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ObjectHealthController::SetHealth(float value) {
  value = std::max(std::min(value, maxHealth), 0.0f);
  // Setting an unchanged value is silent, so further damage at 0 does not raise OnDeath again.
  if (value == health) return;
  OnHealthChanged.Invoke(health, value);
  if (value > health) {
    if (health == 0) OnResurrect.Invoke();
    OnHealthIncreased.Invoke();
  } else {
    // From 30, a call with -5 clamps to 0 and raises OnHealthChanged(30, 0), OnDeath and
    // OnHealthDecreased, in that order.
    if (value == 0) OnDeath.Invoke();
    OnHealthDecreased.Invoke();
  }
  health = value;
}

void ObjectHealthController::SetMaxHealth(float value) {
  value = std::max(value, 0.0f);
  if (value == maxHealth) return;
  OnMaxHealthChanged.Invoke(maxHealth, value);
  maxHealth = value;
  // Must follow the store above, since SetHealth clamps against `maxHealth`. With health 80,
  // lowering the maximum from 100 to 60 brings health to 60; raising it leaves health alone.
  SetHealth(std::max(std::min(health, value), 0.0f));
}

void ObjectHealthController::Reflect(TypeBuilder<ObjectHealthController>& t) {
  t.Field("health", &ObjectHealthController::health)
      .Field("maxHealth", &ObjectHealthController::maxHealth)
      .Field("OnHealthChanged", &ObjectHealthController::OnHealthChanged)
      .Field("OnHealthIncreased", &ObjectHealthController::OnHealthIncreased)
      .Field("OnHealthDecreased", &ObjectHealthController::OnHealthDecreased)
      .Field("OnDeath", &ObjectHealthController::OnDeath)
      .Field("OnResurrect", &ObjectHealthController::OnResurrect)
      .Field("OnMaxHealthChanged", &ObjectHealthController::OnMaxHealthChanged)
      .Property("Health", &ObjectHealthController::Health, &ObjectHealthController::SetHealth)
      .Property("MaxHealth", &ObjectHealthController::MaxHealth, &ObjectHealthController::SetMaxHealth)
      .Property("NormalizedHealth", &ObjectHealthController::NormalizedHealth)
      .Method("SetHealth", &ObjectHealthController::SetHealth)
      .Method("SetMaxHealth", &ObjectHealthController::SetMaxHealth)
      .Method("SetFullHealth", &ObjectHealthController::SetFullHealth);
}

}  // namespace game
