#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class NPCController;

/// The command panel over an NPC. Not built yet.
class NPCControllerUI : public engine::Behaviour {
 public:
  void Init(NPCController* controller) {
    (void)controller;
    NotBuilt("NPCControllerUI::Init");
  }
  void ShowUIControls(bool show) { NotBuilt(show ? "NPCControllerUI::ShowUIControls(true)" : "NPCControllerUI::ShowUIControls(false)"); }
};

}  // namespace game
