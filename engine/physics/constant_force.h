#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class Rigidbody;
template <class T>
class TypeBuilder;

/// Pushes and turns the rigid body on its object by the same amounts every fixed step, before the
/// step is simulated. Without a rigid body it logs once and does nothing.
class ConstantForce final : public Behaviour {
 public:
  /// Force in world axes, newtons.
  Vector3 force() const { return force_; }
  void SetForce(Vector3 value) { force_ = value; }
  /// Force in the body's own axes, newtons.
  Vector3 relativeForce() const { return relativeForce_; }
  void SetRelativeForce(Vector3 value) { relativeForce_ = value; }
  /// Torque in world axes, newton metres.
  Vector3 torque() const { return torque_; }
  void SetTorque(Vector3 value) { torque_ = value; }
  /// Torque in the body's own axes, newton metres.
  Vector3 relativeTorque() const { return relativeTorque_; }
  void SetRelativeTorque(Vector3 value) { relativeTorque_ = value; }

  void FixedUpdate() override;

  /// Stored fields, for content.
  static void Reflect(TypeBuilder<ConstantForce>& t);

 private:
  Vector3 force_;
  Vector3 relativeForce_;
  Vector3 torque_;
  Vector3 relativeTorque_;
  bool reportedMissingBody_ = false;
};

}  // namespace engine
