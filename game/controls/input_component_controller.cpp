#include "game/controls/input_component_controller.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

bool InputComponentController::IsActive() const {
  return VirtualInput.Axis != 0.0f || VirtualInput.Direction.sqrMagnitude() >= 1e-10f || VirtualInput.isPressed();
}

float InputComponentController::GetAnalogButton(const std::string&, bool) const { return 0.0f; }

bool InputComponentController::GetButton(const std::string&, bool, float) const { return false; }

float InputComponentController::GetAxis(const std::string&, const std::string&, bool, float) const { return 0.0f; }

void InputComponentController::Reflect(TypeBuilder<InputComponentController>& t) {
  t.Field("DeviceIndex", &InputComponentController::DeviceIndex)
      .Field("VirtualInput", &InputComponentController::VirtualInput);
}

}  // namespace game
