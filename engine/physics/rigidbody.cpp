/*
 * Carries property, pose, velocity and force calls from the component to a Bullet body that is
 * built on demand. Calls that need the live body go through Ready, which first rebuilds a stale
 * record and gives null outside a world; state getters then fall back to stored fields or the
 * transform, and forces are dropped. Plain settings are stored first and then pushed to an
 * up-to-date body by Reapply. A new kinematic flag or centre of mass marks the record dirty
 * instead, so the body is rebuilt before its next use.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace {

// The Bullet body, built now if it is waiting for the next sync; null when not in a world.
btRigidBody* Ready(BodyRecord* rec) {
  if (!rec) return nullptr;
  if (rec->owner.dirty || !rec->owner.object) {
    PhysicsWorld::Impl* impl = FindImpl();
    if (!impl) return nullptr;
    impl->Rebuild(rec->owner);
  }
  // A record may hold a Bullet object that is not in the world, so the flag decides and not the
  // pointer.
  return rec->owner.inWorld ? rec->owner.object.get() : nullptr;
}

}  // namespace

// Goes through FindImpl and tolerates null, because the physics world may already be gone when the
// component dies.
Rigidbody::~Rigidbody() {
  if (record_)
    if (auto* impl = FindImpl()) impl->RemoveBody(this);
}

void Rigidbody::OnEnable() { CurrentImpl().AddBody(this); }

void Rigidbody::OnDisable() {
  // Without a record, velocities stored earlier are kept; with one they are zeroed before the body
  // leaves the world.
  if (!record_) return;
  velocity_ = Vector3::zero;
  angularVelocity_ = Vector3::zero;
  if (auto* impl = FindImpl()) impl->RemoveBody(this);
}

// Only flags the body order as stale, so many reparentings in a row stay cheap.
void Rigidbody::OnTransformParentChanged() {
  if (record_)
    if (auto* impl = FindImpl()) impl->bodyOrderDirty = true;
}

// Properties -----------------------------------------------------------------------------------------

static void Reapply(BodyRecord* rec) {
  // Only the record is passed on, so callers must store the new value in its field first. A dirty
  // body is left to its pending rebuild.
  if (!rec || !rec->owner.object || rec->owner.dirty) return;
  if (auto* impl = FindImpl()) impl->ApplyBodySettings(*rec);
}

void Rigidbody::SetMass(float value) {
  // The floor keeps the mass above zero, since later changes divide by it.
  value = std::max(value, 1e-7f);
  // For a fixed shape inertia grows in proportion to mass, so scaling replaces a rebuild: going
  // from 2 to 6 multiplies it by 3. This has to run while mass_ still holds the old value.
  if (record_ && record_->owner.object && !record_->owner.dirty && mass_ > 0) record_->localInertia *= value / std::max(mass_, 1e-7f);
  mass_ = value;
  Reapply(record_);
}

void Rigidbody::SetDrag(float value) {
  drag_ = std::max(0.0f, value);
  Reapply(record_);
}

void Rigidbody::SetAngularDrag(float value) {
  angularDrag_ = std::max(0.0f, value);
  Reapply(record_);
}

void Rigidbody::SetIsKinematic(bool value) {
  if (isKinematic_ == value) return;
  // Any rebuild already pending runs here under the old flag. The flag flips afterwards, and
  // MarkDirty then asks for a rebuild under the new one.
  if (btRigidBody* b = Ready(record_)) {
    if (value) {
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  isKinematic_ = value;
  if (record_)
    if (auto* impl = FindImpl()) impl->MarkDirty(record_->owner);
}

void Rigidbody::SetUseGravity(bool value) {
  useGravity_ = value;
  Reapply(record_);
  // Bullet does not integrate sleeping bodies, so without waking it a resting body would ignore
  // the change.
  if (record_ && record_->owner.object) record_->owner.object->activate(true);
}

void Rigidbody::SetDetectCollisions(bool value) {
  if (detectCollisions_ == value) return;
  detectCollisions_ = value;
  if (!record_) return;
  if (auto* impl = FindImpl()) {
    impl->Refilter(record_->owner);
    // Attached colliders with an owner of their own are filtered apart from the body, so each
    // needs its own pass.
    for (ColliderRecord* rec : record_->attachedColliders)
      if (rec->ownOwner) impl->Refilter(*rec->ownOwner);
  }
}

void Rigidbody::SetConstraints(uint32_t value) {
  constraints_ = value;
  Reapply(record_);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  ccdMode_ = mode;
  Reapply(record_);
}

void Rigidbody::SetSleepThreshold(float value) {
  sleepThreshold_ = std::max(0.0f, value);
  Reapply(record_);
}

// State ----------------------------------------------------------------------------------------------

Vector3 Rigidbody::velocity() const {
  btRigidBody* b = Ready(record_);
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (btRigidBody* b = Ready(record_)) {
    // A kinematic body ignores the value and does not store it either; velocity_ serves only when
    // there is no live body.
    if (isKinematic_) return;
    b->setLinearVelocity(ToBt(v));
    // Setting zero does not wake a sleeping body.
    if (v.sqrMagnitude() > 0) b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Ready(record_);
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  const float m = w.magnitude();
  // Shortens the vector but keeps its axis: with a cap of 7, a spin of 14 is scaled by 0.5. The
  // stored fallback is capped too.
  if (m > maxAngularVelocity_ && m > 0) w = w * (maxAngularVelocity_ / m);
  if (btRigidBody* b = Ready(record_)) {
    if (isKinematic_) return;
    b->setAngularVelocity(ToBt(w));
    if (m > 0) b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vector3 Rigidbody::position() const {
  btRigidBody* b = Ready(record_);
  if (!b) return transform()->position();
  // Bullet keeps the pose at the centre of mass, so objectToFrame leads back to the transform's
  // own frame.
  return FromBt((b->getWorldTransform() * record_->owner.objectToFrame).getOrigin());
}

Quaternion Rigidbody::rotation() const {
  btRigidBody* b = Ready(record_);
  if (!b) return transform()->rotation();
  return FromBt((b->getWorldTransform() * record_->owner.objectToFrame).getRotation());
}

// Copies the transform's pose to the body, so callers must move the transform first.
static void Teleport(Rigidbody* rb, BodyRecord* rec) {
  btRigidBody* b = Ready(rec);
  if (!b) return;
  Owner& o = rec->owner;
  const btTransform pose = PoseOf(rb->transform()) * o.frameToObject;
  b->setWorldTransform(pose);
  // Bullet derives kinematic velocity from the interpolation pose; leaving the old one there would
  // turn the jump into motion.
  b->setInterpolationWorldTransform(pose);
  o.seenMatrix = rb->transform()->localToWorldMatrix();
  b->activate(true);
  // Refreshes the broadphase box at once, so queries made before the next step find the body in
  // its new place.
  if (auto* impl = FindImpl()) impl->world->updateSingleAabb(b);
}

void Rigidbody::SetPosition(Vector3 p) {
  transform()->SetPosition(p);
  Teleport(this, record_);
}

void Rigidbody::SetRotation(Quaternion q) {
  transform()->SetRotation(q);
  Teleport(this, record_);
}

void Rigidbody::MovePosition(Vector3 p) {
  if (!isKinematic_ || !record_) {
    SetPosition(p);
    return;
  }
  // The target waits in the record, and a later call before it is used replaces it. Position and
  // rotation have separate flags, so either can be requested alone.
  record_->hasMovePosition = true;
  record_->movePosition = p;
  Transform::NotePoseRequest();
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!isKinematic_ || !record_) {
    SetRotation(q);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = q.normalized();
  Transform::NotePoseRequest();
}

Vector3 Rigidbody::centerOfMass() const {
  // The origin of frameToObject is the centre of mass seen from the transform, whether computed or
  // custom.
  if (Ready(record_)) return FromBt(record_->owner.frameToObject.getOrigin());
  return customCenter_;
}

// The centre is part of the frame the body is built around, so it takes a rebuild rather than
// Reapply.
void Rigidbody::SetCenterOfMass(Vector3 local) {
  hasCustomCenter_ = true;
  customCenter_ = local;
  if (record_)
    if (auto* impl = FindImpl()) impl->MarkDirty(record_->owner);
}

void Rigidbody::ResetCenterOfMass() {
  hasCustomCenter_ = false;
  if (record_)
    if (auto* impl = FindImpl()) impl->MarkDirty(record_->owner);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Ready(record_)) return FromBt(b->getCenterOfMassPosition());
  return transform()->position() + transform()->rotation() * customCenter_;
}

Vector3 Rigidbody::inertiaTensor() const {
  if (Ready(record_)) return FromBt(record_->localInertia);
  return Vector3::zero;
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  btRigidBody* b = Ready(record_);
  if (!b) return velocity_;
  // Bullet expects the offset from the centre of mass in world axes and adds the spin's share: 2
  // rad/s about z at 3 along x adds 6 along y.
  return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

// Forces ---------------------------------------------------------------------------------------------

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  btRigidBody* b = Ready(record_);
  if (!b || isKinematic_) return;
  const btVector3 f = ToBt(force);
  // Force and Acceleration accumulate until the step, while the other two change velocity at once.
  // On a mass of 2, an Impulse of 10 adds 5 and a VelocityChange of 10 adds 10.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // Bullet's apply calls multiply by the linear factor themselves, but setLinearVelocity does
    // not; without it here, locked axes would move.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* b = Ready(record_);
  if (!b || isKinematic_) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: I * a in world axes.
      const btMatrix3x3& basis = b->getWorldTransform().getBasis();
      // The stored inertia is a diagonal in body axes, so the vector is turned into them, scaled
      // per axis and turned back. With no rotation and inertia (1, 2, 4), an acceleration of (0,
      // 0, 3) needs a torque of (0, 0, 12).
      const btVector3 local = basis.transpose() * t;
      b->applyTorque(basis * (local * record_->localInertia));
      break;
    }
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  btRigidBody* b = Ready(record_);
  if (!b || isKinematic_) return;
  const btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  // Multiplying by mass cancels Bullet's division: a VelocityChange of 3 on mass 2 becomes an
  // impulse of 6 and adds 3 to the linear velocity. The spin still depends on the inertia.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass_;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) b->applyForce(f, rel);
  else b->applyImpulse(f, rel);
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
  btRigidBody* b = Ready(record_);
  if (!b || isKinematic_) return;
  const Vector3 com = FromBt(b->getCenterOfMassPosition());
  const Vector3 offset = com - position;
  const float dist = offset.magnitude();
  if (radius > 0 && dist > radius) return;
  // With radius 10 and distance 4 the body gets 0.6 of the force. Distance is measured from the
  // real centre, not the lowered one.
  const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  Vector3 dir = com - (position - Vector3::up * upwardsModifier);
  // A body exactly at the lowered centre has no direction to normalise, so it is pushed straight
  // up. The push acts on the centre of mass and adds no spin.
  dir = dir.sqrMagnitude() > 1e-12f ? dir.normalized() : Vector3::up;
  AddForce(dir * (force * falloff), mode);
}

void Rigidbody::Sleep() {
  btRigidBody* b = Ready(record_);
  if (!b || isKinematic_) return;
  // Velocities are cleared so the body does not resume its old motion when something wakes it.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Ready(record_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Ready(record_);
  // Kinematic bodies, and those outside a world, are reported as awake.
  return b && !isKinematic_ && !b->isActive();
}

}  // namespace engine
