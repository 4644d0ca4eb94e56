#include "game/controls/controls_types.h"

#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/character_basic_controller.h"
#include "game/controls/character_gravity_physics_example.h"
#include "game/controls/component_example_configuration.h"
#include "game/controls/component_base_configuration.h"
#include "game/controls/configuration_event_controller.h"
#include "game/controls/constraint_rect_ui.h"
#include "game/controls/input_component_controller.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/layout_switch_ui.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/mechanical_prompts_ui.h"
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
  // Interaction
  // Configuration sets, UI feedback widgets, the basic character
  TypeRegistry::Register<ConfigurationEventController>("ConfigurationEventController");
  TypeRegistry::Register<ComponentExampleConfiguration>("ComponentExampleConfiguration");
  TypeRegistry::Register<CharacterBasicController>("CharacterBasicController");
  TypeRegistry::Register<CharacterGravityPhysicsExample>("CharacterGravityPhysicsExample");
  TypeRegistry::Register<MechanicalPromptsUI>("MechanicalPromptsUI");
  TypeRegistry::Register<ConstraintRectUI>("ConstraintRectUI");
  TypeRegistry::Register<LayoutSwitchUI>("LayoutSwitchUI");
}

}  // namespace game
