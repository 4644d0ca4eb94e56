/*
 * Moves an object to a pose picked by `Mode`. Awake records the starting pose, OnTriggerEnter
 * remembers the latest teleport trigger touched, and Teleport picks from these or from the
 * `Teleports` list. The starting pose is also the fallback when the chosen mode has no usable
 * target.
 */
#include "game/kit/object_teleport.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/rigidbody_interpolation_physics.h"

namespace game {

using namespace engine;

void ObjectTeleportController::Reflect(TypeBuilder<ObjectTeleportController>&) {}

void ObjectTeleportableController::Awake() {
  InitialPosition = transform()->position();
  InitialRotation = transform()->rotation();
}

void ObjectTeleportableController::OnTriggerEnter(Collider* other) {
  // Other triggers are ignored. Nothing here clears the reference on leaving, so the last teleport
  // entered stays the target until another replaces it.
  if (other && other->GetComponent<ObjectTeleportController>()) activeTeleport = Ref<Transform>(other->transform());
}

void ObjectTeleportableController::Teleport() {
  Vector3 position = InitialPosition;
  Quaternion rotation = InitialRotation;
  if (Mode == TeleportMode::Random && !Teleports.empty()) {
    // Relies on the integer Range leaving out its upper bound: three targets give index 0, 1 or 2.
    // A drawn reference that is null leaves the starting pose in place; there is no second draw.
    const Transform* target = Teleports[static_cast<size_t>(Random::Range(0, static_cast<int>(Teleports.size())))].Get();
    if (target) {
      position = target->position();
      rotation = target->rotation();
    }
  } else if (Mode == TeleportMode::ActiveTeleport && activeTeleport) {
    position = activeTeleport->position();
    rotation = activeTeleport->rotation();
  }
  transform()->SetPositionAndRotation(position, rotation);
  // Must follow the move, so that the interpolation component is reset with the new pose already
  // set. OnTeleport comes last for the same reason: its listeners see the object at its
  // destination.
  if (auto* interp = GetComponent<RigidbodyInterpolationPhysics>()) interp->ResetTransform();
  OnTeleport.Invoke();
}

void ObjectTeleportableController::Reflect(TypeBuilder<ObjectTeleportableController>& t) {
  t.Field("Mode", &ObjectTeleportableController::Mode)
      .Field("Teleports", &ObjectTeleportableController::Teleports)
      .Field("OnTeleport", &ObjectTeleportableController::OnTeleport)
      .Method("Teleport", &ObjectTeleportableController::Teleport);
}

}  // namespace game
