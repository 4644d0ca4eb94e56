#include "game/controls/input_component_controller.h"

#include <string_view>

#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/math/mathf.h"
#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

namespace {

int MouseButtonOf(std::string_view name) {
  if (name == "MouseLeft") return 0;
  if (name == "MouseRight") return 1;
  if (name == "MouseMiddle") return 2;
  return -1;
}

bool IsMouseAxis(std::string_view name) {
  return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

bool IsPointerAxis(std::string_view name) { return name == "Mouse X" || name == "Mouse Y"; }

}  // namespace

bool InputComponentController::IsActive() const {
  return VirtualInput.Axis != 0.0f || VirtualInput.Direction.sqrMagnitude() >= 1e-10f || VirtualInput.isPressed();
}

float InputComponentController::GetAnalogButton(const std::string& name, bool invert) const {
  if (name.empty() || name == "None") return 0.0f;
  if (const int button = MouseButtonOf(name); button >= 0) return Input::GetMouseButton(button) ? 1.0f : 0.0f;
  if (IsMouseAxis(name)) {
    const float v = Input::GetAxis(name);
    return invert ? -v : v;
  }
  // Key names are told apart by the table alone, so a gamepad name never logs as an unknown key.
  if (const auto key = KeyCodeFromName(name)) return Input::GetKey(*key) ? 1.0f : 0.0f;
  const auto& pads = Gamepad::all();
  if (DeviceIndex < 0 || DeviceIndex >= static_cast<int>(pads.size())) return 0.0f;
  // An unknown control name reads 0; the gamepad logs it once.
  const float v = pads[static_cast<size_t>(DeviceIndex)]->ReadValue<float>(std::string_view(name));
  return invert ? -v : v;
}

bool InputComponentController::GetButton(const std::string& name, bool invert, float threshold) const {
  if (name.empty()) return false;
  // Inverted, the button is pressed the negative way; reading the value inverted as well would cancel
  // the flag out for gamepad controls and leave keys never pressed.
  const float v = GetAnalogButton(name, false);
  return invert ? v < -threshold : v > threshold;
}

float InputComponentController::GetAxis(const std::string& negativeName, const std::string& positiveName, bool invert,
                                        float sensitivity) const {
  if (negativeName.empty() || positiveName.empty()) return 0.0f;
  // A finger on the screen also moves the mouse; that is not mouse look.
  if (Input::touchCount() > 0 && (IsPointerAxis(negativeName) || IsPointerAxis(positiveName))) return 0.0f;
  if (negativeName == positiveName) return GetAnalogButton(positiveName, invert) * sensitivity;
  float v = MathF::Clamp01(GetAnalogButton(positiveName, false)) - MathF::Clamp01(GetAnalogButton(negativeName, false));
  if (invert) v = -v;
  return v * sensitivity;
}

void InputComponentController::Reflect(TypeBuilder<InputComponentController>& t) {
  t.Field("DeviceIndex", &InputComponentController::DeviceIndex)
      .Field("VirtualInput", &InputComponentController::VirtualInput);
}

}  // namespace game
