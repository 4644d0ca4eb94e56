#pragma once

#include <limits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
template <class T>
class TypeBuilder;
namespace detail {
struct JointRecord;
}

/// A limit in degrees (angular) or metres (linear).
struct SoftJointLimit {
  float limit = 0;
  float bounciness = 0;
  float contactDistance = 0;
};

/// A spring pulling towards a target: stiffness, damping and a force cap.
struct JointDrive {
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = std::numeric_limits<float>::infinity();
};

/// Angle range of a hinge, in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
  float bounciness = 0;
};

/// A hinge motor: target speed in degrees per second and the most force it may use.
struct JointMotor {
  float targetVelocity = 0;
  float force = 0;
  bool freeSpin = false;
};

/// A hinge spring towards `targetPosition` degrees.
struct JointSpring {
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;
};

/// Freedom of one axis of a configurable joint.
enum class ConfigurableJointMotion { Locked, Limited, Free };
/// Which drives a configurable joint uses for its target rotation.
enum class RotationDriveMode { XYAndZ, Slerp };

/// Kind of a joint, for the physics backend.
enum class JointKind { Character, Configurable, Fixed, Hinge, Spring };

/// Base of joints: ties the rigid body on this object to `connectedBody` (none: the world).
class Joint : public Component {
 public:
  ~Joint() override;

  /// The other body; none ties the body to a fixed point in the world.
  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  /// Where the joint sits, in this object's local space.
  Vector3 anchor() const { return anchor_; }
  void SetAnchor(Vector3 v);
  /// Where the joint sits on the connected body (its local space), or in the world.
  Vector3 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vector3 v);
  /// Computes the connected anchor from the anchor when the joint is made.
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool value);
  /// Primary axis in local space.
  Vector3 axis() const { return axis_; }
  void SetAxis(Vector3 v);
  /// Force in newtons above which the joint breaks (infinity: never; 0: at the next step).
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float value) { breakForce_ = value; }
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float value) { breakTorque_ = value; }
  /// Whether the two bodies collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool value);
  bool enablePreprocessing() const { return enablePreprocessing_; }
  void SetEnablePreprocessing(bool value) { enablePreprocessing_ = value; }
  float massScale() const { return massScale_; }
  void SetMassScale(float v) { massScale_ = v; }
  float connectedMassScale() const { return connectedMassScale_; }
  void SetConnectedMassScale(float v) { connectedMassScale_ = v; }

  /// Force the joint applied to this body during the last step (world space, newtons). Recorded for
  /// joints that can break and, from the first time it is asked for, for the others: that first
  /// reading of an unbreakable joint is zero, the next step's reading is its load.
  Vector3 currentForce() const;
  /// Torque about the anchor the joint applied during the last step (recorded as currentForce is).
  Vector3 currentTorque() const;

  virtual JointKind kind() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  /// Stored fields, for content (see physics_registry.h).
  static void Reflect(TypeBuilder<Joint>& t);

 protected:
  Joint() = default;
  /// The joint is made again at the next physics sync.
  void MarkRebuild();
  /// Only the drive (motor, spring, target) changed.
  void MarkDriveChanged();
  detail::JointRecord* record_ = nullptr;

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_;
  Vector3 connectedAnchor_;
  Vector3 axis_ = Vector3::right;
  bool autoConfigure_ = true;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;
  bool enablePreprocessing_ = true;
  float massScale_ = 1, connectedMassScale_ = 1;
  Vector3 currentForce_, currentTorque_;
};

/// A ball joint for ragdolls: twist about `axis` between two limits, swing about `swingAxis` and the third axis.
class CharacterJoint final : public Joint {
 public:
  Vector3 swingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vector3 v) { swingAxis_ = v; MarkRebuild(); }
  SoftJointLimit lowTwistLimit() const { return lowTwist_; }
  void SetLowTwistLimit(SoftJointLimit l) { lowTwist_ = l; MarkRebuild(); }
  SoftJointLimit highTwistLimit() const { return highTwist_; }
  void SetHighTwistLimit(SoftJointLimit l) { highTwist_ = l; MarkRebuild(); }
  SoftJointLimit swing1Limit() const { return swing1_; }
  void SetSwing1Limit(SoftJointLimit l) { swing1_ = l; MarkRebuild(); }
  SoftJointLimit swing2Limit() const { return swing2_; }
  void SetSwing2Limit(SoftJointLimit l) { swing2_ = l; MarkRebuild(); }
  bool enableProjection() const { return enableProjection_; }
  void SetEnableProjection(bool v) { enableProjection_ = v; }
  JointKind kind() const override { return JointKind::Character; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<CharacterJoint>& t);

 private:
  Vector3 swingAxis_ = Vector3::up;
  SoftJointLimit lowTwist_{-20, 0, 0};
  SoftJointLimit highTwist_{70, 0, 0};
  SoftJointLimit swing1_{40, 0, 0};
  SoftJointLimit swing2_{40, 0, 0};
  bool enableProjection_ = false;
};

/// A joint whose six axes are each locked, limited or free, with drives towards a target rotation.
class ConfigurableJoint final : public Joint {
 public:
  Vector3 secondaryAxis() const { return secondaryAxis_; }
  void SetSecondaryAxis(Vector3 v) { secondaryAxis_ = v; MarkRebuild(); }
  ConfigurableJointMotion xMotion() const { return xMotion_; }
  ConfigurableJointMotion yMotion() const { return yMotion_; }
  ConfigurableJointMotion zMotion() const { return zMotion_; }
  ConfigurableJointMotion angularXMotion() const { return angularXMotion_; }
  ConfigurableJointMotion angularYMotion() const { return angularYMotion_; }
  ConfigurableJointMotion angularZMotion() const { return angularZMotion_; }
  void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
  void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
  void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
  void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
  void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
  void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }
  /// Motion of axis 0..5 (x, y, z, then angular x, y, z).
  ConfigurableJointMotion motion(int i) const { return this->*MotionSlot(i); }
  void SetMotion(int i, ConfigurableJointMotion m) { this->*MotionSlot(i) = m; MarkRebuild(); }

  SoftJointLimit linearLimit() const { return linearLimit_; }
  void SetLinearLimit(SoftJointLimit l) { linearLimit_ = l; MarkRebuild(); }
  SoftJointLimit lowAngularXLimit() const { return lowAngularX_; }
  void SetLowAngularXLimit(SoftJointLimit l) { lowAngularX_ = l; MarkRebuild(); }
  SoftJointLimit highAngularXLimit() const { return highAngularX_; }
  void SetHighAngularXLimit(SoftJointLimit l) { highAngularX_ = l; MarkRebuild(); }
  SoftJointLimit angularYLimit() const { return angularY_; }
  void SetAngularYLimit(SoftJointLimit l) { angularY_ = l; MarkRebuild(); }
  SoftJointLimit angularZLimit() const { return angularZ_; }
  void SetAngularZLimit(SoftJointLimit l) { angularZ_ = l; MarkRebuild(); }

  /// Axes given in world space instead of this object's space.
  bool configuredInWorldSpace() const { return worldSpace_; }
  void SetConfiguredInWorldSpace(bool v) { worldSpace_ = v; MarkRebuild(); }
  /// Rotation the drives pull towards, in joint space, relative to the pose when the joint was made.
  Quaternion targetRotation() const { return targetRotation_; }
  void SetTargetRotation(Quaternion q) { targetRotation_ = q; MarkDriveChanged(); }
  RotationDriveMode rotationDriveMode() const { return driveMode_; }
  void SetRotationDriveMode(RotationDriveMode m) { driveMode_ = m; MarkDriveChanged(); }
  JointDrive slerpDrive() const { return slerpDrive_; }
  void SetSlerpDrive(JointDrive d) { slerpDrive_ = d; MarkDriveChanged(); }
  JointDrive angularXDrive() const { return angularXDrive_; }
  void SetAngularXDrive(JointDrive d) { angularXDrive_ = d; MarkDriveChanged(); }
  JointDrive angularYZDrive() const { return angularYZDrive_; }
  void SetAngularYZDrive(JointDrive d) { angularYZDrive_ = d; MarkDriveChanged(); }
  JointKind kind() const override { return JointKind::Configurable; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<ConfigurableJoint>& t);

 private:
  // One member per axis so each is a stored field of its own.
  static ConfigurableJointMotion ConfigurableJoint::*MotionSlot(int i) {
    static constexpr ConfigurableJointMotion ConfigurableJoint::*kSlots[6] = {
        &ConfigurableJoint::xMotion_,        &ConfigurableJoint::yMotion_,        &ConfigurableJoint::zMotion_,
        &ConfigurableJoint::angularXMotion_, &ConfigurableJoint::angularYMotion_, &ConfigurableJoint::angularZMotion_};
    return kSlots[i];
  }

  Vector3 secondaryAxis_ = Vector3::up;
  ConfigurableJointMotion xMotion_ = ConfigurableJointMotion::Free, yMotion_ = ConfigurableJointMotion::Free,
                          zMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion_ = ConfigurableJointMotion::Free, angularYMotion_ = ConfigurableJointMotion::Free,
                          angularZMotion_ = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit_;
  SoftJointLimit lowAngularX_, highAngularX_, angularY_, angularZ_;
  bool worldSpace_ = false;
  Quaternion targetRotation_;
  RotationDriveMode driveMode_ = RotationDriveMode::XYAndZ;
  JointDrive slerpDrive_, angularXDrive_, angularYZDrive_;
};

/// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {
 public:
  JointKind kind() const override { return JointKind::Fixed; }
};

/// Turns about `axis` only, optionally limited, driven by a motor or a spring.
class HingeJoint final : public Joint {
 public:
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool v) { useLimits_ = v; MarkDriveChanged(); }
  JointLimits limits() const { return limits_; }
  void SetLimits(JointLimits l) { limits_ = l; MarkDriveChanged(); }
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool v) { useMotor_ = v; MarkDriveChanged(); }
  JointMotor motor() const { return motor_; }
  void SetMotor(JointMotor m) { motor_ = m; MarkDriveChanged(); }
  bool useSpring() const { return useSpring_; }
  void SetUseSpring(bool v) { useSpring_ = v; MarkDriveChanged(); }
  JointSpring spring() const { return spring_; }
  void SetSpring(JointSpring s) { spring_ = s; MarkDriveChanged(); }
  /// Current angle in degrees relative to the pose when the joint was made.
  float angle() const;
  JointKind kind() const override { return JointKind::Hinge; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<HingeJoint>& t);

 private:
  bool useLimits_ = false, useMotor_ = false, useSpring_ = false;
  JointLimits limits_;
  JointMotor motor_;
  JointSpring spring_;
};

/// Keeps the anchors between `minDistance` and `maxDistance` apart with a damped spring.
class SpringJoint final : public Joint {
 public:
  float spring() const { return spring_; }
  void SetSpring(float v) { spring_ = v; }
  float damper() const { return damper_; }
  void SetDamper(float v) { damper_ = v; }
  float minDistance() const { return minDistance_; }
  void SetMinDistance(float v) { minDistance_ = v; }
  float maxDistance() const { return maxDistance_; }
  void SetMaxDistance(float v) { maxDistance_ = v; }
  float tolerance() const { return tolerance_; }
  void SetTolerance(float v) { tolerance_ = v; }
  JointKind kind() const override { return JointKind::Spring; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<SpringJoint>& t);

 private:
  float spring_ = 10, damper_ = 0.2f, minDistance_ = 0, maxDistance_ = 0, tolerance_ = 0.025f;
};

}  // namespace engine
