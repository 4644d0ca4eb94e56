#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// The controls every gamepad has.
enum class GamepadControl {
  LeftStick,
  RightStick,
  Dpad,
  ButtonSouth,
  ButtonEast,
  ButtonWest,
  ButtonNorth,
  LeftShoulder,
  RightShoulder,
  LeftTrigger,
  RightTrigger,
  Start,
  Select,
};

/// Number of GamepadControl values, for tables indexed by control.
inline constexpr int kGamepadControlCount = static_cast<int>(GamepadControl::Select) + 1;

/// The control's name as used in binding paths and session files ("leftStick", "buttonSouth").
std::string_view GamepadControlName(GamepadControl control);
/// Finds a control by name (exact case); nullopt if none.
std::optional<GamepadControl> GamepadControlFromName(std::string_view name);
/// Whether the control reads as a two-axis value (sticks and the d-pad).
bool IsGamepadVectorControl(GamepadControl control);

}  // namespace engine
