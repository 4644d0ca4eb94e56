#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The world-space health bar over an NPC. Not built yet.
class HealthBar : public engine::Behaviour {
 public:
  void Init() { NotBuilt("HealthBar::Init"); }
};

}  // namespace game
