#pragma once

#include <memory>

#include "engine/core/core.h"

namespace game {

class EquipmentPassport;
class PlayerSurvivalHealth;

/// The dormant player avatar's health. Not built yet; only its change event exists.
class PlayerHealth : public engine::Behaviour {
 public:
  /// Raised with the survival values and the player's item when health changes.
  static inline engine::Event<std::shared_ptr<PlayerSurvivalHealth>, std::shared_ptr<EquipmentPassport>>
      onHealthChanged;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onHealthChanged.Clear(); }
};

}  // namespace game
