/*
 * Enters the kit's component classes and five of their nested enums into engine::TypeRegistry,
 * each under a text name. A single function does this as a flat run of calls: it keeps no state of
 * its own, takes no results back and branches on nothing. Components go in by class and name
 * alone, while enums also carry a table of enumerator names. The class headers are needed because
 * naming a nested enum or its values takes the full class definition.
 */
#include "game/controls/controls_types.h"

#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/avatar_seat_controller.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/camera_movement_controller.h"
#include "game/controls/camera_view_configuration.h"
#include "game/controls/camera_view_controller.h"
#include "game/controls/character_basic_controller.h"
#include "game/controls/character_gravity_physics_example.h"
#include "game/controls/component_base_configuration.h"
#include "game/controls/component_example_configuration.h"
#include "game/controls/configuration_event_controller.h"
#include "game/controls/constraint_rect_ui.h"
#include "game/controls/cursor_mode_input.h"
#include "game/controls/input_animators.h"
#include "game/controls/input_component_controller.h"
#include "game/controls/input_configuration_controller.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/input_transfer_controller.h"
#include "game/controls/input_vibration_controller.h"
#include "game/controls/interaction_receiver_controller.h"
#include "game/controls/interaction_sender_controller.h"
#include "game/controls/layout_switch_ui.h"
#include "game/controls/manager_input_controller.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/mechanical_prompts_ui.h"
#include "game/controls/object_pickup_controller.h"
#include "game/controls/player_camera_controller.h"
#include "game/controls/touchscreen_controllers.h"

namespace game {

// Each name is a separate string literal, not derived from the class, so the compiler can't notice
// when the two drift apart. Renaming a class leaves its registered name as it was until the string
// is edited too. A new component needs both its include above and a line here.
void RegisterControlsTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<AvatarOverallInput>("AvatarOverallInput");
  // Devices and widgets
  TypeRegistry::Register<InputComponentController>("InputComponentController");
  // Registering the base device class above does not cover these; each concrete device gets an
  // entry of its own.
  TypeRegistry::Register<MechanicalButtonController>("MechanicalButtonController");
  TypeRegistry::Register<MechanicalAxisController>("MechanicalAxisController");
  TypeRegistry::Register<MechanicalDirection2DController>("MechanicalDirection2DController");
  TypeRegistry::Register<TouchscreenButtonController>("TouchscreenButtonController");
  TypeRegistry::Register<TouchscreenJoystickController>("TouchscreenJoystickController");
  TypeRegistry::Register<TouchscreenSteerController>("TouchscreenSteerController");
  TypeRegistry::Register<TouchscreenTrackpadController>("TouchscreenTrackpadController");
  // The button animator reads a hub, so it follows whichever device that hub has picked. The two
  // after it each read one touch controller directly: the joystick or the steer.
  TypeRegistry::Register<InputButtonAnimator>("InputButtonAnimator");
  TypeRegistry::Register<TouchscreenJoystickAnimator>("TouchscreenJoystickAnimator");
  TypeRegistry::Register<TouchscreenSteerAnimator>("TouchscreenSteerAnimator");
  // InputConfigurationController looks this one up through its static Instance when it starts.
  TypeRegistry::Register<ManagerInputController>("ManagerInputController");
  // Has no stored fields and declares no Reflect of its own, unlike the hub, post-processor and
  // transfer components below.
  TypeRegistry::Register<InputConfigurationController>("InputConfigurationController");
  // Hub, post-processing, transfer, vibration, cursor
  TypeRegistry::Register<InputHubController>("InputHubController");
  // This component runs the hub from its own FixedUpdate, so a hub relies on one to be processed.
  TypeRegistry::Register<InputPostprocessController>("InputPostprocessController");
  TypeRegistry::Register<InputTransferController>("InputTransferController");
  // Each pair ties a text to an enumerator, not to a position, so reordering the enum in its
  // header does not change what "Send" or "Receive" means. A new enumerator needs a new pair here,
  // and the compiler won't ask for it.
  TypeRegistry::RegisterEnum<InputTransferController::TransferMode>(
      "TransferMode", {{"Send", InputTransferController::TransferMode::Send},
                       {"Receive", InputTransferController::TransferMode::Receive}});
  TypeRegistry::Register<InputVibrationController>("InputVibrationController");
  TypeRegistry::Register<CursorModeInput>("CursorModeInput");
  // Camera
  TypeRegistry::Register<ComponentBaseConfiguration>("ComponentBaseConfiguration");
  TypeRegistry::Register<PlayerCameraController>("PlayerCameraController");
  TypeRegistry::Register<CameraCollisionController>("CameraCollisionController");
  TypeRegistry::Register<CameraViewConfiguration>("CameraViewConfiguration");
  TypeRegistry::Register<CameraViewController>("CameraViewController");
  TypeRegistry::Register<CameraMovementController>("CameraMovementController");
  {
    using M = CameraViewConfiguration::CameraConfiguration;
    // The enum is registered by its short name, without the enclosing class, so another enum
    // called UpAxisSource elsewhere would use the same string.
    TypeRegistry::RegisterEnum<M::UpAxisSource>(
        "UpAxisSource", {{"GlobalUp", M::UpAxisSource::GlobalUp},
                         {"NegativeConstantForce", M::UpAxisSource::NegativeConstantForce},
                         {"AvatarUp", M::UpAxisSource::AvatarUp},
                         {"NegativePhysicsGravity", M::UpAxisSource::NegativePhysicsGravity},
                         {"OriginUp", M::UpAxisSource::OriginUp}});
    // The forward sources are a separate list from the up sources: AvatarParentForward and
    // TrackParentDelta have no counterpart above, so the two tables can't be shared.
    TypeRegistry::RegisterEnum<M::ForwardAxisSource>(
        "ForwardAxisSource", {{"GlobalForward", M::ForwardAxisSource::GlobalForward},
                              {"TrackParentDelta", M::ForwardAxisSource::TrackParentDelta},
                              {"AvatarForward", M::ForwardAxisSource::AvatarForward},
                              {"AvatarParentForward", M::ForwardAxisSource::AvatarParentForward},
                              {"OriginForward", M::ForwardAxisSource::OriginForward}});
    // "None" is an ordinary entry with its own enumerator, so that choice can be named like the
    // others.
    TypeRegistry::RegisterEnum<M::AutofollowMode>("AutofollowMode", {{"None", M::AutofollowMode::None},
                                                                     {"AvatarVelocity", M::AutofollowMode::AvatarVelocity},
                                                                     {"ZeroRotation", M::AutofollowMode::ZeroRotation}});
    // This enum belongs to CameraMovementController, so it is spelled out in full instead of
    // through the alias M.
    TypeRegistry::RegisterEnum<CameraMovementController::MotionType>(
        "MotionType", {{"Local", CameraMovementController::MotionType::Local},
                       {"Global", CameraMovementController::MotionType::Global}});
  }
  // Interaction
  TypeRegistry::Register<InteractionReceiverController>("InteractionReceiverController");
  TypeRegistry::Register<InteractionSenderController>("InteractionSenderController");
  TypeRegistry::Register<AvatarSeatController>("AvatarSeatController");
  TypeRegistry::Register<ObjectPickupController>("ObjectPickupController");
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
