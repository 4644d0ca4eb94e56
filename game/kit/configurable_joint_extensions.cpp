/*
 * Converts a wanted and a starting rotation into the target rotation a configurable joint expects,
 * expressed in the frame of the joint's own axes. The local and world entry points differ in the
 * space they pass on, and both end in SetTargetRotationInternal.
 */
#include "game/kit/configurable_joint_extensions.h"

#include "engine/physics/physics.h"

namespace game {

using namespace engine;

void ConfigurableJointExtensions::SetTargetRotationLocal(ConfigurableJoint* joint, Quaternion targetLocalRotation,
                                                         Quaternion startLocalRotation) {
  if (!joint) return;
  // A mismatch is only logged; the rotation is still computed and set.
  if (joint->configuredInWorldSpace())
    Log::Error(
        "SetTargetRotationLocal should not be used with joints that are configured in world space. For world space "
        "joints, use SetTargetRotation.");
  SetTargetRotationInternal(joint, targetLocalRotation, startLocalRotation, Space::Self);
}

void ConfigurableJointExtensions::SetTargetRotation(ConfigurableJoint* joint, Quaternion targetWorldRotation,
                                                    Quaternion startWorldRotation) {
  if (!joint) return;
  if (!joint->configuredInWorldSpace())
    Log::Error(
        "SetTargetRotation must be used with joints that are configured in world space. For local space joints, use "
        "SetTargetRotationLocal.");
  SetTargetRotationInternal(joint, targetWorldRotation, startWorldRotation, Space::World);
}

void ConfigurableJointExtensions::SetTargetRotationInternal(ConfigurableJoint* joint, Quaternion targetRotation,
                                                            Quaternion startRotation, Space space) {
  if (!joint) return;
  auto unit = [](Vector3 v) { return v.magnitude() > 0.00001f ? v / v.magnitude() : Vector3::zero; };
  Vector3 right = joint->axis();
  // Crossing twice makes up perpendicular to right even when the secondary axis is not. Axes
  // (1,0,0) and (0,1,0) give forward (0,0,1) and up (0,1,0).
  Vector3 forward = unit(Vector3::Cross(right, joint->secondaryAxis()));
  Vector3 up = unit(Vector3::Cross(forward, right));
  // Degenerate axes give a zero forward; its look rotation is the identity, never NaN.
  Quaternion j = Quaternion::LookRotation(forward, up);
  // The difference runs from target back to start, so equal rotations give the identity.
  // Multiplication order matters and depends on the space.
  Quaternion d = space == Space::World ? startRotation * Quaternion::Inverse(targetRotation)
                                       : Quaternion::Inverse(targetRotation) * startRotation;
  // Changes the basis to the joint's frame. With the axes above and an identity start, a target of
  // 30 degrees about X is set as -30 degrees.
  joint->SetTargetRotation(Quaternion::Inverse(j) * d * j);
}

}  // namespace game
