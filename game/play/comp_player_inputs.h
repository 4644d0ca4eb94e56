#pragma once

#include "engine/core/core.h"
#include "engine/input/key_code.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game::Tarnwick {

/// A key and the one that stands in for it.
struct Input {
  engine::KeyCode primary = engine::KeyCode::None;
  engine::KeyCode alternate = engine::KeyCode::None;

  /// Either key held.
  bool Pressed() const;
  /// Either key went down this frame.
  bool PressedDown() const;
  /// Either key went up this frame.
  bool PressedUp() const;

  static void Reflect(engine::TypeBuilder<Input>& t);
};

/// Desktop key pairs for walking, sprinting and climbing, and the mouse axes.
class Comp_PlayerInputs : public engine::Behaviour {
 public:
  Input Forward;
  Input Backward;
  Input Right;
  Input Left;
  Input Sprint;
  Input Climb;

  static constexpr const char* MouseXString = "Mouse X";
  static constexpr const char* MouseYString = "Mouse Y";
  static constexpr const char* MouseScrollString = "Mouse ScrollWheel";

  /// 1 forward, -1 backward, 0 for both or neither.
  int MoveAxisForwardRaw() const;
  /// 1 right, -1 left, 0 for both or neither.
  int MoveAxisRightRaw() const;
  static float MouseXInput();
  static float MouseYInput();
  static float MouseScrollInput();

  static void Reflect(engine::TypeBuilder<Comp_PlayerInputs>& t);
};

}  // namespace game::Tarnwick
