#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "game/services/not_built.h"

namespace game {

class NPCBrevantInputs;

/// On-screen controls of a steered NPC. Not built yet.
class UICanvasControllerInp : public engine::Behaviour {
 public:
  /// Raised with false when control of an NPC ends; every enabled NPC listens.
  static inline engine::Event<bool> DisableNPCControl;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { DisableNPCControl.Clear(); }

  /// The input state of the steered NPC.
  engine::Ref<NPCBrevantInputs> brevantInputs;

  void SetControlNPC(bool on) { NotBuilt(fmt::format("UICanvasControllerInp::SetControlNPC({})", on)); }
};

}  // namespace game
