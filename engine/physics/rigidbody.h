#pragma once

#include <limits>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeBuilder;
namespace detail {
struct BodyRecord;
}

/// Puts an object under the physics simulation. Its shape is the compound of the colliders on the
/// object and on descendants that have no rigid body of their own.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float value);
  /// Linear drag: velocity shrinks by 1 / (1 + dt * drag) a step.
  float drag() const { return drag_; }
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);
  /// A kinematic body follows its transform and pushes dynamic bodies.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  /// Whether the body collides at all.
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool value);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t value);
  CollisionDetectionMode collisionDetectionMode() const { return ccdMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation value) { interpolation_ = value; }
  /// Angular speed cap in radians per second.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float value) { maxAngularVelocity_ = value < 0 ? 0 : value; }
  /// Mass-normalised kinetic energy below which the body may sleep.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float value);
  int solverIterations() const { return solverIterations_; }
  void SetSolverIterations(int value) { solverIterations_ = value; }

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  /// Radians per second, world axes.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  /// Pose of the body; setting it teleports the body and its transform.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  /// Moves a kinematic body there during the next step (with velocity); teleports a dynamic one.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);

  /// Centre of mass relative to the transform (rotated, unscaled); computed from the colliders until set.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  /// Diagonal of the inertia tensor in its principal frame.
  Vector3 inertiaTensor() const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  /// A push away from `position` falling off linearly to zero at `radius` (0: no fall-off); the
  /// centre is lowered by `upwardsModifier` so bodies also get lifted.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  /// Velocity of the body at a world point.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

  /// Stored fields, for content (see physics_registry.h).
  static void Reflect(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsWorld;
  detail::BodyRecord* record_ = nullptr;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  bool hasCustomCenter_ = false;
  uint32_t constraints_ = kFreezeNone;
  CollisionDetectionMode ccdMode_ = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  float maxAngularVelocity_ = 7.0f;
  float sleepThreshold_ = 0.005f;
  int solverIterations_ = 6;
  Vector3 customCenter_;
  // Kept while the body is not in a physics world.
  Vector3 velocity_, angularVelocity_;
};

}  // namespace engine
