#pragma once

#include <memory>

#include "engine/core/core.h"

namespace game {

class EquipmentPassport;

/// The dormant player avatar. Not built yet; only its trigger item is kept.
class PlayerController : public engine::Behaviour {
 public:
  /// The item whose trigger the avatar stands in.
  static inline std::shared_ptr<EquipmentPassport> equipTrigger;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { equipTrigger.reset(); }
};

}  // namespace game
