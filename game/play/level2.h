#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"
#include "engine/routine/routine.h"

namespace game {

/// The crystal-defence stage. Not built yet.
class Level2 : public engine::Behaviour {
 public:
  engine::Routine OnStart() { NotBuilt("Level2::OnStart"); co_return; }
  void EndLevel() { NotBuilt("Level2::EndLevel"); }
};

}  // namespace game
