#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// On-screen controls of a steered NPC. Not built yet.
class UICanvasControllerInp : public engine::Behaviour {
 public:
  void SetControlNPC(bool on) { NotBuilt(fmt::format("UICanvasControllerInp::SetControlNPC({})", on)); }
};

}  // namespace game
