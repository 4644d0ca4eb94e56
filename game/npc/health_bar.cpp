/*
 * Drives a health bar that lags behind the real health and then drains toward it. Init finds the
 * owner's record on the parent object, and Health and MaxHealth read it afresh on each call.
 * UpdateParams shows the bar and, after a delay, StartDrain raises changeHealth, which lets Update
 * call DrainStep until startHealth has caught up. Init must run first, since Update does nothing
 * without a record.
 */
#include "game/npc/health_bar.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/turn_to_camera.h"

namespace game {

void HealthBar::Init() {
  Show(false);
  mainCamera = engine::Camera::main();
  engine::Transform* parent = transform()->parent();
  Equipment* eq = parent ? parent->gameObject()->GetComponent<Equipment>() : nullptr;
  pass = eq ? eq->equipment : nullptr;
  if (!pass) engine::Log::Warning("HealthBar on {}: no item record on its parent; the bar stays hidden", gameObject()->name());
  // Starts level with the real health, so the first drain begins from the value before the hit.
  startHealth = static_cast<float>(Health());
}

// Without a record both values read as 0, which also keeps the divisions by the maximum from
// running.
int HealthBar::Health() const { return pass ? pass->eqSer.healthAmount : 0; }
int HealthBar::MaxHealth() const { return pass ? pass->eqSer.maxHealth : 0; }

void HealthBar::Show(bool show) {
  showHealth = show;
  if (engine::GameObject* root = UI_health.Get()) root->SetActive(show);
}

void HealthBar::UpdateParams() {
  const int health = Health();
  // A maximum of 0 (or no record) fails the range, so such a bar never shows.
  if (health > 0 && health < MaxHealth()) {
    Show(true);
    StartCoroutine(StartDrain());
  } else {
    Show(false);
  }
}

engine::Routine HealthBar::StartDrain() {
  co_await engine::WaitForSeconds(kDrainDelay);
  changeHealth = true;
}

void HealthBar::HealingPerson() {
  // Moving startHealth along with the slider leaves no gap to drain.
  startHealth = static_cast<float>(Health());
  changeHealth = false;
  if (engine::Slider* s = slider.Get(); s && MaxHealth() > 0)
    s->SetValue(static_cast<float>(Health()) / static_cast<float>(MaxHealth()));
}

void HealthBar::SetMaxHealth(int health) {
  if (engine::Slider* s = slider.Get()) {
    s->SetMaxValue(static_cast<float>(health));
    s->SetValue(static_cast<float>(health));
  }
}

void HealthBar::Update() {
  if (!pass) return;
  const int frame = engine::Time::frameCount();
  if (showHealth && frame % kTurnToCameraFrames == 1) TurnToCamera(transform(), mainCamera.Get());
  // The test for a positive interval must come before the modulo, which would otherwise divide by
  // zero. Going from 80 to 50 with an interval of 3 takes 30 steps, about 90 frames.
  if (changeHealth && startHealth > static_cast<float>(Health()) && deltaHealthChange > 0 &&
      frame % deltaHealthChange == 0)
    DrainStep();
}

void HealthBar::DrainStep() {
  startHealth -= 1;
  // Checked after the step, so the drain switches itself off on the frame it reaches the real
  // health: from 51 with health 50, this step is the last.
  if (startHealth <= static_cast<float>(Health())) changeHealth = false;
  if (engine::Slider* s = slider.Get(); s && MaxHealth() > 0) s->SetValue(startHealth / static_cast<float>(MaxHealth()));
}

void HealthBar::Reflect(engine::TypeBuilder<HealthBar>& t) {
  t.Field("UI_health", &HealthBar::UI_health)
      .Field("mainCamera", &HealthBar::mainCamera)
      .Field("slider", &HealthBar::slider)
      .Field("deltaHealthChange", &HealthBar::deltaHealthChange);
}

}  // namespace game
