/*
 * Turns input callbacks into plain state that other components poll, and raises events for look
 * and attack. Both callback forms, by value and by action context, mostly end in the same setters;
 * the context forms of crouch and climb write their flags directly from the action phase. Attack
 * is the one input held back by a time gate.
 */
#include "game/npc/npc_brevant_inputs.h"

#include "engine/app/cursor.h"
#include "engine/core/time.h"
#include "engine/input/input_action.h"
#include "engine/reflect/type_builder.h"

namespace game {

using engine::InputActionPhase;

namespace {

bool Started(const NPCBrevantInputs::Context& c) { return c.phase == InputActionPhase::Started; }

}  // namespace

void NPCBrevantInputs::LookInput(engine::Vector2 newLookDirection) {
  look = newLookDirection;
  lookInput.Invoke();
}

void NPCBrevantInputs::AttackInput(bool newAttackState) {
  const float now = engine::Time::time();
  // A dropped call changes neither `attack` nor the gate and raises no event: after an input
  // accepted at 10.0 s the gate stands at 10.2, so a call at 10.1 leaves everything as it was.
  if (!(delay < now)) return;
  attack = newAttackState;
  delay = now + kAttackInterval;
  attackInput.Invoke();
}

void NPCBrevantInputs::SetCursorState(bool newState) {
  engine::Cursor::SetLockState(newState ? engine::CursorLockMode::Locked : engine::CursorLockMode::None);
}

void NPCBrevantInputs::ClearState() {
  move = look = engine::Vector2();
  jump = sprint = attack = interact = crouch = climbUp = false;
}

void NPCBrevantInputs::OnLook(engine::Vector2 value) {
  if (cursorInputForLook) LookInput(value);
}

void NPCBrevantInputs::OnMove(const Context& context) { MoveInput(context.ReadValue<engine::Vector2>()); }

void NPCBrevantInputs::OnLook(const Context& context) { OnLook(context.ReadValue<engine::Vector2>()); }

void NPCBrevantInputs::OnJump(const Context& context) {
  if (Started(context)) JumpInput(true);
}

void NPCBrevantInputs::OnSprint(const Context& context) { SprintInput(Started(context)); }

void NPCBrevantInputs::OnInteract(const Context& context) { InteractInput(Started(context)); }

void NPCBrevantInputs::OnAttack(const Context& context) { AttackInput(Started(context)); }

void NPCBrevantInputs::OnCrouch(const Context& context) {
  // Other phases leave the flag alone, so crouch holds from start to cancel.
  if (Started(context)) crouch = true;
  else if (context.phase == InputActionPhase::Canceled) crouch = false;
}

void NPCBrevantInputs::OnClimb(const Context& context) {
  // Cancelling does not lower the request; NPCController::Update clears it when it reads it.
  if (Started(context)) climbUp = true;
}

void NPCBrevantInputs::OnApplicationFocus(bool) { SetCursorState(cursorLocked); }

void NPCBrevantInputs::Reflect(engine::TypeBuilder<NPCBrevantInputs>& t) {
  using I = NPCBrevantInputs;
  t.Field("analogMovement", &I::analogMovement)
      .Field("cursorLocked", &I::cursorLocked)
      .Field("cursorInputForLook", &I::cursorInputForLook);
}

}  // namespace game
