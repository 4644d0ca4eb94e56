#pragma once

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Survival states; the numbers are stored.
enum class HealthStates { cold = 0, hungry = 1, thirst = 2, health = 3 };

/// One survival state: its current value first, then three values for the indicators.
struct PlayerHealthVals {
  HealthStates state = HealthStates::cold;
  std::vector<float> values = std::vector<float>(4, 0.0f);
  static void Reflect(engine::TypeBuilder<PlayerHealthVals>& t);
};

/// The stored survival values.
struct PlayerHealthData {
  std::vector<game::PlayerHealthVals> PlayerHealthVals;
  static void Reflect(engine::TypeBuilder<PlayerHealthData>& t);
};

/// The player's survival values, stored under "PlayersParam".
class PlayerSurvivalHealth {
 public:
  static constexpr const char* kKey = "PlayersParam";

  game::PlayerHealthData playerHealthData;

  /// Reads the stored values; a short or unreadable text gives the defaults.
  void LoadPlayerParams();
  /// The default values: cold, hungry, thirst, health.
  void ResetParams();
  /// Stores the values and flushes them to disk.
  void SavePlayersParams();

  static void Reflect(engine::TypeBuilder<PlayerSurvivalHealth>& t);
};

}  // namespace game
