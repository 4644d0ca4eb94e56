/*
 * Simulates colliders, rigid bodies and joints with Bullet and reports contacts back to
 * behaviours. Each collider belongs to an owner that stands for one Bullet object: a body's owner
 * gathers its solid colliders, while a static collider or a trigger gets an owner to itself.
 * Structural changes mark owners and joints dirty; Sync rebuilds them, carries moved transforms
 * into Bullet and builds joints last, because rebuilding a body drops its joints. A step runs
 * Sync, PreStep, the Bullet step, WriteBack, the joint break check and the contact callbacks in
 * that order. Raw pointers link records, owners and Bullet objects, so removal must unlink
 * constraints, queues and shapes before anything is freed.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace {

// Pairs of children inside compounds are filtered by their own colliders' layers and ignore lists.
bool ChildPairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
  // A shape's user pointer holds its collider record. Shapes without one pass, which leaves the
  // decision to the owner filter alone.
  auto* a = static_cast<const ColliderRecord*>(s0->getUserPointer());
  auto* b = static_cast<const ColliderRecord*>(s1->getUserPointer());
  if (!a || !b || !a->impl) return true;
  if (!a->impl->LayersCollide(a->layer, b->layer)) return false;
  return !a->impl->Ignored(a->collider, b->collider);
}

btScalar AverageCombine(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Bullet asks this when two bounding boxes start to overlap, before a pair exists. The object's
// user pointer must therefore lead to its Owner, with masks computed, before the object is added
// to the world.
struct OwnerFilter final : btOverlapFilterCallback {
  PhysicsWorld::Impl* impl;
  explicit OwnerFilter(PhysicsWorld::Impl* i) : impl(i) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<Owner*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<Owner*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b) return true;
    return impl->ShouldCollide(*a, *b);
  }
};

// Removes all entries equal to the value and keeps the others in order. Order matters for an
// owner's colliders, because a compound child's index is the collider's position in that list. An
// absent value changes nothing.
template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// Exact comparison: the smallest change counts as a difference, and so does a NaN element.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  // No early exit: the compares run side by side.
  bool differ = false;
  for (int i = 0; i < 16; ++i) differ |= a.m[i] != b.m[i];
  return !differ;
}

// Poses of a compound's child compared with what the compound was built with. They are worked out
// from world poses, so far from the origin float noise alone reaches some microns and a few tenths of
// a milliradian: within a tenth of a millimetre and about three milliradians counts as the same.
bool SamePose(const btTransform& a, const btTransform& b) {
  // The absolute value is needed because q and -q are the same rotation. The dot product is the
  // cosine of half the angle between them, so 1 - 1e-6 allows a half angle of about 1.4
  // milliradians.
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-8f &&
         std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-6f;
}

// Counts the ancestors: 0 for a root, 1 for its child. WriteBack sorts bodies by this so that
// parents are placed before children.
int DepthOf(const Transform* t) {
  int d = 0;
  for (t = t->parent(); t; t = t->parent()) ++d;
  return d;
}

// Whether a behaviour of the object overrides a contact callback. Cached under the component count
// and the id of the last component: components are only appended and ids are never reused, so any
// change to the list changes the pair.
uint32_t ObjectListenMask(const GameObject* go, uint32_t& mask, uint64_t& stamp) {
  constexpr uint32_t kContactBits = kCallContacts | kCallTriggerStay | kCallCollisionStay;
  const auto& list = go->components();
  // The count fills the upper 32 bits and the last id the lower ones: 3 components ending in id 57
  // give (3 << 32) | 57. Replacing the last component changes the stamp even though the count
  // stays the same.
  const uint64_t now = (static_cast<uint64_t>(list.size()) << 32) |
                       static_cast<uint32_t>(list.empty() ? 0 : list.back()->instanceId());
  if (stamp != now) {
    stamp = now;
    mask = 0;
    for (const auto& c : list)
      if (auto* mb = dynamic_cast<const Behaviour*>(c.get()); mb && (mb->callbackMask() & kCallContacts))
        mask |= mb->callbackMask() & kContactBits;
  }
  return mask;
}

}  // namespace

// Owner ------------------------------------------------------------------------------------------

Collider* Owner::ColliderAt(int childIndex) const {
  // Rebuild adds compound children in the order of `colliders`, so the child index picks the
  // collider directly. Without a compound there is only one candidate, and the index may mean
  // something else, such as a mesh triangle. An index out of range falls back to the first
  // collider; only an empty owner gives null.
  if (colliders.empty()) return nullptr;
  if (compound && childIndex >= 0 && childIndex < static_cast<int>(colliders.size()))
    return colliders[static_cast<size_t>(childIndex)]->collider;
  return colliders[0]->collider;
}

// The kind is tested first because a static owner has no body to ask.
bool Owner::isDynamic() const { return kind == OwnerKind::Body && !body->rb->isKinematic(); }

// World module -------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
  // These hooks are Bullet globals shared by all physics worlds in the process, so the first world
  // installs them. ChildPairFilter finds the right world through the collider record, not through
  // a global.
  static bool callbacksSet = false;
  if (!callbacksSet) {
    callbacksSet = true;
    gCompoundChildShapePairCallback = &ChildPairFilter;
    gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
    gCalculateCombinedFrictionCallback = &AverageCombine;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
  }
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  triggerPairs = std::make_unique<detail::TriggerPairs>(*dispatcher, *config);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  filter = std::make_unique<OwnerFilter>(this);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  // Bullet then refreshes the boxes of active objects only. An object moved by hand must be woken
  // or have its box updated explicitly, which SyncTransforms takes care of.
  world->setForceUpdateAllAabbs(false);
  gravity = settings().gravity;
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = std::max(1, settings().defaultSolverIterations);
  matrixVersion = self.matrixVersion_;
}

PhysicsWorld::Impl::~Impl() {
  // Components normally unregister first; whatever is left is taken out before Bullet goes.
  for (auto& j : joints) {
    // Joints go first because their constraints refer to the bodies' Bullet objects. Clearing
    // `record_` makes a later RemoveJoint, RemoveCollider or RemoveBody return early instead of
    // reaching a freed record.
    RemoveConstraint(*j);
    j->joint->record_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->ownOwner) TakeOutOfWorld(*c->ownOwner);
    c->collider->record_ = nullptr;
  }
  for (auto& b : bodies) {
    TakeOutOfWorld(b->owner);
    b->rb->record_ = nullptr;
  }
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
  // The hook captures `this`, so the destructor has to remove it. With automatic simulation off
  // the hook does nothing and the world advances only through direct calls to Step.
  hookId_ = world_.AddHook(FramePhase::PhysicsStep, [this] {
    if (autoSimulation_) Step(world_.time().fixedDeltaTime);
  });
}

PhysicsWorld::~PhysicsWorld() { world_.RemoveHook(hookId_); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::jointCount() const { return static_cast<int>(impl_->joints.size()); }
// Counts only pairs that DispatchContacts keeps a record of; touching colliders that no behaviour
// listens to are not among them.
int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->pairs.size()); }

// Registration ---------------------------------------------------------------------------------------

BodyRecord* PhysicsWorld::Impl::FindBodyFor(const Transform* t) const {
  // The search starts at the object itself and goes upwards, so the nearest body wins: a collider
  // below two nested bodies belongs to the inner one.
  for (; t; t = t->parent()) {
    auto it = bodyByObject.find(t->gameObject());
    if (it != bodyByObject.end()) return it->second;
  }
  return nullptr;
}

// `queuedDirty` keeps an owner in the queue at most once however often it is marked. The queue
// holds raw pointers, so an owner has to be taken out of it before it is destroyed.
void PhysicsWorld::Impl::MarkDirty(Owner& owner) {
  owner.dirty = true;
  if (!owner.queuedDirty) {
    owner.queuedDirty = true;
    dirtyOwners.push_back(&owner);
  }
}

// Undoes all links of a joint and leaves it unattached; `dirty` is left to the caller. The load
// must be read first, since it needs the body and the feedback of the constraint that is about to
// go.
void PhysicsWorld::Impl::RemoveConstraint(JointRecord& jr) {
  if (jr.constraint && jr.own && jr.recording) {
    // The joint keeps reporting the load of its last step.
    btVector3 force, torque;
    JointLoad(jr, force, torque);
    jr.joint->currentForce_ = FromBt(force);
    jr.joint->currentTorque_ = FromBt(torque);
  }
  if (jr.constraint) {
    world->removeConstraint(jr.constraint.get());
    jr.constraint.reset();
    jr.recording = false;
  }
  // Lets the two bodies collide again. This needs both Bullet objects and so comes before `own`
  // and `other` are cleared.
  if (jr.own && jr.other && jr.own->owner.object && jr.other->owner.object) {
    jr.own->owner.object->setIgnoreCollisionCheck(jr.other->owner.object.get(), false);
    jr.other->owner.object->setIgnoreCollisionCheck(jr.own->owner.object.get(), false);
  }
  if (jr.own) EraseValue(jr.own->joints, &jr);
  if (jr.other) EraseValue(jr.other->joints, &jr);
  jr.own = jr.other = nullptr;
}

void PhysicsWorld::Impl::DropJointsOf(BodyRecord& body) {
  // Works on a copy because RemoveConstraint erases from `body.joints`. The dirty mark makes the
  // next Sync build the joints again against the new state of the body.
  std::vector<JointRecord*> list = body.joints;
  for (JointRecord* jr : list) {
    RemoveConstraint(*jr);
    jr->dirty = true;
  }
}

// Keeps the Bullet object for reuse, so a rebuilt body does not lose its velocity. The object is
// switched to the empty shape before the compound is released; otherwise it would point to a freed
// shape.
void PhysicsWorld::Impl::TakeOutOfWorld(Owner& owner) {
  if (owner.kind == OwnerKind::Body) DropJointsOf(*owner.body);
  if (owner.object) {
    if (owner.inWorld) world->removeRigidBody(owner.object.get());
    owner.object->setCollisionShape(&emptyShape);
  }
  owner.inWorld = false;
  owner.compound.reset();
}

// `attached` and `owner` are separate links: a trigger below a body is attached to that body but
// has its own owner. An owner of its own leaves the dirty queue and dies with the link; a shared
// body owner stays and is queued for a rebuild without this collider.
void PhysicsWorld::Impl::DetachFromOwner(ColliderRecord& rec) {
  if (rec.attached) EraseValue(rec.attached->attachedColliders, &rec);
  rec.attached = nullptr;
  if (!rec.owner) return;
  if (rec.ownOwner) {
    TakeOutOfWorld(*rec.ownOwner);
    if (rec.ownOwner->queuedDirty) EraseValue(dirtyOwners, rec.ownOwner.get());
    rec.ownOwner.reset();
  } else {
    Owner& o = *rec.owner;
    EraseValue(o.colliders, &rec);
    TakeOutOfWorld(o);
    MarkDirty(o);
  }
  rec.owner = nullptr;
}

void PhysicsWorld::Impl::Reattach(ColliderRecord& rec) {
  BodyRecord* body = FindBodyFor(rec.collider->transform());
  const bool trigger = rec.collider->isTrigger();
  // An unchanged collider keeps its owner. This spares a rebuild, for example when a body is added
  // above a collider that already belongs to a nearer body.
  if (rec.owner && rec.attached == body && rec.trigger == trigger) return;
  DetachFromOwner(rec);
  rec.trigger = trigger;
  rec.attached = body;
  if (body) body->attachedColliders.push_back(&rec);
  if (body && !trigger) {
    rec.owner = &body->owner;
    body->owner.colliders.push_back(&rec);
    // The compound no longer matches the collider list, so the body leaves the world at once and
    // returns when Sync rebuilds it.
    TakeOutOfWorld(body->owner);
    MarkDirty(body->owner);
    return;
  }
  rec.ownOwner = std::make_unique<Owner>();
  Owner& o = *rec.ownOwner;
  o.kind = trigger ? OwnerKind::Trigger : OwnerKind::Static;
  // Set only for a trigger below a body, as a solid collider with a body has returned above.
  // ShouldCollide uses it to keep the trigger from reacting to its own body.
  o.body = body;
  o.frame = rec.collider->transform();
  o.colliders.push_back(&rec);
  rec.owner = &o;
  MarkDirty(o);
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = c;
  rec->object = c->gameObject();
  rec->impl = this;
  rec->layer = rec->object->layer();
  c->record_ = rec.get();
  colliders.push_back(std::move(rec));
  // `record_` has to be set by now, and moving the unique_ptr into the list does not change the
  // record's address.
  Reattach(*c->record_);
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderRecord* rec = c->record_;
  if (!rec) return;
  // Comes first so that the exits are queued while the collider can still be identified. The
  // ignore list goes only after the collider has left its owner.
  ForgetPairsOf(c);
  DetachFromOwner(*rec);
  ForgetIgnores(c);
  c->record_ = nullptr;
  auto it = std::find_if(colliders.begin(), colliders.end(), [&](const auto& p) { return p.get() == rec; });
  if (it != colliders.end()) {
    // The order of this list carries no meaning, so the last record fills the gap and nothing has
    // to be shifted.
    std::swap(*it, colliders.back());
    colliders.pop_back();
  }
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  auto rec = std::make_unique<BodyRecord>();
  BodyRecord* b = rec.get();
  b->rb = rb;
  b->owner.kind = OwnerKind::Body;
  b->owner.body = b;
  b->owner.frame = rb->transform();
  rb->record_ = b;
  // Has to precede the walk below, in which Reattach looks the new body up through this map.
  // Colliders under a nearer body are visited too but stay where they are.
  bodyByObject[rb->gameObject()] = b;
  bodies.push_back(std::move(rec));
  bodyOrderDirty = true;
  MarkDirty(b->owner);
  rb->transform()->VisitDepthFirst([&](Transform* t) {
    for (Collider* c : t->gameObject()->GetComponents<Collider>())
      if (c->record_) Reattach(*c->record_);
  });
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  BodyRecord* b = rb->record_;
  if (!b) return;
  TakeOutOfWorld(b->owner);
  // With the entry gone, Reattach finds the next body further up or makes the collider static. The
  // attached list is copied because each Reattach erases from it.
  bodyByObject.erase(rb->gameObject());
  std::vector<ColliderRecord*> attached = b->attachedColliders;
  for (ColliderRecord* rec : attached) Reattach(*rec);
  // Detaching the colliders queued the owner again.
  EraseValue(dirtyOwners, &b->owner);
  rb->record_ = nullptr;
  auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& p) { return p.get() == b; });
  if (it != bodies.end()) bodies.erase(it);
  bodyOrderDirty = true;
}

// Only registers the joint; constraints are built in Sync, once the bodies have their Bullet
// objects.
void PhysicsWorld::Impl::AddJoint(Joint* j) {
  auto rec = std::make_unique<JointRecord>();
  rec->joint = j;
  j->record_ = rec.get();
  joints.push_back(std::move(rec));
}

void PhysicsWorld::Impl::RemoveJoint(Joint* j) {
  JointRecord* jr = j->record_;
  if (!jr) return;
  RemoveConstraint(*jr);
  j->record_ = nullptr;
  auto it = std::find_if(joints.begin(), joints.end(), [&](const auto& p) { return p.get() == jr; });
  if (it != joints.end()) joints.erase(it);
}

// Moves the collider's pairs to `pendingExits`, and the next DispatchContacts reports them. The
// pairs hold handles, so the collider itself may be gone by then while the other side still gets
// its exit.
void PhysicsWorld::Impl::ForgetPairsOf(Collider* c) {
  const ObjectId id = c->id();
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.a.id() == id || it->second.b.id() == id) {
      pendingExits.push_back({it->second.a, it->second.b, it->second.trigger});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

// Filtering ------------------------------------------------------------------------------------------

bool PhysicsWorld::Impl::ShouldCollide(const Owner& a, const Owner& b) const {
  if (&a == &b) return false;
  const bool trigger = a.kind == OwnerKind::Trigger || b.kind == OwnerKind::Trigger;
  // Solid owners need at least one dynamic side, since two immovable objects have nothing to
  // solve. Triggers are exempt and also notice static and kinematic colliders.
  if (!trigger && !a.isDynamic() && !b.isDynamic()) return false;
  if (a.body && a.body == b.body) return false;
  if (a.body && !a.body->rb->detectCollisions()) return false;
  if (b.body && !b.body->rb->detectCollisions()) return false;
  // A coarse test on the union of all colliders' layers: one matching layer lets the whole pair
  // through. ChildPairFilter then sorts out single children of compounds. Ignore lists follow the
  // same split and are tested here only when each side has a single collider.
  if ((a.layerBits & b.collideMask) == 0) return false;
  if (a.colliders.size() == 1 && b.colliders.size() == 1 &&
      Ignored(a.colliders[0]->collider, b.colliders[0]->collider))
    return false;
  return true;
}

static void ComputeMasks(Owner& o, const PhysicsSettings& s) {
  o.layerBits = 0;
  o.collideMask = 0;
  for (ColliderRecord* rec : o.colliders) {
    // The mask of 31 keeps the shift in range. Colliders on layers 3 and 5 give bits 8 and 32, so
    // `layerBits` is 40, and `collideMask` joins the matrix rows of both layers.
    o.layerBits |= 1u << (rec->layer & 31);
    o.collideMask |= s.layerCollisionMasks[rec->layer & 31];
  }
}

void PhysicsWorld::Impl::Refilter(Owner& owner) {
  ComputeMasks(owner, settings());
  // Bullet consults the filter only when a pair forms. Refreshing the proxy drops the existing
  // pairs and has them tested again with the new masks.
  if (owner.inWorld) world->refreshBroadphaseProxy(owner.object.get());
}

void PhysicsWorld::Impl::RefreshFilters() {
  matrixVersion = self.matrixVersion_;
  for (auto& b : bodies) Refilter(b->owner);
  for (auto& c : colliders)
    if (c->ownOwner) Refilter(*c->ownOwner);
}

// Building -----------------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyDamping(BodyRecord& b, float dt) {
  // Bullet scales velocity by (1 - d)^dt per step. Solving for d makes that factor 1 / (1 + dt *
  // drag): drag 1 at dt 0.02 gives d = 1 - 1.02^-50, about 0.63, and a factor of 1 / 1.02 each
  // step. The result depends on dt, so PreStep applies it again when the step length changes.
  auto toBullet = [dt](float drag) {
    if (drag <= 0 || dt <= 0) return 0.0f;
    float d = 1.0f - std::pow(1.0f + dt * drag, -1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
  };
  b.owner.object->setDamping(toBullet(b.rb->drag()), toBullet(b.rb->angularDrag()));
}

// Needs the Bullet object to exist with its shape set, and `localInertia` from the last Rebuild.
void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b) {
  Rigidbody* rb = b.rb;
  btRigidBody* obj = b.owner.object.get();
  const bool kinematic = rb->isKinematic();
  const bool wasKinematic = (obj->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  int flags = obj->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  obj->setCollisionFlags(flags);
  if (kinematic) {
    obj->setMassProps(0, btVector3(0, 0, 0));
    // A kinematic body left where it is falls asleep and costs the simulation nothing; every move of its
    // transform wakes it (SyncTransforms).
    if (!wasKinematic || obj->getActivationState() == DISABLE_DEACTIVATION) obj->activate(true);
  } else {
    // Bullet treats zero mass as static, so the mass is kept just above zero.
    obj->setMassProps(std::max(rb->mass(), 1e-6f), b.localInertia);
    if (wasKinematic || obj->getActivationState() == DISABLE_DEACTIVATION) {
      // The plain setter refuses to leave DISABLE_DEACTIVATION, hence the forced one. A body that
      // has just stopped being kinematic must be awake to start falling.
      obj->forceActivationState(ACTIVE_TAG);
      obj->setDeactivationTime(0);
    }
  }
  obj->updateInertiaTensor();
  int bodyFlags = obj->getFlags();
  // The flag also stops the world from writing its own gravity into the body, both when the body
  // is added and when the world's gravity changes.
  if (rb->useGravity() && !kinematic) {
    obj->setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    obj->setGravity(ToBt(gravity));
  } else {
    obj->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    obj->setGravity(btVector3(0, 0, 0));
  }
  const uint32_t c = rb->constraints();
  // A factor of 0 removes the effect of forces and impulses along that world axis; 1 leaves it as
  // it is.
  obj->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  obj->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && !kinematic) {
    btVector3 lo, hi;
    obj->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    // Uses the smallest half extent. A box of 0.2 x 1 x 1 gives r = 0.1, so a step that moves it
    // more than 0.05 is swept with a sphere of radius 0.08. The lower bound keeps the threshold
    // above zero, because zero turns the sweep off in Bullet.
    float r = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
    obj->setCcdMotionThreshold(r * 0.5f);
    obj->setCcdSweptSphereRadius(r * 0.8f);
  } else {
    obj->setCcdMotionThreshold(0);
    obj->setCcdSweptSphereRadius(0);
  }
  // The threshold is kinetic energy per unit of mass, v^2 / 2, while Bullet wants a speed: 0.005
  // becomes sqrt(0.01) = 0.1. The same number serves for linear and angular speed.
  const float sleepSpeed = std::sqrt(2.0f * std::max(0.0f, rb->sleepThreshold()));
  obj->setSleepingThresholds(sleepSpeed, sleepSpeed);
  float friction = 0, restitution = 0;
  for (ColliderRecord* rec : b.owner.colliders) {
    friction += rec->collider->friction();
    restitution += rec->collider->bounciness();
  }
  // A Bullet object has a single friction and bounciness, so a body uses the mean of its
  // colliders. At least 1 avoids a division by zero for a body without any.
  const float n = static_cast<float>(std::max<size_t>(1, b.owner.colliders.size()));
  obj->setFriction(b.owner.colliders.empty() ? 0.6f : friction / n);
  obj->setRestitution(restitution / n);
  ApplyDamping(b, dampingStep > 0 ? dampingStep : self.world_.time().fixedDeltaTime);
}

// Makes the owner's Bullet object match its colliders and puts it into the world. Taking it out
// first drops a body's joints and marks them dirty, so joints have to be built after this.
void PhysicsWorld::Impl::Rebuild(Owner& owner) {
  owner.dirty = false;
  TakeOutOfWorld(owner);
  Transform* frame = owner.frame;
  const btTransform framePose = PoseOf(frame);
  const btTransform frameInv = framePose.inverse();
  const bool isBody = owner.kind == OwnerKind::Body;

  std::vector<btTransform> childPoses;
  childPoses.reserve(owner.colliders.size());
  for (ColliderRecord* rec : owner.colliders) {
    Transform* t = rec->collider->transform();
    const Vector3 scale = t->lossyScale();
    if (rec->shapeDirty || !rec->shape || scale != rec->builtScale) rec->volume = BuildShape(*rec, scale, isBody);
    rec->layer = rec->collider->gameObject()->layer();
    rec->seenMatrix = t->localToWorldMatrix();
    // Expresses the shape in the frame's space by going through world poses. A collider on the
    // frame itself skips that detour and its rounding noise.
    childPoses.push_back(t == frame ? rec->shapeInTransform : frameInv * (PoseOf(t) * rec->shapeInTransform));
  }

  btCollisionShape* shape = &emptyShape;
  btVector3 inertia(0, 0, 0);
  const size_t n = owner.colliders.size();
  if (isBody) {
    BodyRecord& b = *owner.body;
    Rigidbody* rb = b.rb;
    const float mass = std::max(rb->mass(), 1e-6f);
    if (n == 0) {
      owner.frameToObject.setIdentity();
      inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    } else if (n == 1 && !rb->hasCustomCenter_) {
      // A single shape needs no compound: the Bullet object sits at the shape's own origin, and
      // `frameToObject` holds the offset from the transform.
      owner.frameToObject = childPoses[0];
      shape = owner.colliders[0]->shape.get();
      shape->calculateLocalInertia(mass, inertia);
    } else {
      owner.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
      std::vector<btScalar> masses(n);
      float total = 0;
      for (size_t i = 0; i < n; ++i) total += owner.colliders[i]->volume;
      for (size_t i = 0; i < n; ++i) {
        owner.compound->addChildShape(childPoses[i], owner.colliders[i]->shape.get());
        // The mass is shared out by volume: mass 10 over volumes 1 and 4 gives 2 and 8. Shapes
        // without any volume share it equally, which also avoids dividing by zero.
        masses[i] = total > 0 ? mass * owner.colliders[i]->volume / total : mass / static_cast<float>(n);
      }
      btTransform principal;
      // Bullet expects an object's origin at its centre of mass and its inertia along the local
      // axes. The children are therefore moved into the principal frame, and `frameToObject`
      // remembers the shift. A custom centre replaces only the origin; axes and inertia stay as
      // computed.
      owner.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      if (rb->hasCustomCenter_) principal.setOrigin(ToBt(rb->customCenter_));
      const btTransform principalInv = principal.inverse();
      for (size_t i = 0; i < n; ++i)
        owner.compound->updateChildTransform(static_cast<int>(i), principalInv * childPoses[i], false);
      // The child updates above skip the bounds, so they are computed once here.
      owner.compound->recalculateLocalAabb();
      owner.frameToObject = principal;
      shape = owner.compound.get();
    }
    // The negated test also catches NaN. Bullet reads a zero inertia component as an axis that
    // cannot turn, so each is kept slightly positive.
    for (int k = 0; k < 3; ++k)
      if (!(inertia[k] > 1e-9f)) inertia[k] = 1e-9f;
    b.localInertia = inertia;
    if (!owner.object) {
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      owner.object = std::make_unique<btRigidBody>(info);
      // Only a new object takes the velocities stored in the component; a reused one still carries
      // its own.
      owner.object->setLinearVelocity(ToBt(rb->velocity_));
      owner.object->setAngularVelocity(ToBt(rb->angularVelocity_));
    } else {
      owner.object->setCollisionShape(shape);
    }
    owner.object->setUserPointer(&owner);
    ApplyBodySettings(b);
    bodyOrderDirty = true;
  } else {
    // Owners that are not bodies hold exactly one collider, put there by Reattach.
    ColliderRecord* rec = owner.colliders[0];
    owner.frameToObject = childPoses[0];
    shape = rec->shape.get();
    if (!owner.object) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, inertia);
      owner.object = std::make_unique<btRigidBody>(info);
    } else {
      owner.object->setCollisionShape(shape);
    }
    btRigidBody* obj = owner.object.get();
    obj->setUserPointer(&owner);
    const bool moving = owner.kind == OwnerKind::Trigger || dynamic_cast<CharacterController*>(rec->collider);
    // An object created with zero mass is flagged static by Bullet, so the old kind is cleared
    // before the new one is set.
    int flags = obj->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (moving) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (owner.kind == OwnerKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    // Bullet skips pairs in which both objects sleep. Staying active lets a trigger or character
    // keep its contact with a sleeping body.
    if (moving) obj->forceActivationState(DISABLE_DEACTIVATION);
    obj->setFriction(rec->collider->friction());
    obj->setRestitution(rec->collider->bounciness());
  }
  owner.objectToFrame = owner.frameToObject.inverse();
  // An exact test, so that WriteBack may copy the object's pose straight to the transform without
  // multiplying by the offset.
  owner.frameIsObject = owner.frameToObject.getOrigin().isZero() && owner.frameToObject.getBasis() == btMatrix3x3::getIdentity();
  const btTransform pose = framePose * owner.frameToObject;
  owner.object->setWorldTransform(pose);
  // Both poses are set alike so that Bullet does not read the placement as motion.
  owner.object->setInterpolationWorldTransform(pose);
  // Must precede addRigidBody, which may consult the owner filter right away. That filter replaces
  // Bullet's group and mask test, so the 1 and -1 below do not decide what collides.
  ComputeMasks(owner, settings());
  world->addRigidBody(owner.object.get(), 1, -1);
  owner.inWorld = true;
  owner.seenMatrix = frame->localToWorldMatrix();
}

// Syncing --------------------------------------------------------------------------------------------

void PhysicsWorld::Sync(bool transforms) {
  Impl& m = *impl_;
  // Filters are refreshed before the rebuilds, which compute the masks of their own owners again
  // anyway.
  if (m.matrixVersion != matrixVersion_) m.RefreshFilters();
  for (auto& rec : m.colliders) {
    const int layer = rec->object->layer();
    if (layer != rec->layer && rec->owner) {
      rec->layer = layer;
      m.Refilter(*rec->owner);
    }
  }
  bool rebuilt = false;
  while (!m.dirtyOwners.empty()) {
    std::vector<Owner*> list;
    // The queue is swapped out so that marking an owner during the loop cannot disturb the
    // iteration; the outer loop picks up whatever was added.
    list.swap(m.dirtyOwners);
    for (Owner* o : list) {
      o->queuedDirty = false;
      if (o->dirty) {
        m.Rebuild(*o);
        rebuilt = true;
      }
    }
  }
  // Queries sync before they run; when no transform moved since the last sync there is nothing to carry.
  if (transforms && (Transform::changeCount() != m.posesSyncedAt || rebuilt)) {
    m.SyncTransforms();
    m.posesSyncedAt = Transform::changeCount();
  }
  // Joints wait until here because both the rebuilds above and those inside SyncTransforms may
  // drop them and mark them dirty. A broken joint is not built again.
  for (auto& j : m.joints)
    if (j->dirty && !j->broken) m.BuildJoint(*j);
  for (auto& j : m.joints)
    if (j->driveDirty && (j->constraint || j->own)) m.ApplyDrive(*j);
}

bool PhysicsWorld::Impl::ScaleChanged(ColliderRecord& rec) {
  // A moving transform keeps the lengths of its axes; only when they drift (by more than float noise)
  // is the scale worked out again, which takes an inverse.
  const Transform* t = rec.collider->transform();
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 x(m.m[0], m.m[1], m.m[2]), y(m.m[4], m.m[5], m.m[6]), z(m.m[8], m.m[9], m.m[10]);
  // Squared axis lengths do not change under rotation and need no square root. For an axis of
  // length 2 the value is 4, and a drift of up to 4e-5 is taken as noise.
  const Vector3 axes(Vector3::Dot(x, x), Vector3::Dot(y, y), Vector3::Dot(z, z));
  // Mirroring an axis keeps its length, so the handedness has to be compared as well.
  const bool mirrored = Vector3::Dot(Vector3::Cross(x, y), z) < 0;
  constexpr float kDrift = 1e-5f;
  auto near = [&](float a, float b) { return std::abs(a - b) <= kDrift * std::max(a, b); };
  if (rec.scaleChecked && mirrored == rec.checkedMirrored && near(axes.x, rec.checkedAxes.x) &&
      near(axes.y, rec.checkedAxes.y) && near(axes.z, rec.checkedAxes.z))
    return false;
  if (t->lossyScale() != rec.builtScale) return true;
  // Reached when the lengths drifted but the scale is still the built one. Remembering them lets
  // the next call take the early exit again.
  rec.checkedAxes = axes;
  rec.checkedMirrored = mirrored;
  rec.scaleChecked = true;
  return false;
}

void PhysicsWorld::Impl::SyncTransforms() {
  // Inside a step the world updates the boxes of every awake object right after this, and a moved
  // object is woken here: updating them now as well would do the work twice.
  const bool updateBoxes = !stepping;
  // Carries a moved frame into Bullet; `place` false keeps the object where it is (a kinematic body
  // about to be moved to its target instead) while the shape checks still run.
  auto follow = [&](Owner& o, bool teleport, bool place) {
    Transform* frame = o.frame;
    const Matrix4x4& mat = frame->localToWorldMatrix();
    bool childMoved = false;
    // Only compounds can have colliders on other transforms that matter here; a child may move on
    // its own while the frame stays still.
    if (o.compound) {
      for (ColliderRecord* rec : o.colliders) {
        Transform* t = rec->collider->transform();
        if (t == frame || SameMatrix(t->localToWorldMatrix(), rec->seenMatrix)) continue;
        rec->seenMatrix = t->localToWorldMatrix();
        childMoved = true;
      }
    }
    if (SameMatrix(mat, o.seenMatrix) && !childMoved) return;
    for (ColliderRecord* rec : o.colliders)
      if (ScaleChanged(*rec)) {
        // Rebuild also places the object and stores the matrices, so nothing is left to do after
        // it.
        Rebuild(o);
        return;
      }
    if (childMoved && o.compound) {
      // Check whether a child's pose relative to the frame changed; if so rebuild the compound.
      const btTransform frameInv = PoseOf(frame).inverse();
      const btTransform& comInv = o.objectToFrame;
      for (size_t i = 0; i < o.colliders.size(); ++i) {
        ColliderRecord* rec = o.colliders[i];
        Transform* t = rec->collider->transform();
        if (t == frame) continue;
        btTransform want = comInv * (frameInv * (PoseOf(t) * rec->shapeInTransform));
        if (!SamePose(want, o.compound->getChildTransform(static_cast<int>(i)))) {
          Rebuild(o);
          return;
        }
      }
    }
    o.seenMatrix = mat;
    if (!place) return;
    const btTransform pose = PoseOf(frame) * o.frameToObject;
    btRigidBody* obj = o.object.get();
    obj->setWorldTransform(pose);
    // Bullet derives a kinematic object's velocity from the gap between the interpolation pose and
    // the world pose. A teleport closes that gap; otherwise it is left open, so the move counts as
    // motion and pushes what it meets.
    if (teleport) obj->setInterpolationWorldTransform(pose);
    obj->activate(true);  // a moved kinematic body is awake, so it pushes what it meets
    if (updateBoxes) world->updateSingleAabb(obj);
  };
  for (auto& b : bodies) {
    Owner& o = b->owner;
    if (!o.inWorld) continue;
    const bool kinematic = b->rb->isKinematic();
    const bool moving = kinematic && (b->hasMovePosition || b->hasMoveRotation);
    follow(o, !kinematic, !moving);
    if (moving && o.inWorld) {
      Transform* t = o.frame;
      // A target may give only a position or only a rotation; the transform supplies the rest. The
      // full pose is stored because WriteBack puts exactly these values into the transform after
      // the step.
      const Vector3 p = b->hasMovePosition ? b->movePosition : t->position();
      const Quaternion q = b->hasMoveRotation ? b->moveRotation : t->rotation();
      b->hasMovePosition = b->hasMoveRotation = false;
      b->movePosition = p;
      b->moveRotation = q;
      b->movedByTarget = true;
      // The interpolation pose is left alone on purpose, so that Bullet sees the move as velocity
      // over this step.
      o.object->setWorldTransform(ToBt(p, q) * o.frameToObject);
      o.object->activate(true);
      if (updateBoxes) world->updateSingleAabb(o.object.get());
    }
  }
  for (auto& c : colliders) {
    if (!c->ownOwner || !c->ownOwner->inWorld) continue;
    Owner& o = *c->ownOwner;
    follow(o, o.kind == OwnerKind::Static, true);
  }
}

void PhysicsWorld::Impl::PreStep(float dt) {
  const PhysicsSettings& s = settings();
  world->getSolverInfo().m_numIterations = std::max(1, s.defaultSolverIterations);
  if (!(s.gravity == gravity)) {
    gravity = s.gravity;
    world->setGravity(ToBt(gravity));
    // Bullet's setGravity passes over sleeping bodies, so each affected body gets the new value
    // here and is woken to respond to it.
    for (auto& b : bodies)
      if (b->owner.inWorld && b->rb->useGravity() && !b->rb->isKinematic()) {
        b->owner.object->setGravity(ToBt(gravity));
        b->owner.object->activate(true);
      }
  }
  if (dt != dampingStep) {
    dampingStep = dt;
    for (auto& b : bodies)
      if (b->owner.object) ApplyDamping(*b, dt);
  }
  for (auto& jp : joints) {
    JointRecord& jr = *jp;
    if (jr.constraint) {
      // A break force or torque set since the joint was built needs the load of this step.
      if (!jr.recording && Breakable(*jr.joint)) EnableLoad(jr);
      continue;
    }
    // Springs push with forces rather than constraints.
    if (!jr.own || jr.joint->kind() != JointKind::Spring) continue;
    auto* sj = static_cast<SpringJoint*>(jr.joint);
    btRigidBody* own = jr.own->owner.object.get();
    btRigidBody* other = jr.other ? jr.other->owner.object.get() : nullptr;
    // The anchor goes from the body's frame into the Bullet object's space and then to the world.
    // Without a second body, `frameOther` is already in world space.
    const btVector3 pa = own->getWorldTransform() * (jr.own->owner.objectToFrame * jr.frameOwn).getOrigin();
    const btVector3 pb = other ? other->getWorldTransform() * (jr.other->owner.objectToFrame * jr.frameOther).getOrigin()
                               : jr.frameOther.getOrigin();
    btVector3 d = pb - pa;
    const float dist = d.length();
    float stretch = 0;
    // Between the limits, widened by the tolerance, the spring is slack. With limits 1 and 2 and
    // tolerance 0.025, a distance of 2.5 gives a stretch of 0.5, 0.8 gives -0.2, and 2.01 gives 0.
    if (dist > sj->maxDistance() + sj->tolerance()) stretch = dist - sj->maxDistance();
    else if (dist < sj->minDistance() - sj->tolerance()) stretch = dist - sj->minDistance();
    jr.springForce = 0;
    jr.joint->currentForce_ = Vector3::zero;
    // Two anchors in the same place have no direction to push along, so the spring does nothing in
    // that step.
    if (stretch == 0 || dist < 1e-6f) continue;
    const btVector3 dir = d / dist;
    btVector3 va = own->getVelocityInLocalPoint(pa - own->getCenterOfMassPosition());
    btVector3 vb = other ? other->getVelocityInLocalPoint(pb - other->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    // A positive force pulls the two anchors together. Spring 100, damper 10, stretch 0.5 and
    // anchors parting at 1 m/s give 50 + 10 = 60. CheckJointBreaks later compares the absolute
    // value with the break force.
    const float f = sj->spring() * stretch + sj->damper() * (vb - va).dot(dir);
    jr.springForce = std::abs(f);
    jr.joint->currentForce_ = FromBt(dir * f);
    // A sleeping body would not respond to the force.
    own->activate();
    own->applyForce(dir * f, pa - own->getCenterOfMassPosition());
    if (other) {
      other->activate();
      other->applyForce(-dir * f, pb - other->getCenterOfMassPosition());
    }
  }
}

// Copies the simulated poses to the transforms and remembers the resulting matrices, so the next
// SyncTransforms does not take the simulation's own movement for a move made from outside.
void PhysicsWorld::Impl::WriteBack() {
  if (bodyOrderDirty) {
    bodyOrderDirty = false;
    for (auto& b : bodies) b->depth = DepthOf(b->rb->transform());
    std::stable_sort(bodies.begin(), bodies.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
  }
  // Depth order: a body's ancestors are placed before it, so its world matrix is final once it is
  // placed and can be remembered at once.
  for (auto& bp : bodies) {
    BodyRecord& b = *bp;
    Owner& o = b.owner;
    if (!o.inWorld) continue;
    btRigidBody* obj = o.object.get();
    if (b.rb->isKinematic()) {
      // A kinematic body's transform is written only when it was moved to a target; one that follows
      // its transform has nothing to write, and should an ancestor be placed below, it follows at the
      // next sync.
      if (!b.movedByTarget) continue;
      b.movedByTarget = false;
      o.frame->SetPositionAndRotation(b.movePosition, b.moveRotation);
    } else if (obj->isActive()) {
      const btVector3 w = obj->getAngularVelocity();
      const float maxW = b.rb->maxAngularVelocity();
      // Scales the vector and keeps the axis: a speed of 20 with a limit of 5 is multiplied by
      // 0.25.
      if (w.length2() > maxW * maxW) obj->setAngularVelocity(w * (maxW / w.length()));
      const btTransform& objectPose = obj->getWorldTransform();
      if (o.frameIsObject) {
        o.frame->SetPositionAndRotation(FromBt(objectPose.getOrigin()), FromBt(objectPose.getRotation()));
      } else {
        const btTransform pose = objectPose * o.objectToFrame;
        o.frame->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      }
    }
    // Bodies left alone may still have moved with a placed ancestor.
    o.seenMatrix = o.frame->localToWorldMatrix();
    // Children move along with the body. Without this the next sync would find all of them moved
    // and compare each pose with the compound.
    if (o.compound)
      for (ColliderRecord* rec : o.colliders) rec->seenMatrix = rec->collider->transform()->localToWorldMatrix();
  }
}

// Stepping -------------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  // Written this way round so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  m.stepping = true;
  Sync(true);
  m.stepping = false;
  m.PreStep(dt);
  // Zero substeps selects Bullet's variable mode: exactly one step of length dt, with no time
  // carried over.
  m.world->stepSimulation(dt, 0, dt);
  // Raised before the contacts are handled, because pairs and owners are stamped with the number
  // of the step that has just finished.
  ++m.stepIndex;
  // Runs before any callback, so behaviours already see the transforms of this step.
  m.WriteBack();
  m.CheckJointBreaks();
  m.DispatchContacts();
  // Broken joints: callbacks once, then the component goes.
  std::vector<std::pair<Ref<Joint>, float>> broken;
  for (auto& j : m.joints)
    if (j->broken && j->joint) broken.emplace_back(Ref<Joint>(j->joint), j->joint->breakForce());
  for (auto& [ref, force] : broken) {
    // An earlier callback may have destroyed this joint, so it is looked up again through its
    // handle, and once more before it is destroyed below.
    Joint* joint = ref.Get();
    if (!joint) continue;
    JointRecord* jr = joint->record_;
    if (!jr) continue;
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* mb : joint->gameObject()->GetComponents<Behaviour>()) targets.emplace_back(mb);
    for (auto& t : targets)
      if (Behaviour* mb = t.Get()) mb->OnJointBreak(force);
    if (Joint* still = ref.Get()) Object::DestroyImmediate(still);
  }
}

// Needs an attached joint whose feedback is being recorded; `own` is body B of the constraint.
// Bullet gives the torque about the centre of mass, so the part caused by the force's lever arm is
// subtracted: a force of 10 along y, acting 1 along x, accounts for 10 about z.
void detail::JointLoad(const JointRecord& jr, btVector3& force, btVector3& torque) {
  const btRigidBody* own = jr.own->owner.object.get();
  force = jr.feedback.m_appliedForceBodyB;
  const btVector3 anchor = own->getWorldTransform() * (jr.own->owner.objectToFrame * jr.frameOwn).getOrigin();
  torque = jr.feedback.m_appliedTorqueBodyB - (anchor - own->getCenterOfMassPosition()).cross(force);
}

void PhysicsWorld::Impl::CheckJointBreaks() {
  for (auto& jp : joints) {
    JointRecord& jr = *jp;
    if (jr.broken || !jr.own) continue;
    Joint* j = jr.joint;
    // Unbreakable joints cost nothing here; their load is read when asked for.
    const bool byForce = std::isfinite(j->breakForce()), byTorque = std::isfinite(j->breakTorque());
    if (!byForce && !byTorque) continue;
    float force = 0, torque = 0;
    if (jr.constraint) {
      if (!jr.recording) continue;
      btVector3 f, t;
      JointLoad(jr, f, t);
      force = f.length();
      torque = t.length();
    } else if (j->kind() == JointKind::Spring) {
      force = jr.springForce;
    } else {
      continue;
    }
    // Either limit is enough, and a load equal to it already breaks the joint. `broken` keeps Sync
    // from building it again until Step sends the callback and destroys it.
    if ((byForce && force >= j->breakForce()) || (byTorque && torque >= j->breakTorque())) {
      RemoveConstraint(jr);
      jr.broken = true;
    }
  }
}

uint32_t PhysicsWorld::Impl::ListenMask(ColliderRecord& rec) {
  const GameObject* go = rec.object;
  uint32_t mask = ObjectListenMask(go, rec.listenMask, rec.listenStamp);
  BodyRecord* body = rec.attached;
  // Events go to the collider's own object and to its body's object, so both count as listeners.
  // The body is added only when it is a different object.
  if (body && body->rb->gameObject() != go) mask |= ObjectListenMask(body->rb->gameObject(), body->listenMask, body->listenStamp);
  return mask;
}

// Works in three stages: collect touching collider pairs from Bullet's manifolds, turn them into
// events by comparing them with the pairs of the previous step, then send the callbacks. Sending
// comes last because a callback may change the manifolds and records that the first two stages
// read.
void PhysicsWorld::Impl::DispatchContacts() {
  struct Touch {
    ColliderRecord* a;
    ColliderRecord* b;
    const btPersistentManifold* manifold;
    bool aIsBody0;
    bool trigger;
    /// Contact callback bits either side overrides.
    uint32_t listenMask;
  };
  std::vector<Touch> touches;
  const int nm = dispatcher->getNumManifolds();
  for (int i = 0; i < nm; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // A manifold exists as soon as two bounding boxes overlap; without points the colliders do not
    // touch.
    if (np == 0) continue;
    auto* o0 = static_cast<Owner*>(m->getBody0()->getUserPointer());
    auto* o1 = static_cast<Owner*>(m->getBody1()->getUserPointer());
    if (!o0 || !o1 || o0->colliders.empty() || o1->colliders.empty()) continue;
    // Pairs nobody listens to keep no record: a listener added mid-contact gets Enter next step.
    const auto listenMask = [this](Owner& o) {
      // Each owner's mask is worked out once per step, however many manifolds it appears in.
      if (o.listenStep != stepIndex) {
        o.listenStep = stepIndex;
        o.listenMask = 0;
        for (ColliderRecord* r : o.colliders) o.listenMask |= ListenMask(*r);
      }
      return o.listenMask;
    };
    // Both owners' callbacks, all their colliders together: a stay goes out when either overrides one.
    const uint32_t pairMask = listenMask(*o0) | listenMask(*o1);
    if (!(pairMask & kCallContacts)) continue;
    const bool trigger = o0->kind == OwnerKind::Trigger || o1->kind == OwnerKind::Trigger;
    const size_t first = touches.size();
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet also reports points slightly apart. A trigger counts only real overlap, while solid
      // pairs keep such points.
      if (trigger && pt.getDistance() > 0) continue;
      Collider* c0 = o0->ColliderAt(pt.m_index0);
      Collider* c1 = o1->ColliderAt(pt.m_index1);
      ColliderRecord* r0 = c0->record_;
      ColliderRecord* r1 = c1->record_;
      // The pair mask covers whole owners, so for compounds the two colliders that actually touch
      // are checked on their own.
      if ((o0->compound || o1->compound) && !Listens(*r0) && !Listens(*r1)) continue;
      bool known = false;
      // Several points of a manifold often belong to the same two colliders; searching from
      // `first` finds the duplicates within this manifold.
      for (size_t k = first; k < touches.size(); ++k)
        if ((touches[k].a == r0 && touches[k].b == r1) || (touches[k].a == r1 && touches[k].b == r0)) known = true;
      if (known) continue;
      // The collider with the smaller id always becomes `a`, whichever way round Bullet has the
      // bodies. With ids 12 and 7 the two are swapped, and `aIsBody0` is false.
      const bool swap = c1->instanceId() < c0->instanceId();
      touches.push_back({swap ? r1 : r0, swap ? r0 : r1, m, !swap, trigger, pairMask});
    }
  }

  enum Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind = Enter;
    bool trigger = false;
    Ref<Collider> a, b;
    bool withData = false;
    Collision forA, forB;
  };
  std::vector<Event> events;
  auto ExitEvent = [](bool trigger, const Ref<Collider>& a, const Ref<Collider>& b) {
    Event e;
    e.kind = Exit;
    e.trigger = trigger;
    e.a = a;
    e.b = b;
    return e;
  };
  for (const Touch& t : touches) {
    const uint64_t key = PhysicsPairKey(t.a->collider, t.b->collider);
    auto [it, inserted] = pairs.try_emplace(key);
    ContactPair& pair = it->second;
    if (inserted) {
      pair.a = Ref<Collider>(t.a->collider);
      pair.b = Ref<Collider>(t.b->collider);
      pair.trigger = t.trigger;
    } else if (pair.lastStep == stepIndex) {
      // The same pair can turn up in more than one manifold; the first one has already reported it
      // for this step.
      continue;
    }
    pair.lastStep = stepIndex;
    // A stay nobody overrides is only kept track of; its callbacks and contact data would go unused.
    if (!inserted && !(t.listenMask & (t.trigger ? kCallTriggerStay : kCallCollisionStay))) continue;
    Event e;
    e.kind = inserted ? Enter : Stay;
    e.trigger = t.trigger;
    e.a = pair.a;
    e.b = pair.b;
    if (!t.trigger) {
      e.withData = true;
      const btPersistentManifold* m = t.manifold;
      const btRigidBody* body0 = btRigidBody::upcast(m->getBody0());
      const btRigidBody* body1 = btRigidBody::upcast(m->getBody1());
      Collider* ca = t.a->collider;
      Collider* cb = t.b->collider;
      auto fill = [&](Collision& c, Collider* other, ColliderRecord* otherRec) {
        c.collider_ = other;
        c.rigidbody_ = otherRec->attached ? otherRec->attached->rb : nullptr;
        c.gameObject_ = other->gameObject();
        c.transform_ = c.rigidbody_ ? c.rigidbody_->transform() : other->transform();
      };
      fill(e.forA, cb, t.b);
      fill(e.forB, ca, t.a);
      btVector3 impulse(0, 0, 0), relVel(0, 0, 0);
      int counted = 0;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        Collider* p0 = static_cast<Owner*>(m->getBody0()->getUserPointer())->ColliderAt(pt.m_index0);
        Collider* p1 = static_cast<Owner*>(m->getBody1()->getUserPointer())->ColliderAt(pt.m_index1);
        // A manifold between compounds mixes points of several collider pairs; only those of this
        // pair count.
        if (!((p0 == ca && p1 == cb) || (p0 == cb && p1 == ca))) continue;
        // Normal on body1 points towards body0.
        const btVector3 n0 = pt.m_normalWorldOnB;
        // The normal is turned to point towards `a`; side `b` gets the opposite.
        const btVector3 nA = t.aIsBody0 ? n0 : -n0;
        const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        e.forA.contacts_.push_back({FromBt(point), FromBt(nA), pt.getDistance(), ca, cb});
        e.forB.contacts_.push_back({FromBt(point), FromBt(-nA), pt.getDistance(), cb, ca});
        impulse += nA * pt.getAppliedImpulse();
        const btVector3 v0 = body0 ? body0->getVelocityInLocalPoint(point - body0->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        const btVector3 v1 = body1 ? body1->getVelocityInLocalPoint(point - body1->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        // Velocity of the other side as seen from `a`, averaged over the points below. If `a`
        // rests and `b` moves at (-3, 0, 0), then `a` receives (-3, 0, 0) and `b` receives (3, 0,
        // 0).
        relVel += t.aIsBody0 ? (v1 - v0) : (v0 - v1);
        ++counted;
      }
      if (counted > 0) relVel /= static_cast<float>(counted);
      e.forA.impulse_ = FromBt(impulse);
      e.forB.impulse_ = FromBt(-impulse);
      e.forA.relativeVelocity_ = FromBt(relVel);
      e.forB.relativeVelocity_ = FromBt(-relVel);
    }
    events.push_back(std::move(e));
  }
  for (auto it = pairs.begin(); it != pairs.end();) {
    // A pair not stamped in this step no longer touches, or nobody listens to it any more; either
    // way it ends with an exit.
    if (it->second.lastStep != stepIndex) {
      events.push_back(ExitEvent(it->second.trigger, it->second.a, it->second.b));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : pendingExits) events.push_back(ExitEvent(p.trigger, p.a, p.b));
  // Cleared before any callback runs: destroying a collider in a callback queues new exits here,
  // and those have to survive until the next step.
  pendingExits.clear();

  // Callbacks may destroy anything: everything is looked up again through handles.
  auto send = [&](Collider* self, Collider* other, const Event& e, const Collision& data) {
    if (!self) return;
    // Handles for all targets are collected before the first call, so a callback that adds or
    // destroys components cannot upset the loop.
    std::vector<Ref<Behaviour>> targets;
    GameObject* go = self->gameObject();
    for (Behaviour* mb : go->GetComponents<Behaviour>()) targets.emplace_back(mb);
    if (Rigidbody* rb = self->attachedRigidbody())
      if (rb->gameObject() != go)
        for (Behaviour* mb : rb->gameObject()->GetComponents<Behaviour>()) targets.emplace_back(mb);
    for (auto& t : targets) {
      Behaviour* mb = t.Get();
      if (!mb) continue;
      if (e.trigger) {
        if (e.kind == Enter) mb->OnTriggerEnter(other);
        else if (e.kind == Stay) mb->OnTriggerStay(other);
        else mb->OnTriggerExit(other);
      } else {
        if (e.kind == Enter) mb->OnCollisionEnter(data);
        else if (e.kind == Stay) mb->OnCollisionStay(data);
        else mb->OnCollisionExit(data);
      }
    }
  };
  for (Event& e : events) {
    Collider* ca = e.a.Get();
    Collider* cb = e.b.Get();
    // Only exits of solid contacts get here, as the other solid events already carry data. The
    // other side is filled in if it still exists; contacts, impulse and velocity stay empty.
    if (!e.withData && !e.trigger) {
      auto fill = [](Collision& c, Collider* other) {
        if (!other) return;
        c.collider_ = other;
        c.rigidbody_ = other->attachedRigidbody();
        c.gameObject_ = other->gameObject();
        c.transform_ = c.rigidbody_ ? c.rigidbody_->transform() : other->transform();
      };
      fill(e.forA, cb);
      fill(e.forB, ca);
    }
    send(ca, cb, e, e.forA);
    // Both handles are resolved again because the callbacks for the first side may have destroyed
    // either collider.
    send(e.b.Get(), e.a.Get(), e, e.forB);
  }
}

}  // namespace engine
