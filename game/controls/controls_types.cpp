#include "game/controls/controls_types.h"

#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/camera_movement_controller.h"
#include "game/controls/camera_view_configuration.h"
#include "game/controls/camera_view_controller.h"
#include "game/controls/component_base_configuration.h"
#include "game/controls/input_component_controller.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/player_camera_controller.h"

namespace game {

void RegisterControlsTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<AvatarOverallInput>("AvatarOverallInput");
  // Devices and widgets
  TypeRegistry::Register<InputComponentController>("InputComponentController");
  TypeRegistry::Register<MechanicalButtonController>("MechanicalButtonController");
  TypeRegistry::Register<MechanicalAxisController>("MechanicalAxisController");
  TypeRegistry::Register<MechanicalDirection2DController>("MechanicalDirection2DController");
  // Hub, post-processing, transfer, vibration, cursor
  TypeRegistry::Register<InputHubController>("InputHubController");
  TypeRegistry::Register<InputPostprocessController>("InputPostprocessController");
  // Camera
  TypeRegistry::Register<ComponentBaseConfiguration>("ComponentBaseConfiguration");
  TypeRegistry::Register<PlayerCameraController>("PlayerCameraController");
  TypeRegistry::Register<CameraCollisionController>("CameraCollisionController");
  TypeRegistry::Register<CameraViewConfiguration>("CameraViewConfiguration");
  TypeRegistry::Register<CameraViewController>("CameraViewController");
  TypeRegistry::Register<CameraMovementController>("CameraMovementController");
  // Interaction
  // Configuration sets, UI feedback widgets, the basic character
}

}  // namespace game
