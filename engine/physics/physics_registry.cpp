/*
 * Builds the name tables through which physics components are filled and changed by string key.
 * Each Reflect function maps keys to stored members, and several types map the same keys to getter
 * and setter pairs as well. RegisterPhysicsTypes is the way in: run once, it enters the small
 * joint records and the enums first, then the components, with each base type ahead of the types
 * derived from it. Content refers to the strings, so a member can be renamed without touching
 * data, while changing a key breaks the content that uses it.
 */
#include "engine/physics/physics_registry.h"

#include <mutex>

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// Fields are stored under the names of their accessors. Content sets them before the component is
// enabled, and the simulation builds bodies, shapes and joints from them when it is. Properties of
// the same names (not stored) go through the accessors, so named sets on a live component reach
// the simulation.

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  // Member pointers write straight into the object, so filling these keys runs no setter and none
  // of a setter's side effects. The key need not match the member: collisionDetectionMode fills
  // ccdMode_.
  t.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("detectCollisions", &Rigidbody::detectCollisions_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("collisionDetectionMode", &Rigidbody::ccdMode_)
      .Field("interpolation", &Rigidbody::interpolation_)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
      .Field("sleepThreshold", &Rigidbody::sleepThreshold_)
      .Field("solverIterations", &Rigidbody::solverIterations_);
  using R = Rigidbody;
  // The first twelve entries repeat the stored keys above and must be kept in step with them. From
  // velocity on there is no stored field, so those values are reachable by name only through the
  // accessors. worldCenterOfMass, inertiaTensor and isSleeping have a getter alone and can be read
  // but not set.
  t.Property("mass", &R::mass, &R::SetMass)
      .Property("drag", &R::drag, &R::SetDrag)
      .Property("angularDrag", &R::angularDrag, &R::SetAngularDrag)
      .Property("isKinematic", &R::isKinematic, &R::SetIsKinematic)
      .Property("useGravity", &R::useGravity, &R::SetUseGravity)
      .Property("detectCollisions", &R::detectCollisions, &R::SetDetectCollisions)
      .Property("constraints", &R::constraints, &R::SetConstraints)
      .Property("collisionDetectionMode", &R::collisionDetectionMode, &R::SetCollisionDetectionMode)
      .Property("interpolation", &R::interpolation, &R::SetInterpolation)
      .Property("maxAngularVelocity", &R::maxAngularVelocity, &R::SetMaxAngularVelocity)
      .Property("sleepThreshold", &R::sleepThreshold, &R::SetSleepThreshold)
      .Property("solverIterations", &R::solverIterations, &R::SetSolverIterations)
      .Property("velocity", &R::velocity, &R::SetVelocity)
      .Property("angularVelocity", &R::angularVelocity, &R::SetAngularVelocity)
      .Property("position", &R::position, &R::SetPosition)
      .Property("rotation", &R::rotation, &R::SetRotation)
      .Property("centerOfMass", &R::centerOfMass, &R::SetCenterOfMass)
      .Property("worldCenterOfMass", &R::worldCenterOfMass)
      .Property("inertiaTensor", &R::inertiaTensor)
      .Property("isSleeping", &R::IsSleeping);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
  // The collider types below take these four through Base<Collider>() instead of listing them
  // again. friction and bounciness are keys of their own beside material, so content can give them
  // without naming a material.
  t.Field("isTrigger", &Collider::isTrigger_)
      .Field("material", &Collider::material_)
      .Field("friction", &Collider::friction_)
      .Field("bounciness", &Collider::bounciness_);
  // enabled has no stored field in this table, unlike the next four keys. The lambda fixes the
  // material setter to one string argument and drops whatever SetMaterial returns.
  // attachedRigidbody wraps the raw pointer in a Ref, the same form Joint uses for its connected
  // body, and has no setter.
  t.Property("enabled", &Collider::enabled, &Collider::SetEnabled)
      .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
      .Property("material", &Collider::material, [](Collider& c, const std::string& m) { c.SetMaterial(m); })
      .Property("friction", &Collider::friction, &Collider::SetFriction)
      .Property("bounciness", &Collider::bounciness, &Collider::SetBounciness)
      .Property("attachedRigidbody", [](const Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); });
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  // Base<Collider>() ties this table to the shared collider entries, so only the box's own shape
  // values are listed here.
  t.Base<Collider>().Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
  t.Property("center", &BoxCollider::center, &BoxCollider::SetCenter).Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  // center is declared separately by each shape that has one, because Collider itself stores no
  // center.
  t.Base<Collider>().Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
  t.Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  // All four shape values are stored, and all four are repeated as properties below. A new shape
  // value needs both entries if it is to be stored and also changed through its setter.
  t.Base<Collider>()
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
  using C = CapsuleCollider;
  t.Property("center", &C::center, &C::SetCenter)
      .Property("radius", &C::radius, &C::SetRadius)
      .Property("height", &C::height, &C::SetHeight)
      .Property("direction", &C::direction, &C::SetDirection);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  // The geometry is stored as two separate arrays. They belong together, since indices refer to
  // entries of vertices, so content that changes one usually has to change the other.
  t.Base<Collider>()
      .Field("vertices", &MeshCollider::vertices_)
      .Field("indices", &MeshCollider::indices_)
      .Field("convex", &MeshCollider::convex_);
  // Only convex gets an accessor pair. vertices and indices are plain stored fields, with no
  // setter reachable by name.
  t.Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex);
}

void CharacterController::Reflect(TypeBuilder<CharacterController>& t) {
  // These keys are fields without matching properties, so a write by name lands in the member and
  // runs no setter. The entries inherited from Collider, such as isTrigger, still have their
  // accessors.
  t.Base<Collider>()
      .Field("slopeLimit", &CharacterController::slopeLimit_)
      .Field("stepOffset", &CharacterController::stepOffset_)
      .Field("skinWidth", &CharacterController::skinWidth_)
      .Field("minMoveDistance", &CharacterController::minMoveDistance_)
      .Field("center", &CharacterController::center_)
      .Field("radius", &CharacterController::radius_)
      .Field("height", &CharacterController::height_)
      .Field("detectCollisions", &CharacterController::detectCollisions_);
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
  // Shared by the five joint types below through Base<Joint>(). autoConfigureConnectedAnchor is
  // the public key for autoConfigure_. It is stored next to connectedAnchor, and filling one of
  // them leaves the other as it was.
  t.Field("connectedBody", &Joint::connectedBody_)
      .Field("anchor", &Joint::anchor_)
      .Field("connectedAnchor", &Joint::connectedAnchor_)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigure_)
      .Field("axis", &Joint::axis_)
      .Field("breakForce", &Joint::breakForce_)
      .Field("breakTorque", &Joint::breakTorque_)
      .Field("enableCollision", &Joint::enableCollision_)
      .Field("enablePreprocessing", &Joint::enablePreprocessing_)
      .Field("massScale", &Joint::massScale_)
      .Field("connectedMassScale", &Joint::connectedMassScale_);
  // The accessors of connectedBody work with a raw pointer while the table exposes a Ref, so the
  // two lambdas convert in each direction. currentForce and currentTorque have neither a setter
  // nor a stored field: they are results to read, not settings.
  t.Property("connectedBody", [](const Joint& j) { return Ref<Rigidbody>(j.connectedBody()); },
             [](Joint& j, const Ref<Rigidbody>& body) { j.SetConnectedBody(body.Get()); })
      .Property("anchor", &Joint::anchor, &Joint::SetAnchor)
      .Property("connectedAnchor", &Joint::connectedAnchor, &Joint::SetConnectedAnchor)
      .Property("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor, &Joint::SetAutoConfigureConnectedAnchor)
      .Property("axis", &Joint::axis, &Joint::SetAxis)
      .Property("breakForce", &Joint::breakForce, &Joint::SetBreakForce)
      .Property("breakTorque", &Joint::breakTorque, &Joint::SetBreakTorque)
      .Property("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision)
      .Property("enablePreprocessing", &Joint::enablePreprocessing, &Joint::SetEnablePreprocessing)
      .Property("massScale", &Joint::massScale, &Joint::SetMassScale)
      .Property("connectedMassScale", &Joint::connectedMassScale, &Joint::SetConnectedMassScale)
      .Property("currentForce", &Joint::currentForce)
      .Property("currentTorque", &Joint::currentTorque);
}

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
  // The limit keys are longer than the members they fill: lowTwistLimit writes lowTwist_ and
  // swing1Limit writes swing1_. Only the joint's own values are here; axis comes from Joint, with
  // swingAxis added beside it.
  t.Base<Joint>()
      .Field("swingAxis", &CharacterJoint::swingAxis_)
      .Field("lowTwistLimit", &CharacterJoint::lowTwist_)
      .Field("highTwistLimit", &CharacterJoint::highTwist_)
      .Field("swing1Limit", &CharacterJoint::swing1_)
      .Field("swing2Limit", &CharacterJoint::swing2_)
      .Field("enableProjection", &CharacterJoint::enableProjection_);
}

void ConfigurableJoint::Reflect(TypeBuilder<ConfigurableJoint>& t) {
  using J = ConfigurableJoint;
  // Several keys differ from their members, such as configuredInWorldSpace for worldSpace_ and
  // rotationDriveMode for driveMode_. Each axis motion is stored apart from the limits, so writing
  // a limit does not change the motion of that axis to Limited.
  t.Base<Joint>()
      .Field("secondaryAxis", &J::secondaryAxis_)
      .Field("xMotion", &J::xMotion_)
      .Field("yMotion", &J::yMotion_)
      .Field("zMotion", &J::zMotion_)
      .Field("angularXMotion", &J::angularXMotion_)
      .Field("angularYMotion", &J::angularYMotion_)
      .Field("angularZMotion", &J::angularZMotion_)
      .Field("linearLimit", &J::linearLimit_)
      .Field("lowAngularXLimit", &J::lowAngularX_)
      .Field("highAngularXLimit", &J::highAngularX_)
      .Field("angularYLimit", &J::angularY_)
      .Field("angularZLimit", &J::angularZ_)
      .Field("configuredInWorldSpace", &J::worldSpace_)
      .Field("targetRotation", &J::targetRotation_)
      .Field("rotationDriveMode", &J::driveMode_)
      .Field("slerpDrive", &J::slerpDrive_)
      .Field("angularXDrive", &J::angularXDrive_)
      .Field("angularYZDrive", &J::angularYZDrive_);
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  // Each record is paired with a switch of its own. Both are stored independently, so filling
  // motor does not turn useMotor on, and content has to give both.
  t.Base<Joint>()
      .Field("useLimits", &HingeJoint::useLimits_)
      .Field("limits", &HingeJoint::limits_)
      .Field("useMotor", &HingeJoint::useMotor_)
      .Field("motor", &HingeJoint::motor_)
      .Field("useSpring", &HingeJoint::useSpring_)
      .Field("spring", &HingeJoint::spring_);
}

void SpringJoint::Reflect(TypeBuilder<SpringJoint>& t) {
  // The key spring also occurs in HingeJoint and in the JointSpring record. Each type has its own
  // table, so the same word can name a different member in each.
  t.Base<Joint>()
      .Field("spring", &SpringJoint::spring_)
      .Field("damper", &SpringJoint::damper_)
      .Field("minDistance", &SpringJoint::minDistance_)
      .Field("maxDistance", &SpringJoint::maxDistance_)
      .Field("tolerance", &SpringJoint::tolerance_);
}

// The flag is shared by all callers. If several threads arrive together, one runs the
// registrations and the others wait until it has finished, so on return the tables are complete
// for each of them. If the lambda threw, the flag would stay unset and the next call would start
// again from the first record.
void RegisterPhysicsTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The joint records are plain structs with public members and no Reflect function, so their
    // tables are written inline. They are entered before the components whose fields hold them.
    TypeRegistry::Register<SoftJointLimit>("SoftJointLimit", [](TypeBuilder<SoftJointLimit>& t) {
      t.Field("limit", &SoftJointLimit::limit)
          .Field("bounciness", &SoftJointLimit::bounciness)
          .Field("contactDistance", &SoftJointLimit::contactDistance);
    });
    // A drive is three plain values, written directly into the struct. No accessor sees a change
    // to one of them.
    TypeRegistry::Register<JointDrive>("JointDrive", [](TypeBuilder<JointDrive>& t) {
      t.Field("positionSpring", &JointDrive::positionSpring)
          .Field("positionDamper", &JointDrive::positionDamper)
          .Field("maximumForce", &JointDrive::maximumForce);
    });
    TypeRegistry::Register<JointLimits>("JointLimits", [](TypeBuilder<JointLimits>& t) {
      t.Field("min", &JointLimits::min).Field("max", &JointLimits::max).Field("bounciness", &JointLimits::bounciness);
    });
    // Being a record, a motor holds no switch of its own; HingeJoint stores that as useMotor.
    TypeRegistry::Register<JointMotor>("JointMotor", [](TypeBuilder<JointMotor>& t) {
      t.Field("targetVelocity", &JointMotor::targetVelocity)
          .Field("force", &JointMotor::force)
          .Field("freeSpin", &JointMotor::freeSpin);
    });
    TypeRegistry::Register<JointSpring>("JointSpring", [](TypeBuilder<JointSpring>& t) {
      t.Field("spring", &JointSpring::spring)
          .Field("damper", &JointSpring::damper)
          .Field("targetPosition", &JointSpring::targetPosition);
    });

    // Each pair ties the text used for a value to its enumerator. A new enumerator needs a pair
    // here before it can be given by name.
    TypeRegistry::RegisterEnum<CollisionDetectionMode>(
        "CollisionDetectionMode", {{"Discrete", CollisionDetectionMode::Discrete},
                                   {"Continuous", CollisionDetectionMode::Continuous},
                                   {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
                                   {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}});
    TypeRegistry::RegisterEnum<RigidbodyInterpolation>("RigidbodyInterpolation",
                                                       {{"None", RigidbodyInterpolation::None},
                                                        {"Interpolate", RigidbodyInterpolation::Interpolate},
                                                        {"Extrapolate", RigidbodyInterpolation::Extrapolate}});
    TypeRegistry::RegisterEnum<ConfigurableJointMotion>("ConfigurableJointMotion",
                                                        {{"Locked", ConfigurableJointMotion::Locked},
                                                         {"Limited", ConfigurableJointMotion::Limited},
                                                         {"Free", ConfigurableJointMotion::Free}});
    TypeRegistry::RegisterEnum<RotationDriveMode>("RotationDriveMode",
                                                  {{"XYAndZ", RotationDriveMode::XYAndZ}, {"Slerp", RotationDriveMode::Slerp}});

    // From here on most types are registered by name alone and rely on their Reflect functions
    // above for their entries.
    TypeRegistry::Register<Rigidbody>("Rigidbody");
    // Comes before the five types that name Collider as their base.
    TypeRegistry::Register<Collider>("Collider");
    TypeRegistry::Register<BoxCollider>("BoxCollider");
    TypeRegistry::Register<SphereCollider>("SphereCollider");
    TypeRegistry::Register<CapsuleCollider>("CapsuleCollider");
    TypeRegistry::Register<MeshCollider>("MeshCollider");
    TypeRegistry::Register<CharacterController>("CharacterController");
    // Comes before the five joint types that name Joint as their base.
    TypeRegistry::Register<Joint>("Joint");
    TypeRegistry::Register<CharacterJoint>("CharacterJoint");
    TypeRegistry::Register<ConfigurableJoint>("ConfigurableJoint");
    // A fixed joint adds no values of its own, so an inline table that only names the base is
    // enough.
    TypeRegistry::Register<FixedJoint>("FixedJoint", [](TypeBuilder<FixedJoint>& t) { t.Base<Joint>(); });
    TypeRegistry::Register<HingeJoint>("HingeJoint");
    TypeRegistry::Register<SpringJoint>("SpringJoint");
    TypeRegistry::Register<ConstantForce>("ConstantForce");
  });
}

}  // namespace engine
