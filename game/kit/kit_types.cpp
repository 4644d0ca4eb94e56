/*
 * Enters the kit's components, data records and enums into the type registry, each under a string
 * name. RegisterKitTypes is the entry point: it registers the ragdoll, simulation and contact data
 * types itself, then calls RegisterWiringTypes for the enums and the components wired together in
 * scenes. The strings are independent of the C++ identifiers, so renaming a class or enumerator
 * does not change its registered name.
 */
#include "game/kit/kit_types.h"

#include "engine/reflect/type_registry.h"
#include "game/kit/application_framerate_controller.h"
#include "game/kit/base_event.h"
#include "game/kit/camera_texture_visual.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/kit/collision_data.h"
#include "game/kit/collision_health_controller.h"
#include "game/kit/collision_material_controller.h"
#include "game/kit/material_offset_animator.h"
#include "game/kit/object_collision_physics.h"
#include "game/kit/object_color_visual.h"
#include "game/kit/object_health_controller.h"
#include "game/kit/object_impulse_physics.h"
#include "game/kit/object_lifecycle_controllers.h"
#include "game/kit/object_movement_animator.h"
#include "game/kit/object_overall_audio.h"
#include "game/kit/object_particle_physics.h"
#include "game/kit/object_raycast_physics.h"
#include "game/kit/object_snap_physics.h"
#include "game/kit/object_state_animator.h"
#include "game/kit/object_state_controller.h"
#include "game/kit/object_teleport.h"
#include "game/kit/object_timer_controller.h"
#include "game/kit/parameter_linker_controller.h"
#include "game/kit/manager_simulation_physics.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/kit/rigidbody_interpolation_physics.h"
#include "game/kit/world_time_controller.h"

namespace game {

namespace {

// The scene-wiring components: contact sources, health, reactors, utilities and the linker.
void RegisterWiringTypes() {
  using engine::TypeRegistry;
  // The name is passed separately from the type, so this template instance with no arguments is
  // registered without its angle brackets.
  TypeRegistry::Register<BaseEvent<>>("BaseEvent");
  // Enums are described by explicit name and value pairs. A new enumerator has to be added to its
  // list here by hand, as nothing derives the list from the declaration.
  TypeRegistry::RegisterEnum<CastMode>("CastMode", {{"Default", CastMode::Default}, {"TrackDeltaPosition", CastMode::TrackDeltaPosition}});
  TypeRegistry::RegisterEnum<HitDirectionMode>("HitDirectionMode", {{"SameAsTransform", HitDirectionMode::SameAsTransform},
                                                                    {"AlongsideNormal", HitDirectionMode::AlongsideNormal},
                                                                    {"Reflect", HitDirectionMode::Reflect}});
  TypeRegistry::RegisterEnum<TeleportMode>("TeleportMode", {{"InitialPosition", TeleportMode::InitialPosition},
                                                            {"ActiveTeleport", TeleportMode::ActiveTeleport},
                                                            {"Random", TeleportMode::Random}});
  // This is the type of MaterialOffsetAnimator's reflected Axis field; the enum is registered
  // ahead of that component.
  TypeRegistry::RegisterEnum<OffsetAxis>("OffsetAxis", {{"X", OffsetAxis::X}, {"Y", OffsetAxis::Y}});
  TypeRegistry::RegisterEnum<EntryPointMode>("EntryPointMode", {{"ThisTransform", EntryPointMode::ThisTransform},
                                                                {"CustomEntryPoint", EntryPointMode::CustomEntryPoint}});
  TypeRegistry::RegisterEnum<AnimatorParameterType>("AnimatorParameterType", {{"None", AnimatorParameterType::None},
                                                                              {"Boolean", AnimatorParameterType::Boolean},
                                                                              {"Integer", AnimatorParameterType::Integer},
                                                                              {"Float", AnimatorParameterType::Float}});
  // The enums are done; from here on each call passes just a type and its name, without a field
  // list. Types such as CollisionHealthController describe their fields and methods in their own
  // static Reflect.
  TypeRegistry::Register<ObjectColliderPhysics>("ObjectColliderPhysics");
  TypeRegistry::Register<ObjectTriggerPhysics>("ObjectTriggerPhysics");
  TypeRegistry::Register<ObjectRaycastPhysics>("ObjectRaycastPhysics");
  TypeRegistry::Register<ObjectParticlePhysics>("ObjectParticlePhysics");
  TypeRegistry::Register<ObjectHealthController>("ObjectHealthController");
  // Its Reflect exposes HealthDelta and the three contact methods. The remembered collider and
  // health and the list of held contacts are run-time state and stay out of it.
  TypeRegistry::Register<CollisionHealthController>("CollisionHealthController");
  // The element type of CollisionMaterialController's MaterialEvents list, registered just before
  // the component that holds it.
  TypeRegistry::Register<MaterialEvent>("MaterialEvent");
  // Its Reflect offers the current material twice: the field "material" writes the string
  // directly, while the property "Material" goes through SetMaterial and can raise an event.
  TypeRegistry::Register<CollisionMaterialController>("CollisionMaterialController");
  TypeRegistry::Register<ObjectActiveController>("ObjectActiveController");
  TypeRegistry::Register<ObjectColorVisual>("ObjectColorVisual");
  TypeRegistry::Register<ObjectDestroyController>("ObjectDestroyController");
  TypeRegistry::Register<ObjectImpulsePhysics>("ObjectImpulsePhysics");
  TypeRegistry::Register<ObjectMovementAnimator>("ObjectMovementAnimator");
  TypeRegistry::Register<SoundVariant>("SoundVariant");
  TypeRegistry::Register<ObjectOverallAudio>("ObjectOverallAudio");
  TypeRegistry::Register<ObjectSnapPhysics>("ObjectSnapPhysics");
  TypeRegistry::Register<ObjectSpawnController>("ObjectSpawnController");
  TypeRegistry::Register<ObjectStateAnimator>("ObjectStateAnimator");
  TypeRegistry::Register<ObjectStateController>("ObjectStateController");
  TypeRegistry::Register<SequenceSection>("SequenceSection");
  TypeRegistry::Register<ObjectTimerController>("ObjectTimerController");
  TypeRegistry::Register<ObjectTeleportableController>("ObjectTeleportableController");
  TypeRegistry::Register<ObjectTeleportController>("ObjectTeleportController");
  // Its Reflect exposes Frames, Framerate and Axis; the renderer and current frame are found or
  // advanced at run time.
  TypeRegistry::Register<MaterialOffsetAnimator>("MaterialOffsetAnimator");
  TypeRegistry::Register<CameraTextureVisual>("CameraTextureVisual");
  TypeRegistry::Register<ApplicationFramerateController>("ApplicationFramerateController");
  TypeRegistry::Register<ParameterLink>("ParameterLink");
  TypeRegistry::Register<ParameterLinkerController>("ParameterLinkerController");
}

}  // namespace

void RegisterKitTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<CharacterRagdollPhysics>("CharacterRagdollPhysics");
  TypeRegistry::Register<CharacterRagdollPhysicsBrackwend>("CharacterRagdollPhysicsBrackwend");
  // This one goes through a function of its own instead of a direct registry call.
  RegisterBodyFragment();
  // CollisionData is a plain struct without a Reflect, so its fields are described in this
  // callback. A field added to the struct needs a line here to be reflected.
  TypeRegistry::Register<CollisionData>("CollisionData", [](engine::TypeBuilder<CollisionData>& t) {
    t.Field("Point", &CollisionData::Point)
        .Field("Distance", &CollisionData::Distance)
        .Field("Normal", &CollisionData::Normal)
        .Field("OtherCollider", &CollisionData::OtherCollider);
  });
  TypeRegistry::Register<RagdollDismembermentVisual>("RagdollDismembermentVisual");
  // The class declares no Reflect of its own, and no field list is given here for its
  // Interpolators.
  TypeRegistry::Register<ManagerSimulationPhysics>("ManagerSimulationPhysics");
  TypeRegistry::Register<RigidbodyInterpolationPhysics>("RigidbodyInterpolationPhysics");
  TypeRegistry::Register<WorldTimeController>("WorldTimeController");
  // Runs after CollisionData is registered; the reflected methods of CollisionHealthController and
  // CollisionMaterialController take that type as their parameter.
  RegisterWiringTypes();
}

}  // namespace game
