#pragma once

#include "engine/core/core.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Rigidbody;

/// One dummy bone paired with the animated bone of the same name. A bone with a rigid body is a
/// limb: its muscle turns it toward the animated bone's rotation relative to the parent limb and its
/// pin pulls it toward the animated position. A bone without one rides on its parent limb.
struct RagdollMuscle {
  /// The animated bone this one follows.
  Ref<Transform> target;
  /// The dummy bone.
  Ref<Transform> bone;
  /// The dummy bone's body; none for a bone that rides on its parent limb.
  Ref<Rigidbody> body;
  /// Index of the nearest ancestor limb in the muscle list, or -1 for the root limb.
  int parent = -1;
  /// Muscle strength of this limb, 0..1, times the puppet's muscle weight.
  float weight = 1;
  /// Pin strength of this limb, 0..1, times the puppet's pin weight.
  float pinWeight = 1;

  // The animated pose last sampled, in the puppet's root space, and its velocity.
  Vector3 targetPosition;
  Quaternion targetRotation;
  Vector3 targetVelocity;
  // The animated bone's local pose before the visible skeleton was blended toward the dummy.
  Vector3 animatedLocalPosition;
  Quaternion animatedLocalRotation;
};

}  // namespace engine
