/*
 * Adds up to four stored forces and torques to the Rigidbody on the same object at each fixed
 * update. The body is looked up on each call, so one added later is picked up.
 */
#include "engine/physics/constant_force.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void ConstantForce::FixedUpdate() {
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body) {
    // The flag is not cleared again, so losing a body a second time logs nothing.
    if (!reportedMissingBody_) Log::Error("ConstantForce on {} has no Rigidbody to push", name());
    reportedMissingBody_ = true;
    return;
  }
  // Zero parts are skipped so a resting body is not woken for nothing.
  if (force_ != Vector3::zero) body->AddForce(force_);
  if (relativeForce_ != Vector3::zero) body->AddRelativeForce(relativeForce_);
  if (torque_ != Vector3::zero) body->AddTorque(torque_);
  if (relativeTorque_ != Vector3::zero) body->AddRelativeTorque(relativeTorque_);
}

void ConstantForce::Reflect(TypeBuilder<ConstantForce>& t) {
  t.Field("force", &ConstantForce::force_)
      .Field("relativeForce", &ConstantForce::relativeForce_)
      .Field("torque", &ConstantForce::torque_)
      .Field("relativeTorque", &ConstantForce::relativeTorque_);
}

}  // namespace engine
