#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class NPCController;

/// The rigid-body motor of a steered NPC. Not built yet: it keeps its speed and camera only.
class NPCThirdPersonController : public engine::Behaviour {
 public:
  /// Walking speed, units per second; also the agent speed of an alerted brain.
  float MoveSpeed = 2;
  engine::Ref<engine::GameObject> _mainCamera;
  /// What the camera rig follows while the player steers; the body itself when none.
  engine::Ref<engine::GameObject> cameraTarget;

  void OnStart(NPCController* controller) {
    (void)controller;
    NotBuilt("NPCThirdPersonController::OnStart");
  }
};

}  // namespace game
