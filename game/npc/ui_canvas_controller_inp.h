#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace engine {
class Slider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class ArmHelp;
class NPCBrevantInputs;

/// The control canvas of a steered NPC: shows and hides its stick, look area and buttons, feeds the
/// steered NPC's input state from them and ends control for every NPC at once.
class UICanvasControllerInp : public engine::Behaviour {
 public:
  /// The visible controls; inactive while no NPC is steered.
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Slider> slider;
  /// The tutorial hand.
  engine::Ref<ArmHelp> _armHelp;
  /// Raised with false when control of an NPC ends; every enabled NPC listens.
  static inline engine::Event<bool> DisableNPCControl;
  /// The input state of the steered NPC.
  engine::Ref<NPCBrevantInputs> brevantInputs;
  /// Virtual controls the on-screen widgets write, read each frame while the controls show.
  std::string moveControl = "<OnScreen>/move";
  std::string lookControl = "<OnScreen>/look";
  std::string jumpControl = "<OnScreen>/jump";
  std::string sprintControl = "<OnScreen>/sprint";
  std::string attackControl = "<OnScreen>/attack";

  /// Camera follow distance once control ends.
  static constexpr float kFreeCameraDistance = 15;

  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { DisableNPCControl.Clear(); }

  /// Shows the controls (true), or ends control of every NPC and frees the camera (false).
  void SetControlNPC(bool show);
  /// Hides (true) or shows the controls while the camera follows a target; nothing otherwise.
  void Hide(bool hide);
  void VirtualMoveInput(engine::Vector2 virtualMoveDirection);
  void VirtualLookInput(engine::Vector2 virtualLookDirection);
  void VirtualJumpInput(bool virtualJumpState);
  void VirtualSprintInput(bool virtualSprintState);
  void VirtualAttackInput(bool virtualAttackState);
  /// Removes every item and every placed building part, ending control first.
  void ClearAll();
  void OpenStages();
  static float ClampAngle(float lfAngle, float lfMin, float lfMax);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UICanvasControllerInp>& t);

 private:
  /// What the widgets held last frame, so only changes reach the input state.
  engine::Vector2 lastMove_, lastLook_;
  bool lastJump_ = false, lastSprint_ = false, lastAttack_ = false;
};

}  // namespace game
