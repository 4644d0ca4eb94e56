#pragma once

#include "engine/core/core.h"

namespace engine {
class Camera;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class IEqInit;
class NPCController;

/// The world-space command panel over an NPC: walk forward, fight, stop, disappear, or be steered.
class NPCControllerUI : public engine::Behaviour {
 public:
  /// Taken from the scene at Init.
  engine::Ref<engine::Camera> mainCamera;
  /// The panel's buttons.
  engine::Ref<engine::GameObject> content;
  /// The owner's controller; none on owners that are no humanoid NPC.
  engine::Ref<NPCController> npcController;
  engine::Ref<IEqInit> eqInit;

  /// Follow distance of the camera rig while the player steers the NPC.
  static constexpr float kSteerCameraDistance = 5;

  /// Binds the panel to its owner and hides the buttons.
  void Init(IEqInit* _eqInit);
  /// Buttons shown or hidden.
  void Show(bool show);

  // Buttons; each hides the panel when it is done.
  void MoveForward();
  void Attack();
  void Stop();
  void DeleteItem();
  void PlayByNPC();

  void Update() override;

  static void Reflect(engine::TypeBuilder<NPCControllerUI>& t);
};

}  // namespace game
