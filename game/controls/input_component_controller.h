#pragma once

#include <string>

#include "engine/core/core.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

/// One physical control turned into one virtual input value; the base of every input device.
/// The hub that owns the device calls Process each physics step.
class InputComponentController : public engine::Behaviour {
 public:
  /// Which connected gamepad this device reads.
  int DeviceIndex = 0;
  /// The device's own value holder, of the type the device writes.
  AvatarOverallInput::VirtualInputComponent VirtualInput;

  /// Updates VirtualInput from the device; the base does nothing.
  virtual void Process() {}

  /// A non-zero axis, a direction off (0, 0) or a pressed button.
  bool IsActive() const;

  /// A control's value by name: mouse buttons, mouse axes, key codes, else the control of gamepad
  /// DeviceIndex ("leftTrigger", "leftStick/x"); 0 for an empty name, "None" or an unknown control.
  float GetAnalogButton(const std::string& name, bool invert) const;
  /// Whether the named control is past the threshold (below minus it when inverted).
  bool GetButton(const std::string& name, bool invert, float threshold) const;
  /// Positive minus negative control, or one signed control when both names are equal.
  float GetAxis(const std::string& negativeName, const std::string& positiveName, bool invert,
                float sensitivity) const;

  static void Reflect(engine::TypeBuilder<InputComponentController>& t);
};

}  // namespace game
