#include "game/controls/input_hub_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/input_component_controller.h"

namespace game {

using namespace engine;

AvatarOverallInput::VirtualInputComponent& InputHubController::Input() {
  return inputDevice ? inputDevice->VirtualInput : defaultInput;
}

const AvatarOverallInput::VirtualInputComponent& InputHubController::Input() const {
  return inputDevice ? inputDevice->VirtualInput : defaultInput;
}

void InputHubController::Awake() {}

void InputHubController::Process() {}

void InputHubController::Reflect(TypeBuilder<InputHubController>& t) {
  using H = InputHubController;
  t.Field("InputMode", &H::InputMode)
      .Field("OnInputModeChanged", &H::OnInputModeChanged)
      .Field("Keyboard", &H::Keyboard)
      .Field("Mouse", &H::Mouse)
      .Field("Gamepad", &H::Gamepad)
      .Field("Touchscreen", &H::Touchscreen);
}

}  // namespace game
