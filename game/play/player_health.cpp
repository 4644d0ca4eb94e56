/*
 * Turns the survival data's health value into life and death for the avatar. onStart loads the
 * data and opens the isInit gate; falls and hits then go through isAlive, which compares the level
 * with a threshold and runs Death when it is too low. The dead flag lives on the item record, and
 * Revive clears it, so both share that record's state.
 */
#include "game/play/player_health.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/material.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/player_animator.h"

namespace game {

namespace {
// A level at or below this counts as dead: 0.02 is alive, 0.01 is not.
constexpr float kDeadLevel = 0.01f;
}

void PlayerHealth::Awake() {
  if (!playerSurvivalHealth) playerSurvivalHealth = std::make_shared<PlayerSurvivalHealth>();
}

void PlayerHealth::OnEnable() { NPCThirdPersonController::TakeFallDamage.Add(this, &PlayerHealth::FallDamage); }

void PlayerHealth::OnDisable() { NPCThirdPersonController::TakeFallDamage.Remove(this, &PlayerHealth::FallDamage); }

void PlayerHealth::onStart(std::shared_ptr<EquipmentPassport> person) {
  player = std::move(person);
  // Repeats the step from Awake so that the calls below have an object to work on even if nothing
  // has set one by now.
  if (!playerSurvivalHealth) playerSurvivalHealth = std::make_shared<PlayerSurvivalHealth>();
  playerSurvivalHealth->LoadPlayerParams();
  playerAnimator = GetComponent<PlayerAnimator>();
  ResetIndicators();
  onHealthChanged.Invoke(playerSurvivalHealth, player);
  isInit = true;
  increaser = 1.2f;
}

float PlayerHealth::HealthLevel() const {
  if (!playerSurvivalHealth) return 1;
  // Only the first health entry counts. An entry without values reads as 1, so missing data means
  // full health and not death.
  for (const PlayerHealthVals& v : playerSurvivalHealth->playerHealthData.PlayerHealthVals)
    if (v.state == HealthStates::health) return v.values.empty() ? 1.0f : v.values.front();
  return 1;
}

void PlayerHealth::FallDamage(float) {
  if (!isInit) return;
  isAlive();
}

bool PlayerHealth::isAlive() {
  if (!isInit) return true;
  if (HealthLevel() > kDeadLevel) return true;
  // The flag keeps Death from running again on later checks of a dead record. Without a record
  // nothing remembers the death, and each check at this level runs it again.
  if (player && player->eqSer.isDead) return false;
  Death();
  if (player) player->eqSer.isDead = true;
  return false;
}

void PlayerHealth::ResetIndicators() {
  // Emptied first so that a second start does not double the three entries.
  indicatorsTuple.clear();
  indicatorsTuple.emplace_back(HealthStates::thirst, thirst.Get(), false);
  indicatorsTuple.emplace_back(HealthStates::cold, cold.Get(), false);
  indicatorsTuple.emplace_back(HealthStates::hungry, hungry.Get(), false);
}

void PlayerHealth::GetHit(int) {
  // The check itself can trigger the death, so a hit at a level of 0.005 plays the death and not
  // the hit reaction. The damage amount is not used.
  if (!isInit || !isAlive()) return;
  if (PlayerAnimator* pa = playerAnimator.Get()) pa->GetHit();
}

void PlayerHealth::Death() {
  if (!isInit) return;
  if (PlayerAnimator* pa = playerAnimator.Get()) pa->Death();
}

void PlayerHealth::Revive() {
  if (!isInit) return;
  if (player) player->eqSer.isDead = false;
  playerSurvivalHealth->ResetParams();
  // Saved before the reload, so that loading reads back the reset values and not those stored
  // before the revive.
  playerSurvivalHealth->SavePlayersParams();
  playerSurvivalHealth->LoadPlayerParams();
  if (PlayerAnimator* pa = playerAnimator.Get()) pa->Revive();
  onHealthChanged.Invoke(playerSurvivalHealth, player);
}

void PlayerHealth::Reflect(engine::TypeBuilder<PlayerHealth>& t) {
  t.Field("cold", &PlayerHealth::cold)
      .Field("hungry", &PlayerHealth::hungry)
      .Field("thirst", &PlayerHealth::thirst)
      .Field("isInit", &PlayerHealth::isInit);
}

}  // namespace game
