#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The sandbox stage. Not built yet.
class Level1 : public engine::Behaviour {
 public:
  void OnStart() { NotBuilt("Level1::OnStart"); }
  void EndLevel() { NotBuilt("Level1::EndLevel"); }
};

}  // namespace game
