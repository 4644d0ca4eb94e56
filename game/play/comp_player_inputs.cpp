/*
 * Turns key pairs into held, pressed and released answers, and opposing pairs into a -1, 0 or 1
 * axis, asking the engine afresh on each call and storing nothing in between.
 */
#include "game/play/comp_player_inputs.h"

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game::Tarnwick {

namespace {
// An unassigned key is filtered out here, so a pair with one empty slot works by its other key
// alone.
bool Held(engine::KeyCode k) { return k != engine::KeyCode::None && engine::Input::GetKey(k); }
bool Down(engine::KeyCode k) { return k != engine::KeyCode::None && engine::Input::GetKeyDown(k); }
bool Up(engine::KeyCode k) { return k != engine::KeyCode::None && engine::Input::GetKeyUp(k); }
int Axis(const Input& plus, const Input& minus) {
  const bool p = plus.Pressed(), m = minus.Pressed();
  // Equal states cancel to 0; past that test exactly one side is held, so p alone decides the
  // sign.
  return p == m ? 0 : (p ? 1 : -1);
}
}  // namespace

bool Input::Pressed() const { return Held(primary) || Held(alternate); }
bool Input::PressedDown() const { return Down(primary) || Down(alternate); }
// Can be true while the pair's other key is still held, so Pressed may hold in the same frame.
bool Input::PressedUp() const { return Up(primary) || Up(alternate); }

void Input::Reflect(engine::TypeBuilder<Input>& t) {
  t.Field("primary", &Input::primary).Field("alternate", &Input::alternate);
}

int Comp_PlayerInputs::MoveAxisForwardRaw() const { return Axis(Forward, Backward); }
int Comp_PlayerInputs::MoveAxisRightRaw() const { return Axis(Right, Left); }
float Comp_PlayerInputs::MouseXInput() { return engine::Input::GetAxis(MouseXString); }
float Comp_PlayerInputs::MouseYInput() { return engine::Input::GetAxis(MouseYString); }
float Comp_PlayerInputs::MouseScrollInput() { return engine::Input::GetAxis(MouseScrollString); }

void Comp_PlayerInputs::Reflect(engine::TypeBuilder<Comp_PlayerInputs>& t) {
  using C = Comp_PlayerInputs;
  t.Field("Forward", &C::Forward)
      .Field("Backward", &C::Backward)
      .Field("Right", &C::Right)
      .Field("Left", &C::Left)
      .Field("Sprint", &C::Sprint)
      .Field("Climb", &C::Climb);
}

}  // namespace game::Tarnwick
