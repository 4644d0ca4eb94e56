/*
 * Launches a physics-driven arrow and tilts it along its velocity while it flies. Awake caches the
 * body that Shot, Update and Embed share, and without one they leave the motion alone. Shot sets
 * isFlying, which Update needs before it touches the rotation.
 */
#include "game/play/arrow_flying.h"

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/npc/i_targetable.h"

namespace game {

using engine::Vector3;

void ArrowFlying::Awake() { rigidbody = GetComponent<engine::Rigidbody>(); }

void ArrowFlying::Shot(engine::GameObject* owner, engine::GameObject* targetObject) {
  _owner = owner;
  // The reference is kept as a Component and cast back in Target(); an object without ITargetable
  // leaves it null.
  target = targetObject ? dynamic_cast<engine::Component*>(targetObject->GetComponent<ITargetable>()) : nullptr;
  engine::Rigidbody* body = rigidbody.Get();
  if (!body) return;
  body->SetVelocity(Vector3::zero);
  // The body must leave the kinematic state before the push, since forces do not move a kinematic
  // body.
  body->SetIsKinematic(false);
  body->AddRelativeForce(-Vector3::forward * shootforce);
  isFlying = true;
}

void ArrowFlying::Update() {
  engine::Rigidbody* body = rigidbody.Get();
  if (!isFlying || !body) return;
  const Vector3 v = body->velocity();
  // Pitch is the climb angle over the horizontal speed, in degrees, negated because nose-up is
  // negative here. A velocity of (0, 3, 4) gives atan2(3, 4), about 36.9, so pitch is -36.9; yaw
  // and roll keep their values.
  const float pitch = -std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f;
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({pitch, e.y, e.z});
}

void ArrowFlying::Embed() {
  engine::Rigidbody* body = rigidbody.Get();
  if (!body) return;
  body->SetVelocity(Vector3::zero);
  body->SetUseGravity(false);
  body->SetIsKinematic(true);
}

ITargetable* ArrowFlying::Target() const { return dynamic_cast<ITargetable*>(target.Get()); }

void ArrowFlying::Reflect(engine::TypeBuilder<ArrowFlying>& t) {
  using C = ArrowFlying;
  t.Field("shootforce", &C::shootforce).Field("isFlying", &C::isFlying).Field("timer", &C::timer);
}

}  // namespace game
