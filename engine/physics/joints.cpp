/*
 * Turns joint components into Bullet constraints and keeps them in step with later edits.
 * Component and backend share a JointRecord: setters store the value and, where needed, flag the
 * record, and a null record is fine because the build reads the stored values. BuildJoint measures
 * the joint frames, creates the constraint and links it to both bodies, then ApplyDrive sets
 * motors, springs and hinge limits, which can also change without a rebuild. The connected body is
 * Bullet's body A and the joint's own body is B, so many angles are negated on the way in and out.
 */
#include "engine/physics/joints.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace {

constexpr float kDeg2Rad = 3.14159265f / 180.0f;
constexpr int kJointIterations = 20;

// Orthonormal frame with x along `primary` and y as close to `secondary` as possible.
btMatrix3x3 FrameBasis(Vector3 primary, Vector3 secondary) {
  Vector3 x = primary.normalized();
  if (x.sqrMagnitude() == 0) x = Vector3::right;
  // Removes the part of `secondary` along x. If almost nothing is left the two were parallel, and
  // a substitute is used: with both along up, |x.y| is 1, so forward is chosen and y becomes
  // forward.
  Vector3 y = secondary - x * Vector3::Dot(secondary, x);
  if (y.sqrMagnitude() < 1e-8f) {
    y = Vector3::Cross(x, std::abs(x.y) < 0.9f ? Vector3::up : Vector3::forward);
    y = Vector3::Cross(y, x);
  }
  y = y.normalized();
  const Vector3 z = Vector3::Cross(x, y);
  // The constructor takes rows, so the axes end up as columns, which the hinge case reads back
  // with getColumn.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Angles (x, y, z) of a rotation as the six-axis constraint measures them.
btVector3 EulerXYZ(const btMatrix3x3& m) {
  // Rounding can push the element just past 1, where asin would give NaN.
  const float s = std::clamp(m[2][0], -1.0f, 1.0f);
  if (std::abs(s) < 1.0f - 1e-6f) return btVector3(std::atan2(-m[2][1], m[2][2]), std::asin(s), std::atan2(-m[1][0], m[0][0]));
  // With the middle angle at 90 degrees, x and z turn about the same line, so x is set to 0 and z
  // carries the whole turn.
  return btVector3(0, std::asin(s), std::atan2(m[0][1], m[1][1]));
}

// Stiffer limits than the default: a ragdoll's limits are hit hard.
void StiffLimits(btGeneric6DofSpring2Constraint& c) {
  // Axes 0 to 2 are linear, 3 to 5 angular. The value is the share of a limit error corrected per
  // step.
  for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
}

}  // namespace

// Component --------------------------------------------------------------------------------------------

Joint::~Joint() {
  if (record_)
    if (auto* impl = FindImpl()) impl->RemoveJoint(this);
}

// The solver records a joint's load only for joints that can break or whose load was asked for, so
// the first reading of an unbreakable joint is zero until one step has run.
Vector3 Joint::currentForce() const {
  JointRecord* jr = record_;
  // Set before the early return, so a joint whose constraint is not built yet starts recording
  // when BuildJoint makes it.
  if (jr) jr->loadAsked = true;
  if (!jr || !jr->constraint || !jr->own) return currentForce_;
  if (!jr->recording) {
    EnableLoad(*jr);
    return Vector3::zero;
  }
  btVector3 force, torque;
  JointLoad(*jr, force, torque);
  return FromBt(force);
}

Vector3 Joint::currentTorque() const {
  JointRecord* jr = record_;
  if (jr) jr->loadAsked = true;
  if (!jr || !jr->constraint || !jr->own) return currentTorque_;
  // Force and torque share one recording, so asking for either starts both.
  if (!jr->recording) {
    EnableLoad(*jr);
    return Vector3::zero;
  }
  btVector3 force, torque;
  JointLoad(*jr, force, torque);
  return FromBt(torque);
}

bool detail::Breakable(const Joint& j) { return std::isfinite(j.breakForce()) || std::isfinite(j.breakTorque()); }

void detail::EnableLoad(JointRecord& jr) {
  if (jr.recording || !jr.constraint) return;
  // Cleared so that loads from an earlier constraint are not read as new. Bullet keeps the address
  // and writes through it, so the record must not move while the constraint lives.
  jr.feedback = btJointFeedback();
  jr.constraint->setJointFeedback(&jr.feedback);
  jr.recording = true;
}

void Joint::OnEnable() {
  CurrentImpl().AddJoint(this);
}

void Joint::OnDisable() {
  if (record_)
    if (auto* impl = FindImpl()) impl->RemoveJoint(this);
}

void Joint::MarkRebuild() {
  if (record_) record_->dirty = true;
}

void Joint::MarkDriveChanged() {
  if (record_) record_->driveDirty = true;
}

static void ResetFrames(JointRecord* rec) {
  if (!rec) return;
  // Makes the next build measure the frames from the current pose. MarkRebuild alone keeps them,
  // so a changed limit still counts from the old rest pose.
  rec->framesKnown = false;
  rec->dirty = true;
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  ResetFrames(record_);
}
void Joint::SetAnchor(Vector3 v) {
  anchor_ = v;
  ResetFrames(record_);
}
void Joint::SetConnectedAnchor(Vector3 v) {
  connectedAnchor_ = v;
  // With auto-configure on, the next measurement overwrites this value, so there is nothing to
  // rebuild.
  if (!autoConfigure_) ResetFrames(record_);
}
void Joint::SetAutoConfigureConnectedAnchor(bool value) {
  autoConfigure_ = value;
  ResetFrames(record_);
}
void Joint::SetAxis(Vector3 v) {
  axis_ = v;
  ResetFrames(record_);
}
void Joint::SetEnableCollision(bool value) {
  enableCollision_ = value;
  MarkRebuild();
}

float HingeJoint::angle() const {
  JointRecord* jr = record_;
  if (!jr || !jr->constraint) return 0;
  auto* hinge = static_cast<btHingeConstraint*>(jr->constraint.get());
  // Undoes the sign used when limits and motor are set: a Bullet angle of -0.5236 radians reads as
  // 30 degrees.
  return -hinge->getHingeAngle() / kDeg2Rad;
}

// Backend ----------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::BuildJoint(JointRecord& jr) {
  // Returns that leave this false give up until something marks the joint again; those that set it
  // back to true ask for another try.
  jr.dirty = false;
  RemoveConstraint(jr);
  Joint* j = jr.joint;
  auto it = bodyByObject.find(j->gameObject());
  if (it == bodyByObject.end()) {
    Log::Error("joint on {} needs a rigid body on the same object", j->name());
    return;
  }
  BodyRecord* own = it->second;
  if (own->owner.dirty) Rebuild(own->owner);
  Rigidbody* conn = j->connectedBody_.Get();
  // An empty reference means the world. One that is set but no longer resolves must not turn into
  // a tie to the world.
  const bool toWorld = j->connectedBody_.id() == ObjectId{};
  if (!toWorld && !conn) return;  // the connected body is gone: the joint holds nothing
  BodyRecord* other = conn ? conn->record_ : nullptr;
  if (conn && !other) {
    jr.dirty = true;  // waits until the connected body is simulated
    return;
  }
  if (other == own) {
    Log::Error("joint on {} is connected to its own body", j->name());
    return;
  }
  if (other && other->owner.dirty) Rebuild(other->owner);
  // Rebuilding a body drops its joints; this one is being made now.
  jr.dirty = false;
  if (!own->owner.inWorld || (other && !other->owner.inWorld)) {
    jr.dirty = true;
    return;
  }

  Transform* t = j->transform();
  // Measured once and kept across rebuilds, so remaking the constraint on a bent joint does not
  // make the bent pose its new zero.
  if (!jr.framesKnown) {
    const Vector3 scale = t->lossyScale();
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    switch (j->kind()) {
      case JointKind::Character:
        basis = FrameBasis(j->axis(), static_cast<CharacterJoint*>(j)->swingAxis());
        break;
      case JointKind::Configurable: {
        auto* cj = static_cast<ConfigurableJoint*>(j);
        Vector3 a = j->axis(), s = cj->secondaryAxis();
        if (cj->configuredInWorldSpace()) {
          // frameOwn is relative to the object, so world axes are brought into its space first.
          a = t->InverseTransformDirection(a);
          s = t->InverseTransformDirection(s);
        }
        basis = FrameBasis(a, s);
        break;
      }
      case JointKind::Hinge: {
        // The hinge turns about the frame's z.
        const btMatrix3x3 b = FrameBasis(j->axis(), Vector3::up);
        // Cycling the columns puts the axis on z and stays right-handed: for axis (1,0,0), z is
        // (1,0,0), x is (0,1,0) and y is (0,0,1).
        const btVector3 z = b.getColumn(0), x = b.getColumn(1), y = z.cross(x);
        basis = btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        break;
      }
      default:
        break;
    }
    jr.frameOwn = btTransform(basis, ToBt(Vector3::Scale(j->anchor(), scale)));
    const btTransform worldFrame = PoseOf(t) * jr.frameOwn;
    if (conn) {
      Transform* ct = conn->transform();
      const btTransform otherPose = PoseOf(ct);
      if (j->autoConfigureConnectedAnchor()) {
        // Both frames coincide in the current pose, so the joint starts with no error to correct.
        jr.frameOther = otherPose.inverse() * worldFrame;
        j->connectedAnchor_ = ct->InverseTransformPoint(FromBt(worldFrame.getOrigin()));
      } else {
        // Only the rotation comes from the current pose. The position is the stored anchor, so the
        // two anchors may start apart and get pulled together.
        jr.frameOther = btTransform(otherPose.getBasis().transpose() * worldFrame.getBasis(),
                                    ToBt(Vector3::Scale(j->connectedAnchor(), ct->lossyScale())));
      }
    } else {
      jr.frameOther = worldFrame;
      if (j->autoConfigureConnectedAnchor()) j->connectedAnchor_ = FromBt(worldFrame.getOrigin());
      else jr.frameOther.setOrigin(ToBt(j->connectedAnchor()));
    }
    jr.framesKnown = true;
  }

  btRigidBody& bodyB = *own->owner.object;
  btRigidBody& bodyA = other ? *other->owner.object : btTypedConstraint::getFixedBody();
  // Bullet wants frames relative to its own body transform, hence the inverse of frameToObject.
  // For the fixed body, frameOther is already in world space.
  const btTransform frameB = own->owner.frameToObject.inverse() * jr.frameOwn;
  const btTransform frameA = other ? other->owner.frameToObject.inverse() * jr.frameOther : jr.frameOther;
  jr.own = own;
  jr.other = other;
  own->joints.push_back(&jr);
  if (other) other->joints.push_back(&jr);

  switch (j->kind()) {
    case JointKind::Character: {
      // Six axes: position locked, twist about x between its limits, swing about y and z.
      auto* cj = static_cast<CharacterJoint*>(j);
      float lo = cj->lowTwistLimit().limit, hi = cj->highTwistLimit().limit;
      // Bullet treats a lower limit above the upper one as a free axis, so the order matters. The
      // default range of -20 to 70 degrees becomes -70 to 20 once negated.
      if (lo > hi) std::swap(lo, hi);
      auto c = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
      c->setLinearLowerLimit(btVector3(0, 0, 0));
      c->setLinearUpperLimit(btVector3(0, 0, 0));
      // The middle angle comes from an arcsine and cannot pass 90 degrees, so it stops just short:
      // 40 degrees gives 0.698, while 100 degrees is cut to 1.55.
      const float s1 = std::min(std::abs(cj->swing1Limit().limit) * kDeg2Rad, 1.55f);
      const float s2 = std::min(std::abs(cj->swing2Limit().limit) * kDeg2Rad, 3.1f);
      // Bullet measures the angles the other way round.
      c->setAngularLowerLimit(btVector3(-hi * kDeg2Rad, -s1, -s2));
      c->setAngularUpperLimit(btVector3(-lo * kDeg2Rad, s1, s2));
      StiffLimits(*c);
      jr.constraint = std::move(c);
      break;
    }
    case JointKind::Configurable: {
      auto* cj = static_cast<ConfigurableJoint*>(j);
      auto c = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
      btVector3 linLo, linHi, angLo, angHi;
      const float lin = std::abs(cj->linearLimit().limit);
      for (int i = 0; i < 3; ++i) {
        switch (cj->motion(i)) {
          case ConfigurableJointMotion::Locked: linLo[i] = linHi[i] = 0; break;
          case ConfigurableJointMotion::Limited: linLo[i] = -lin; linHi[i] = lin; break;
          // Lower above upper is how Bullet marks an axis as free; equal limits lock it.
          case ConfigurableJointMotion::Free: linLo[i] = 1; linHi[i] = -1; break;
        }
      }
      // Bullet measures the angles the other way round.
      const float limits[3][2] = {
          {-cj->highAngularXLimit().limit, -cj->lowAngularXLimit().limit},
          {-std::abs(cj->angularYLimit().limit), std::abs(cj->angularYLimit().limit)},
          {-std::abs(cj->angularZLimit().limit), std::abs(cj->angularZLimit().limit)},
      };
      for (int i = 0; i < 3; ++i) {
        switch (cj->motion(3 + i)) {
          case ConfigurableJointMotion::Locked: angLo[i] = angHi[i] = 0; break;
          case ConfigurableJointMotion::Limited: {
            // Sorting keeps limits given in the wrong order from freeing the axis. A range of -30
            // to 60 arrives as -60 and 30.
            float lo = std::min(limits[i][0], limits[i][1]) * kDeg2Rad, hi = std::max(limits[i][0], limits[i][1]) * kDeg2Rad;
            if (i == 1) {
              lo = std::max(lo, -1.55f);
              hi = std::min(hi, 1.55f);
            }
            angLo[i] = lo;
            angHi[i] = hi;
            break;
          }
          case ConfigurableJointMotion::Free: angLo[i] = 1; angHi[i] = -1; break;
        }
      }
      c->setLinearLowerLimit(linLo);
      c->setLinearUpperLimit(linHi);
      c->setAngularLowerLimit(angLo);
      c->setAngularUpperLimit(angHi);
      StiffLimits(*c);
      jr.constraint = std::move(c);
      break;
    }
    case JointKind::Fixed:
      jr.constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
      break;
    case JointKind::Hinge:
      // The last argument decides the sign of the hinge angle, which angle() and ApplyDrive rely
      // on.
      jr.constraint = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
      break;
    // No constraint is made, so collisions are switched off by hand below and ApplyDrive returns
    // at once.
    case JointKind::Spring:
      break;
  }
  if (jr.constraint) {
    // The new constraint has no feedback attached yet, and EnableLoad does nothing while this is
    // true.
    jr.recording = false;
    if (jr.loadAsked || Breakable(*j)) EnableLoad(jr);
    // Chains of joints need more passes than contacts to hold their limits.
    jr.constraint->setOverrideNumSolverIterations(kJointIterations);
    world->addConstraint(jr.constraint.get(), !j->enableCollision());
  } else if (other && !j->enableCollision()) {
    bodyB.setIgnoreCollisionCheck(&bodyA, true);
    bodyA.setIgnoreCollisionCheck(&bodyB, true);
  }
  jr.driveDirty = true;
  ApplyDrive(jr);
  // A sleeping body would not react to the new joint. The shared fixed body is left alone.
  bodyB.activate(true);
  if (other) bodyA.activate(true);
}

void PhysicsWorld::Impl::ApplyDrive(JointRecord& jr) {
  // Cleared first, because a hinge spring sets it again further down.
  jr.driveDirty = false;
  if (!jr.constraint) return;
  Joint* j = jr.joint;
  if (j->kind() == JointKind::Configurable) {
    auto* cj = static_cast<ConfigurableJoint*>(j);
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(jr.constraint.get());
    // The joint turns towards the inverse of the target.
    const btVector3 target = EulerXYZ(btMatrix3x3(ToBt(Quaternion::Inverse(cj->targetRotation()))));
    for (int i = 0; i < 3; ++i) {
      const JointDrive d = cj->rotationDriveMode() == RotationDriveMode::Slerp ? cj->slerpDrive()
                           : i == 0                                          ? cj->angularXDrive()
                                                                             : cj->angularYZDrive();
      const bool on = d.positionSpring > 0 || d.positionDamper > 0;
      // Also called when off, so a drive set back to zero releases an axis that was sprung before.
      c->enableSpring(3 + i, on);
      if (on) {
        c->setStiffness(3 + i, d.positionSpring);
        c->setDamping(3 + i, d.positionDamper);
        c->setEquilibriumPoint(3 + i, target[i]);
      }
    }
  } else if (j->kind() == JointKind::Hinge) {
    auto* hj = static_cast<HingeJoint*>(j);
    auto* c = static_cast<btHingeConstraint*>(jr.constraint.get());
    if (hj->useLimits()) {
      const JointLimits l = hj->limits();
      // Bullet measures the hinge angle the other way round.
      c->setLimit(-std::max(l.min, l.max) * kDeg2Rad, -std::min(l.min, l.max) * kDeg2Rad, 0.9f, 0.3f, 1.0f);
    } else {
      // Removes limits set earlier, since the constraint outlives the change.
      c->setLimit(1, -1);
    }
    const float dt = dampingStep > 0 ? dampingStep : self.world_.time().fixedDeltaTime;
    if (hj->useMotor()) {
      // Bullet caps the motor by impulse per step, so force is multiplied by the step: 50 at 0.02
      // s gives 1. The motor wins if the spring is on too.
      c->enableAngularMotor(true, -hj->motor().targetVelocity * kDeg2Rad, std::max(0.0f, hj->motor().force) * dt);
    } else if (hj->useSpring()) {
      // A spring as a motor whose speed closes the angle gap.
      const JointSpring s = hj->spring();
      const float gap = (s.targetPosition - hj->angle()) * kDeg2Rad;
      // The 1/dt cap keeps the speed from passing the target within one step. With target 30,
      // angle 10, spring 100 and dt 0.02, the gap is 0.349 radians, the factor min(50, 10) is 10,
      // and the speed is 3.49 radians per second.
      c->enableAngularMotor(true, -gap * std::min(1.0f / dt, s.spring * 0.1f), std::max(0.0f, s.spring) * dt);
      jr.driveDirty = true;  // follows the angle every step
    } else {
      c->enableAngularMotor(false, 0, 0);
    }
  }
  // Wakes the body so the new settings act. A hinge spring does this each time it is applied.
  if (jr.own && jr.own->owner.object) jr.own->owner.object->activate(true);
}

}  // namespace engine
