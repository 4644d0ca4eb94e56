/*
 * Each physics step casts once, compares the collider hit with the one held, and raises exit and
 * enter events when they differ. The cast runs either along the forward axis or over the path
 * moved since the last step. `hit` keeps the latest result, which also drives the optional marker.
 */
#include "game/kit/object_raycast_physics.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

// Starts the path here, so movement made while disabled is not swept by the first tracked cast.
void ObjectRaycastPhysics::OnEnable() { LastPosition = transform()->position(); }

// Hides the marker and drops the held contact without raising the exit event.
void ObjectRaycastPhysics::OnDisable() {
  if (Transform* shot = HitShot.Get(); shot && shot->gameObject()->activeSelf()) shot->gameObject()->SetActive(false);
  hit = RaycastHit{};
  Collisions.clear();
}

void ObjectRaycastPhysics::FixedUpdate() {
  const Vector3 position = transform()->position();
  Vector3 origin = position;
  Vector3 direction = transform()->forward();
  float length = MaxDistance;
  // Casts over the ground just covered, so a fast object does not skip what lies between two
  // steps. Moving from x = 0 to x = 3 casts 3 units from 0; MaxDistance is not used.
  if (Mode == CastMode::TrackDeltaPosition) {
    origin = LastPosition;
    direction = position - LastPosition;
    length = direction.magnitude();
  }
  // Cleared first so that a step without a cast counts as a miss.
  hit = RaycastHit{};
  // No movement is no cast: a zero-length cast has no direction to hit along.
  if (length > 0 && direction.sqrMagnitude() > 0) {
    if (Thickness > 0)
      Physics::SphereCast(origin, Thickness, direction, hit, length, Mask, TriggerOption);
    else
      Physics::Raycast(origin, direction, hit, length, Mask, TriggerOption);
  }
  Collider* other = hit.collider;
  // The same collider as before only has its record refreshed, with no event. A miss finds
  // nothing, so it takes the other branch and ends the held contact.
  if (CollisionData* held = Find(other)) {
    held->Distance = hit.distance;
    held->Normal = hit.normal;
    held->OtherCollider = Ref<Collider>(other);
    held->Point = hit.point;
  } else {
    // Taken before the exit event so that it can tell afterwards whether the collider still
    // exists.
    const Ref<Collider> otherRef(other);
    // At most one contact is held, so it sits at index 0. Going from one collider to another
    // raises the exit before the enter.
    if (!Collisions.empty()) ExitAt(0);
    // A listener of the exit may have destroyed what was hit.
    if (otherRef) {
      if (CollisionData* d = Add(otherRef.Get())) {
        d->Distance = hit.distance;
        d->Normal = hit.normal;
        d->OtherCollider = Ref<Collider>(other);
        d->Point = hit.point;
        OnCollisionEnterEvent.Invoke(*d);
      }
    }
  }
  LastPosition = position;
  PlaceHitShot();
}

void ObjectRaycastPhysics::PlaceHitShot() {
  Transform* shot = HitShot.Get();
  if (!shot) return;
  GameObject* go = shot->gameObject();
  if (!hit.collider) {
    if (go->activeSelf()) go->SetActive(false);
    return;
  }
  if (!go->activeSelf()) go->SetActive(true);
  shot->SetPosition(hit.point);
  const Vector3 f = transform()->forward();
  const Vector3 n = hit.normal;
  switch (DirectionMode) {
    case HitDirectionMode::SameAsTransform: shot->SetForward(f); break;
    case HitDirectionMode::AlongsideNormal: shot->SetForward(n); break;
    // Mirrors the forward axis about the surface, which needs a normal of unit length. Forward (0,
    // -1, 0) on normal (0, 1, 0) has a dot product of -1 and gives (0, 1, 0), straight back.
    case HitDirectionMode::Reflect: shot->SetForward(f - 2 * Vector3::Dot(f, n) * n); break;
  }
}

void ObjectRaycastPhysics::Reflect(TypeBuilder<ObjectRaycastPhysics>& t) {
  t.Base<ObjectCollisionPhysics>()
      .Field("Mask", &ObjectRaycastPhysics::Mask)
      .Field("TriggerOption", &ObjectRaycastPhysics::TriggerOption)
      .Field("Thickness", &ObjectRaycastPhysics::Thickness)
      .Field("MaxDistance", &ObjectRaycastPhysics::MaxDistance)
      .Field("Mode", &ObjectRaycastPhysics::Mode)
      .Field("HitShot", &ObjectRaycastPhysics::HitShot)
      .Field("DirectionMode", &ObjectRaycastPhysics::DirectionMode)
      .Field("LastPosition", &ObjectRaycastPhysics::LastPosition)
      .Property("Distance", &ObjectRaycastPhysics::Distance);
}

}  // namespace game
