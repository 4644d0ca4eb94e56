#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/gamepad_control.h"
#include "engine/input/input_event.h"
#include "engine/math/vector.h"

namespace engine {

/// A control by name: the whole control, or one component (0 x, 1 y) of a two-axis control.
struct GamepadControlPath {
  GamepadControl control = GamepadControl::LeftStick;
  /// -1 for the whole control.
  int component = -1;
};

/// Finds "leftStick", "leftStick/x", "dpad/y", ... (exact case) without logging; nullopt if none.
std::optional<GamepadControlPath> GamepadControlPathFromName(std::string_view name);

/// A connected gamepad: two sticks, a d-pad, four face buttons, shoulders, triggers, start and select.
/// Pads come and go through input events; a pointer from all() or current() stays valid until that
/// pad disconnects.
class Gamepad {
 public:
  /// Value from which a button or trigger counts as pressed.
  static constexpr float kPressPoint = 0.5f;

  /// Connected pads in the order they connected.
  static const std::vector<Gamepad*>& all();
  /// The pad used or connected last, or null when none is connected.
  static Gamepad* current();
  /// The connected pad with this id, or null.
  static Gamepad* Find(int id);

  /// Id given by the input source.
  int id() const { return id_; }

  /// Value of a control: float (a stick's length, a button's 0/1, a trigger's 0..1), Vector2 or bool (pressed).
  template <class T>
  T ReadValue(GamepadControl control) const;
  /// Same by control name ("leftStick"), or one signed component of a stick or the d-pad
  /// ("leftStick/x", "dpad/y"), which reads as a one-axis control: float the component, Vector2
  /// (component, 0), bool component >= kPressPoint. An unknown name logs an error once and reads zero.
  template <class T>
  T ReadValue(std::string_view control) const;

  /// Sets the rumble motors (0..1 each); headless, so they are only recorded.
  void SetMotorSpeeds(float lowFrequency, float highFrequency);
  /// Stops the motors.
  void ResetHaptics() { SetMotorSpeeds(0.0f, 0.0f); }
  float lowFrequencyMotor() const { return lowMotor_; }
  float highFrequencyMotor() const { return highMotor_; }

  /// Connects, disconnects and sets controls as the input system does for gamepad events.
  static void Apply(const InputEvent& event);
  /// Disconnects every pad.
  static void ResetAll();

 private:
  explicit Gamepad(int id) : id_(id) {}
  Vector2 Raw(GamepadControl control) const { return values_[static_cast<size_t>(control)]; }
  // A component path as a one-axis value in x; a whole control as it is.
  Vector2 Raw(const GamepadControlPath& path) const;

  int id_ = 0;
  std::array<Vector2, kGamepadControlCount> values_{};
  float lowMotor_ = 0.0f;
  float highMotor_ = 0.0f;
};

template <>
float Gamepad::ReadValue<float>(GamepadControl control) const;
template <>
Vector2 Gamepad::ReadValue<Vector2>(GamepadControl control) const;
template <>
bool Gamepad::ReadValue<bool>(GamepadControl control) const;
template <>
float Gamepad::ReadValue<float>(std::string_view control) const;
template <>
Vector2 Gamepad::ReadValue<Vector2>(std::string_view control) const;
template <>
bool Gamepad::ReadValue<bool>(std::string_view control) const;

}  // namespace engine
