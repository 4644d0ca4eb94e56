/*
 * Loads, resets and stores the player's survival values as one JSON text in the preferences.
 * Loading ends either with the parsed values or with the full defaults, never a mix.
 */
#include "game/equipment/player_survival_health.h"

#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void PlayerHealthVals::Reflect(TypeBuilder<PlayerHealthVals>& t) {
  t.Field("state", &PlayerHealthVals::state).Field("values", &PlayerHealthVals::values);
}

void PlayerHealthData::Reflect(TypeBuilder<PlayerHealthData>& t) {
  t.Field("PlayerHealthVals", &PlayerHealthData::PlayerHealthVals);
}

void PlayerSurvivalHealth::Reflect(TypeBuilder<PlayerSurvivalHealth>& t) {
  t.Field("playerHealthData", &PlayerSurvivalHealth::playerHealthData);
}

void PlayerSurvivalHealth::LoadPlayerParams() {
  std::string text = Preferences::GetString(kKey, "");
  // A missing key gives an empty text, and "{}" is also too short to hold values.
  if (text.size() < 6) {
    ResetParams();
    return;
  }
  // Parsed apart from the live data, which is replaced only after the whole text was read.
  PlayerHealthData parsed;
  std::string error;
  if (!JsonText::FromJsonOverwrite(text, parsed, &error)) {
    Log::Error("{} is not readable ({}); the default survival values are used", kKey, error);
    ResetParams();
    return;
  }
  playerHealthData = std::move(parsed);
}

void PlayerSurvivalHealth::ResetParams() {
  playerHealthData = {};
  // Entries stand in the numeric order of HealthStates, 0 to 3, and each starts at 1. This changes
  // memory only; the stored text stays until SavePlayersParams.
  playerHealthData.PlayerHealthVals = {
      {HealthStates::cold, {1, 0, 1800, 3000}},
      {HealthStates::hungry, {1, 0, 540, 1500}},
      {HealthStates::thirst, {1, 0, 1200, 2700}},
      {HealthStates::health, {1, 0, 0, 0}},
  };
}

void PlayerSurvivalHealth::SavePlayersParams() {
  Preferences::SetString(kKey, JsonText::ToJson(playerHealthData));
  Preferences::Save();
}

}  // namespace game
