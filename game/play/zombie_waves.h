#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The zombie waves. Not built yet.
class ZombieWaves : public engine::Behaviour {
 public:
  void OnStart() { NotBuilt("ZombieWaves::OnStart"); }
  void StartFight() { NotBuilt("ZombieWaves::StartFight"); }
};

}  // namespace game
