#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace engine {
struct InputActionCallbackContext;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// Input state of a humanoid NPC, written by the control canvas (or an input-action set) while the
/// player steers it; the NPC controller, its motor and the climbing code read it.
class NPCBrevantInputs : public engine::Behaviour {
 public:
  using Context = engine::InputActionCallbackContext;

  /// Stick direction: x sideways, y forward.
  engine::Vector2 move;
  /// Look delta for the camera target.
  engine::Vector2 look;
  /// Jump requested; the motor clears it while airborne.
  bool jump = false;
  bool analogMovement = false;
  bool sprint = false;
  /// Last attack state that passed the rate limit.
  bool attack = false;
  bool interact = false;
  /// Held crouch; handed to the motor, which does not use it.
  bool crouch = false;
  /// Climb requested; read and cleared by whoever handles it first in a frame.
  bool climbUp = false;
  /// Raised after every look input that is taken.
  engine::Event<> lookInput;
  /// Raised after every attack input that passes the rate limit.
  engine::Event<> attackInput;
  /// Game time before which attack inputs are dropped.
  float delay = 0;
  /// Cursor lock applied when the application's focus changes.
  bool cursorLocked = true;
  /// Look callbacks of the input-action layer are taken only while set.
  bool cursorInputForLook = true;

  /// Shortest spacing of two attack inputs, seconds.
  static constexpr float kAttackInterval = 0.2f;

  // Setters, for the control canvas.
  void MoveInput(engine::Vector2 newMoveDirection) { move = newMoveDirection; }
  /// Sets `look` and raises `lookInput`.
  void LookInput(engine::Vector2 newLookDirection);
  void JumpInput(bool newJumpState) { jump = newJumpState; }
  void SprintInput(bool newSprintState) { sprint = newSprintState; }
  /// Taken only once the previous one is at least 0.2 s old; a release counts as an input too.
  void AttackInput(bool newAttackState);
  /// Sets `attack` without the rate limit or the event.
  void Fire(bool newAttackState) { attack = newAttackState; }
  void InteractInput(bool newInteractState) { interact = newInteractState; }
  /// Locks the cursor when true, frees it when false.
  void SetCursorState(bool newState);
  void Init() {}
  /// Forgets every input (control ended); the attack window is kept.
  void ClearState();

  // Input-action callbacks with a value.
  void OnMove(engine::Vector2 value) { MoveInput(value); }
  void OnLook(engine::Vector2 value);
  void OnJump(bool pressed) { JumpInput(pressed); }
  void OnSprint(bool pressed) { SprintInput(pressed); }
  void OnInteract(bool pressed) { InteractInput(pressed); }
  void OnAttack(bool pressed) { AttackInput(pressed); }
  void OnCrouch(bool) {}

  // Input-action callbacks with an action context.
  void OnMove(const Context& context);
  void OnLook(const Context& context);
  /// Sets `jump` only when the action started.
  void OnJump(const Context& context);
  void OnSprint(const Context& context);
  void OnInteract(const Context& context);
  void OnAttack(const Context& context);
  /// Started: crouch on; cancelled: off.
  void OnCrouch(const Context& context);
  /// Started: climb requested.
  void OnClimb(const Context& context);

  void OnApplicationFocus(bool hasFocus) override;

  static void Reflect(engine::TypeBuilder<NPCBrevantInputs>& t);
};

}  // namespace game
