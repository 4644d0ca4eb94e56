#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The tutorial hand. Not built yet.
class ArmHelp : public engine::Behaviour {
 public:
  void StopHandAnimation() { NotBuilt("ArmHelp::StopHandAnimation"); }
};

}  // namespace game
