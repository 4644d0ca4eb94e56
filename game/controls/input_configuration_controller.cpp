/*
 * Runs once at start: it finds the player index on the camera above, walks the devices below and
 * asks the manager to apply settings to each by player, input name and device name. Without a
 * manager or camera it logs and changes nothing.
 */
#include "game/controls/input_configuration_controller.h"

#include <string>

#include "game/controls/input_component_controller.h"
#include "game/controls/manager_input_controller.h"
#include "game/controls/player_camera_controller.h"

namespace game {

using namespace engine;

void InputConfigurationController::Start() {
  ManagerInputController* manager = ManagerInputController::Instance.Get();
  if (manager == nullptr) {
    Log::Warning("InputConfigurationController on {}: no ManagerInputController; devices keep their settings", name());
    return;
  }
  const auto* camera = GetComponentInParent<PlayerCameraController>();
  if (camera == nullptr) {
    Log::Error("InputConfigurationController on {}: no PlayerCameraController above it; devices keep their settings",
               name());
    return;
  }
  const int playerIndex = camera->PlayerIndex;
  for (InputComponentController* device : GetComponentsInChildren<InputComponentController>()) {
    // There is no later pass, so a device enabled after this one is not configured from here.
    if (!device->isActiveAndEnabled()) continue;
    const Transform* parent = device->transform()->parent();
    const std::string inputName = parent ? parent->gameObject()->name() : std::string();
    const std::string& deviceName = device->gameObject()->name();
    // A device object "Gamepad" under a parent "Move" is looked up as input "Move", device
    // "Gamepad".
    if (manager->ApplyInputConfiguration(device, playerIndex, inputName, deviceName)) continue;
    if (deviceName == "Touchscreen") continue;  // touch widgets are expected to carry their own settings
    Log::Warning("Input config not found! playerIndex = " + std::to_string(playerIndex) +
                 " input name = " + inputName + " device name = " + deviceName);
  }
}

}  // namespace game
