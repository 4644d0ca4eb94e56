/*
 * Drives the physics by hand so that bodies can be drawn smoothly between fixed steps.
 * Interpolators add themselves to the manager's list in Start; each fixed step the manager
 * restores their simulated poses, simulates, then records the new ones, and each frame it blends
 * the last two. The restore has to come before the simulation, because the blend leaves the
 * transform at a drawn pose. The time controller sets the step length that the blend divides by,
 * and the joint helpers are independent of all this.
 */
#include "game/kit/physics_stepping.h"

#include <algorithm>

#include "engine/physics/joints.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

namespace {

// An interpolator without a manager says so once, not once per body.
bool warnedNoManager = false;

}  // namespace

void ManagerSimulationPhysics::ResetStatics() {
  Instance.Reset();
  warnedNoManager = false;
}

// The newest manager to wake takes over Instance; an earlier one then fails the check in OnDestroy
// and leaves automatic simulation off.
void ManagerSimulationPhysics::Awake() {
  Instance = this;
  Physics::SetAutoSimulation(false);
}

void ManagerSimulationPhysics::OnDestroy() {
  // Without a manager nothing would step the physics again.
  if (Instance.Get() == this) {
    Instance.Reset();
    Physics::SetAutoSimulation(true);
  }
}

void ManagerSimulationPhysics::FixedUpdate() {
  // Works on a copy, so interpolators that register or unregister during the step can't invalidate
  // the loops. One registered during Simulate is first recorded on the next step.
  std::vector<Ref<RigidbodyInterpolationPhysics>> list = Interpolators;
  for (auto& i : list)
    if (auto* p = i.Get()) p->RevertTransform();
  Physics::Simulate(Time::fixedDeltaTime());
  for (auto& i : list)
    if (auto* p = i.Get()) p->UpdateTransform();
}

void ManagerSimulationPhysics::Update() {
  // Fraction of a step elapsed since the last fixed step: at time 0.05 with fixedTime 0.04 and a
  // step of 0.02, f is 0.5, halfway from the previous pose to the current one.
  float f = (Time::time() - Time::fixedTime()) / Time::fixedDeltaTime();
  std::vector<Ref<RigidbodyInterpolationPhysics>> list = Interpolators;
  for (auto& i : list)
    if (auto* p = i.Get()) p->Interpolate(f);
}

void RigidbodyInterpolationPhysics::Start() {
  // Runs before the manager check, so both poses are valid even when registration fails.
  // Registration isn't retried, so the manager must be awake by now.
  ResetTransform();
  ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get();
  if (!manager) {
    if (!warnedNoManager) Log::Error("{}: no physics stepping manager to register the interpolator with", name());
    warnedNoManager = true;
    return;
  }
  manager->Interpolators.emplace_back(this);
}

void RigidbodyInterpolationPhysics::OnDestroy() {
  if (ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get()) {
    auto& list = manager->Interpolators;
    // Also sweeps out references whose objects are already gone.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == this || !r; }),
               list.end());
  }
}

void RigidbodyInterpolationPhysics::OnTransformParentChanged() { UpdateTransform(); }

void RigidbodyInterpolationPhysics::ResetTransform() {
  previousLocalPosition = currentLocalPosition = transform()->localPosition();
  previousLocalRotation = currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::RevertTransform() {
  if (InterpolatePosition) transform()->SetLocalPosition(currentLocalPosition);
  if (InterpolateRotation) transform()->SetLocalRotation(currentLocalRotation);
}

// Both poses are recorded whatever the two switches say, so turning a switch on later starts from
// recent values.
void RigidbodyInterpolationPhysics::UpdateTransform() {
  previousLocalPosition = currentLocalPosition;
  previousLocalRotation = currentLocalRotation;
  currentLocalPosition = transform()->localPosition();
  currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
  // The clamp holds the position at the current pose once lerp passes 1. From x 1 to x 3, a lerp
  // of 0.25 gives 1.5.
  if (InterpolatePosition)
    transform()->SetLocalPosition(previousLocalPosition +
                                  (currentLocalPosition - previousLocalPosition) * MathF::Clamp01(lerp));
  if (InterpolateRotation)
    transform()->SetLocalRotation(Quaternion::Slerp(previousLocalRotation, currentLocalRotation, lerp));
}

void RigidbodyInterpolationPhysics::Reflect(TypeBuilder<RigidbodyInterpolationPhysics>& t) {
  t.Field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
      .Field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation);
}

void WorldTimeController::SetTimeScale(float value) { timeScale = MathF::Clamp01(value); }

void WorldTimeController::Update() {
  Time::SetTimeScale(timeScale);
  // Scaling the step with time keeps the number of steps per real second steady: scale 0.5 turns
  // 0.02 into 0.01. The lower bound takes over at scale 0.1, where 0.002 becomes 0.004, and it
  // keeps the step above zero at scale 0.
  Time::SetFixedDeltaTime(MathF::Clamp(initialFixedDeltaTime * timeScale, 0.004f, 0.1f));
}

void WorldTimeController::Reflect(TypeBuilder<WorldTimeController>& t) {
  t.Field("timeScale", &WorldTimeController::timeScale)
      .Field("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime);
}

void ConfigurableJointExtensions::SetTargetRotationLocal(ConfigurableJoint* joint, Quaternion targetLocalRotation,
                                                         Quaternion startLocalRotation) {
  if (!joint) return;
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
  // Builds the joint's own frame. Taking up from a second cross product makes it perpendicular to
  // the axis even if the secondary axis isn't. Axis (1,0,0) with secondary (0,1,0) gives forward
  // (0,0,1) and up (0,1,0), so j is the identity.
  Vector3 right = joint->axis();
  Vector3 forward = unit(Vector3::Cross(right, joint->secondaryAxis()));
  Vector3 up = unit(Vector3::Cross(forward, right));
  // Degenerate axes give a zero forward; its look rotation is the identity, never NaN.
  Quaternion j = Quaternion::LookRotation(forward, up);
  // The offset runs from target back to start, so equal rotations give the identity. Quaternion
  // products depend on order, hence one form per space. In local space, with j the identity, no
  // start rotation and a target of 30 degrees about z, the joint receives -30 degrees.
  Quaternion d = space == Space::World ? startRotation * Quaternion::Inverse(targetRotation)
                                       : Quaternion::Inverse(targetRotation) * startRotation;
  joint->SetTargetRotation(Quaternion::Inverse(j) * d * j);
}

}  // namespace game
