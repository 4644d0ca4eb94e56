/*
 * A body that enters the trigger has its velocity replaced, not added to, so its earlier motion is
 * lost.
 */
#include "game/kit/object_impulse_physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

Vector3 ObjectImpulsePhysics::Impulse() const {
  const float length = Direction.magnitude();
  // A direction too short to normalise gives zero, which stops the body. Otherwise length has no
  // effect: (0, 0, 2) with power 5 gives speed 5.
  const Vector3 dir = length > 0.00001f ? Direction / length : Vector3::zero;
  return transform()->rotation() * dir * Power;
}

void ObjectImpulsePhysics::OnTriggerEnter(Collider* other) {
  if (Rigidbody* body = other ? other->attachedRigidbody() : nullptr) body->SetVelocity(Impulse());
}

void ObjectImpulsePhysics::Reflect(TypeBuilder<ObjectImpulsePhysics>& t) {
  t.Field("Direction", &ObjectImpulsePhysics::Direction).Field("Power", &ObjectImpulsePhysics::Power);
}

}  // namespace game
