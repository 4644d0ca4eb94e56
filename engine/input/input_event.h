#pragma once

#include "engine/input/gamepad_control.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace engine {

/// Kind of raw input event an InputSource delivers.
enum class InputEventType {
  KeyDown,
  KeyUp,
  MouseDown,
  MouseUp,
  MouseMove,
  Scroll,
  TouchBegin,
  TouchMove,
  TouchEnd,
  TouchCancel,
  GamepadConnect,
  GamepadDisconnect,
  GamepadControl,
};

/// One raw input event; only the fields its type uses matter.
struct InputEvent {
  InputEventType type = InputEventType::KeyDown;
  /// Key for KeyDown/KeyUp.
  KeyCode key = KeyCode::None;
  /// Mouse button (0 left, 1 right, 2 middle) for MouseDown/MouseUp.
  int button = 0;
  /// Finger for touch events.
  int fingerId = 0;
  /// Pointer or finger position in pixels, bottom-left origin.
  Vector2 position;
  /// Scroll amount for Scroll.
  Vector2 delta;
  /// False when the event leaves the position as it was (a touch end or mouse click without one).
  bool hasPosition = true;
  /// Pad id for the gamepad events.
  int pad = 0;
  /// Control set by GamepadControl.
  engine::GamepadControl control = engine::GamepadControl::LeftStick;
  /// Value for GamepadControl: x and y for sticks and the d-pad, x alone for buttons and triggers.
  Vector2 value;
};

}  // namespace engine
