/*
 * Velocity is measured in FixedUpdate from how far the root moved during the step, and Update
 * hands it to the animator each frame. The last position is kept in the parent's space together
 * with that parent, so being carried along by the parent does not count as movement.
 */
#include "game/kit/object_movement_animator.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ObjectMovementAnimator::Start() {
  animator = Ref<Animator>(GetComponent<Animator>());
  // Seeds the history so that the first step does not measure a jump from the zero position.
  if (Transform* root = RootTransform.Get()) {
    lastPosition = root->localPosition();
    lastParent = Ref<Transform>(root->parent());
  }
}

void ObjectMovementAnimator::FixedUpdate() {
  Transform* root = RootTransform.Get();
  if (!root) return;
  // The old local position is placed through the parent's present pose. If a platform moves 1 unit
  // and the root stands still on it, this point moves 1 unit too and the velocity is zero.
  const Vector3 last = lastParent ? lastParent->TransformPoint(lastPosition) : lastPosition;
  const float step = Time::fixedDeltaTime();
  velocity = step > 0 ? (root->position() - last) / step : Vector3::zero;
  // Stored after the measurement, so a step in which the root changes parent is still measured
  // against the old one.
  lastParent = Ref<Transform>(root->parent());
  lastPosition = root->localPosition();
}

void ObjectMovementAnimator::Update() {
  Animator* a = animator.Get();
  Transform* root = RootTransform.Get();
  if (!a || !root) return;
  const Vector3 v = root->InverseTransformDirection(velocity);
  // The damp time is read from the animator every frame, so it can be changed there while running.
  const float damp = a->GetFloat(DampTimeName);
  const float dt = Time::deltaTime();
  a->SetFloat(VelocityXName, v.x, damp, dt);
  a->SetFloat(VelocityYName, v.y, damp, dt);
  a->SetFloat(VelocityZName, v.z, damp, dt);
}

void ObjectMovementAnimator::Reflect(TypeBuilder<ObjectMovementAnimator>& t) {
  t.Field("RootTransform", &ObjectMovementAnimator::RootTransform)
      .Field("VelocityXName", &ObjectMovementAnimator::VelocityXName)
      .Field("VelocityYName", &ObjectMovementAnimator::VelocityYName)
      .Field("VelocityZName", &ObjectMovementAnimator::VelocityZName)
      .Field("DampTimeName", &ObjectMovementAnimator::DampTimeName);
}

}  // namespace game
