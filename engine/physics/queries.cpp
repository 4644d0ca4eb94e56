/*
 * Answers spatial questions about the physics world: rays, swept and overlapping shapes, and tests
 * on one or two chosen colliders. World queries resolve the trigger policy into a filter, bring
 * the world up to date through QueryImpl, and run a Bullet test with a collector. The collector
 * filters twice: whole owners in needsCollision, then the single collider behind each reported
 * hit. Casts work in fractions of their length, turned into distances and sorted at the end. Tests
 * on chosen colliders take an explicit or current pose, build temporary Bullet objects, and sync
 * only if a shape is missing or dirty.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"
#include "engine/physics/queries_internal.h"

namespace engine {

using namespace detail;

namespace detail {

// Upper bound for cast lengths. PrepareCast cuts an infinite length down to this, so the end point
// handed to Bullet stays finite.
constexpr float kMaxQueryDistance = 1e5f;

// Resolved once per query into a plain bool, so the filter does not read the global setting again
// for each candidate.
bool HitTriggers(TriggerPolicy q) {
  return q == TriggerPolicy::Collide ||
         (q == TriggerPolicy::UseGlobal && PhysicsSettings::Current().queriesHitTriggers);
}

// Coarse test on a whole owner, which may hold several colliders. One shared layer bit is enough
// to pass, so ColliderPasses must still check the collider that was actually hit.
bool QueryFilter::OwnerPasses(const Owner* o) const {
  if (!o || o->colliders.empty() || !o->inWorld) return false;
  if ((o->layerBits & static_cast<uint32_t>(mask)) == 0) return false;
  if (o->kind == OwnerKind::Trigger && !triggers) return false;
  // Only this test looks at detectCollisions; ColliderPasses does not repeat it.
  if (o->body && !o->body->rb->detectCollisions()) return false;
  // An owner is dropped for the excluded collider only when that is its sole collider. With more,
  // the others must stay reachable, and ColliderPasses removes the excluded one.
  if (exclude && o->colliders.size() == 1 && o->colliders[0]->collider == exclude) return false;
  return true;
}

bool QueryFilter::ColliderPasses(const Collider* c) const {
  if (!c || c == exclude) return false;
  const ColliderRecord* r = c->backendRecord();
  if (!r) return false;
  // The & 31 keeps the shift within the 32 bits of the mask, since a larger shift is undefined.
  // Layer 8 with mask 256 gives 256 >> 8 = 1, which passes.
  if (!((static_cast<uint32_t>(mask) >> (r->layer & 31)) & 1u)) return false;
  if (r->trigger && !triggers) return false;
  return true;
}

// Bullet's triangle index is read as the child index when the owner is a compound. For other
// owners the same field can be a real triangle number, so slot 0 is used instead.
Collider* ColliderOfHit(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info) {
  const auto* o = static_cast<const Owner*>(obj->getUserPointer());
  if (!o) return nullptr;
  return o->ColliderAt(o->compound && info ? info->m_triangleIndex : 0);
}

namespace {

// A hit normal in world space, unit length when it has a direction.
btVector3 WorldNormal(bool inWorldSpace, const btVector3& local, const btCollisionObject* obj) {
  // Only the rotation is applied, because a direction has no position. A zero normal is left as it
  // is, which avoids dividing by zero.
  btVector3 n = inWorldSpace ? local : obj->getWorldTransform().getBasis() * local;
  if (n.length2() > 0) n.normalize();
  return n;
}

// Keeps a hit: the nearest per collider when collecting all, else only the nearest one.
// Returns true when it became the nearest one.
template <class Hit>
bool KeepHit(std::vector<Hit>& hits, const Hit& h, bool all, btScalar& closest) {
  // Collecting all leaves `closest` untouched, so farther colliders keep being reported. A mesh
  // can report several triangles, hence the search for an entry of the same collider.
  if (all) {
    for (Hit& e : hits)
      if (e.collider == h.collider) {
        if (h.fraction < e.fraction) e = h;
        return false;
      }
    hits.push_back(h);
    return false;
  }
  // Nearest mode: for fractions 0.6, 0.3, 0.5 the first is stored, 0.3 replaces it, and 0.5 is
  // dropped because it exceeds 0.3. An equal fraction replaces the stored hit.
  if (h.fraction > closest) return false;
  hits.assign(1, h);
  closest = h.fraction;
  return true;
}

// Gathers ray hits in two modes. Normally the collider is looked up from the hit object and
// filtered. With `single` set, each hit belongs to that collider and the filter is skipped,
// because the temporary object used there has no owner to look up.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  bool all = false;
  Collider* single = nullptr;
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  // Holds at most one entry unless `all` is set, then one per collider in the order Bullet found
  // them.
  std::vector<Hit> hits;

  // Replaces Bullet's own group and mask check, so layers and triggers are decided by the query
  // filter alone.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.OwnerPasses(static_cast<const Owner*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
  }
  // Bullet clips the rest of the ray to the returned fraction. Returning the unchanged value for a
  // rejected hit keeps it from hiding colliders behind it.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = single ? single : ColliderOfHit(r.m_collisionObject, r.m_localShapeInfo);
    if (!single && !filter.ColliderPasses(c)) return m_closestHitFraction;
    const auto* o = static_cast<const Owner*>(r.m_collisionObject->getUserPointer());
    btVector3 n = WorldNormal(normalInWorldSpace, r.m_hitNormalLocal, r.m_collisionObject);
    // In a compound this field is used as the child index, so no triangle is reported there.
    // Shapes other than meshes also get -1.
    const int tri = (!o || !o->compound) && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const bool mesh = c && c->shapeKind() == ColliderShape::Mesh;
    Hit h{c, r.m_hitFraction, n, mesh ? tri : -1};
    if (KeepHit(hits, h, all, m_closestHitFraction)) m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// Needs a unit `dir` and a non-null collider. Fraction 0.25 of length 20 gives distance 5 and a
// point 5 units along the ray. The transform is the rigidbody's when there is one, else the
// collider's own.
RaycastHit ToHit(Collider* c, Vector3 origin, Vector3 dir, float length, float fraction, const btVector3& normal, int tri) {
  RaycastHit h;
  h.distance = fraction * length;
  h.point = origin + dir * h.distance;
  h.normal = FromBt(normal);
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  h.transform = h.rigidbody ? h.rigidbody->transform() : c->transform();
  h.triangleIndex = tri;
  return h;
}

// Prepares a cast: unit direction and a finite length; false when there is nothing to cast.
bool PrepareCast(Vector3& dir, float& length) {
  // Written as !(length > 0) so that NaN is refused along with zero and negative lengths. Infinity
  // passes here and is capped below.
  if (!(length > 0) || !std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z)) return false;
  dir = dir.normalized();
  if (dir.sqrMagnitude() == 0) return false;
  length = std::min(length, kMaxQueryDistance);
  return true;
}

// Entry point for queries on the whole world. The sync runs each time; autoSyncTransforms only
// decides whether moved transforms are pushed too. With it off, a query can see colliders where
// they were at the last push.
PhysicsWorld::Impl& QueryImpl() {
  PhysicsWorld::Impl& impl = CurrentImpl();
  impl.self.Sync(impl.settings().autoSyncTransforms);
  return impl;
}

// Shared by the single and the all variants. Input is checked before the sync, so an invalid ray
// costs no world update.
std::vector<RaycastHit> RayQuery(Vector3 origin, Vector3 dir, float length, int mask, TriggerPolicy qti,
                                 bool all) {
  std::vector<RaycastHit> out;
  if (!PrepareCast(dir, length)) return out;
  PhysicsWorld::Impl& impl = QueryImpl();
  RayCollector cb;
  cb.filter = {mask, HitTriggers(qti), nullptr};
  cb.all = all;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  impl.world->rayTest(from, to, cb);
  for (auto& h : cb.hits) out.push_back(ToHit(h.collider, origin, dir, length, h.fraction, h.normal, h.triangle));
  // Bullet reports hits in no useful order, so callers that expect the nearest first depend on
  // this sort.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

}  // namespace

// Hits refused here return the old fraction, so they do not shorten the sweep and a farther
// collider can still be found.
btScalar SweepCollector::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  Collider* c = ColliderOfHit(r.m_hitCollisionObject, r.m_localShapeInfo);
  if (!filter.ColliderPasses(c)) return m_closestHitFraction;
  btVector3 n = WorldNormal(normalInWorldSpace, r.m_hitNormalLocal, r.m_hitCollisionObject);
  // Fraction 0 means the shape already touched the collider before moving.
  if (skipStartOverlaps && r.m_hitFraction <= 0) return m_closestHitFraction;
  // Keeps only surfaces that face the motion. Moving along +Z, a wall with normal -Z gives -1 and
  // is kept; a floor with normal +Y gives 0 and is skipped. `direction` must be set before the
  // sweep for this to work.
  if (onlyFacing && n.dot(direction) > -1e-3f) return m_closestHitFraction;
  KeepHit(hits, Hit{c, r.m_hitFraction, n, r.m_hitPointLocal}, all, m_closestHitFraction);
  return m_closestHitFraction;
}

bool SweepCollector::needsCollision(btBroadphaseProxy* proxy) const {
  return filter.OwnerPasses(static_cast<const Owner*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
}

// Called for each contact point, so one collider can arrive many times. Bullet may pass the query
// object as either side, so `self` decides which wrapper, index and normal sign belong to the
// other collider.
btScalar OverlapCollector::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                           const btCollisionObjectWrapper* w1, int, int index1) {
  if (cp.getDistance() > maxDistance) return 0;
  const bool firstIsSelf = w0->getCollisionObject() == self;
  const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
  const int index = firstIsSelf ? index1 : index0;
  Collider* c = nullptr;
  // The shape's own user pointer is tried first. It identifies the collider even on a temporary
  // object without an owner, as in ComputePenetration; the owner lookup is the fallback.
  if (auto* rec = static_cast<const ColliderRecord*>(other->getCollisionShape()->getUserPointer())) c = rec->collider;
  else if (auto* o = static_cast<const Owner*>(other->getCollisionObject()->getUserPointer())) c = o->ColliderAt(o->compound ? index : 0);
  // `acceptAny` skips the filter, but a contact without a known collider is still dropped.
  if (!c || (!acceptAny && !filter.ColliderPasses(c))) return 0;
  if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
  // Deepest point, as a push that moves the query shape out.
  const float depth = -cp.getDistance();
  // Distance is negative when shapes overlap: -0.2 gives depth 0.2. Bullet's normal points from
  // the second object to the first, so it is flipped when the query shape is the second.
  if (depth > deepest) {
    deepest = depth;
    pushOut = firstIsSelf ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
  }
  return 0;
}

bool OverlapCollector::needsCollision(btBroadphaseProxy* proxy) const {
  return filter.OwnerPasses(static_cast<const Owner*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
}

// The probe lives on the stack and is never added to the world, so the shape must outlive only
// this call. Colliders come back once each, in no particular order.
std::vector<Collider*> OverlapShape(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                                    const QueryFilter& filter) {
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollector cb;
  cb.filter = filter;
  cb.self = &probe;
  impl.world->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace detail

// Rays -----------------------------------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, TriggerPolicy qti) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, qti);
}

// `hit` is written only on success; after a miss it keeps its old contents.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      TriggerPolicy qti) {
  auto hits = RayQuery(origin, direction, maxDistance, layerMask, qti, false);
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, TriggerPolicy qti) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, qti);
}

// Returns one hit per collider, nearest first, even when the ray crosses several triangles of the
// same mesh.
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            TriggerPolicy qti) {
  return RayQuery(origin, direction, maxDistance, layerMask, qti, true);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, TriggerPolicy qti) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, qti);
}

// Tests this collider alone, so layers, trigger policy and other colliders in the way play no
// part.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  Vector3 dir = ray.direction;
  float length = maxDistance;
  if (!record_ || !PrepareCast(dir, length)) return false;
  // Builds a missing or outdated shape without pushing moved transforms. The record is checked
  // again afterwards because the sync may still leave no shape.
  if (!record_->shape || record_->shapeDirty) CurrentImpl().self.Sync(false);
  if (!record_ || !record_->shape) return false;
  btCollisionObject probe;
  probe.setCollisionShape(record_->shape.get());
  const btTransform pose = ShapeWorldPose(*record_);
  probe.setWorldTransform(pose);
  RayCollector cb;
  cb.single = const_cast<Collider*>(this);
  const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
  // Bullet takes the ray as two transforms; only their origins matter here, so the rotation is
  // identity.
  btTransform tf(btQuaternion::getIdentity(), from), tt(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(tf, tt, &probe, record_->shape.get(), pose, cb);
  if (cb.hits.empty()) return false;
  const auto& h = cb.hits[0];
  hit = ToHit(cb.single, ray.origin, dir, length, h.fraction, h.normal, h.triangle);
  return true;
}

// Shape casts ------------------------------------------------------------------------------------------

namespace {

// Expects `dir` and `length` already treated by PrepareCast. The shape is moved without turning:
// the end pose differs from the start only in its origin.
std::vector<RaycastHit> Sweep(btConvexShape& shape, const btTransform& start, Vector3 dir, float length, int mask,
                              TriggerPolicy qti, bool all) {
  std::vector<RaycastHit> out;
  PhysicsWorld::Impl& impl = QueryImpl();
  SweepCollector cb;
  cb.filter = {mask, HitTriggers(qti), nullptr};
  cb.all = all;
  // When only the nearest hit is wanted, a collider touched at the start would win with fraction 0
  // and hide the rest, so it is skipped. The all variant may return such colliders with distance
  // 0.
  cb.skipStartOverlaps = !all;
  cb.direction = ToBt(dir);
  btTransform end = start;
  end.setOrigin(start.getOrigin() + ToBt(dir * length));
  impl.world->convexSweepTest(&shape, start, end, cb, 0);
  for (auto& h : cb.hits) {
    RaycastHit r;
    r.distance = h.fraction * length;
    // The contact point comes from Bullet, not from origin plus distance as in ToHit: that sum
    // would give the centre of the moved shape, not the place it touched.
    r.point = FromBt(h.point);
    r.normal = FromBt(h.normal);
    r.collider = h.collider;
    r.rigidbody = h.collider->attachedRigidbody();
    r.transform = r.rigidbody ? r.rigidbody->transform() : h.collider->transform();
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

// Radius zero, negative or NaN gives no hits.
std::vector<RaycastHit> SphereSweep(Vector3 origin, float radius, Vector3 dir, float length, int mask,
                                    TriggerPolicy qti, bool all) {
  if (!PrepareCast(dir, length) || !(radius > 0)) return {};
  btSphereShape sphere(radius);
  return Sweep(sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), dir, length, mask, qti, all);
}

// The two points are the centres of the end spheres. Bullet's capsule height leaves out the caps,
// so points 2 apart with radius 0.5 give height 2 and a total length of 3.
std::vector<RaycastHit> CapsuleSweep(Vector3 p1, Vector3 p2, float radius, Vector3 dir, float length, int mask,
                                     TriggerPolicy qti, bool all) {
  if (!PrepareCast(dir, length) || !(radius > 0)) return {};
  const Vector3 axis = p2 - p1;
  const float h = axis.magnitude();
  // Points this close give no usable axis to rotate to, so the capsule is treated as a sphere.
  if (h < 1e-5f) return SphereSweep(p1, radius, dir, length, mask, qti, all);
  btCapsuleShape capsule(radius, h);
  // Bullet's default capsule stands along Y and is centred on its origin, hence the turn from up
  // to the axis and the midpoint as position.
  const Quaternion q = Quaternion::FromToRotation(Vector3::up, axis);
  return Sweep(capsule, ToBt((p1 + p2) * 0.5f, q), dir, length, mask, qti, all);
}

}  // namespace

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, TriggerPolicy qti) {
  auto hits = SphereSweep(origin, radius, direction, maxDistance, layerMask, qti, false);
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         TriggerPolicy qti) {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, qti);
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, TriggerPolicy qti) {
  return SphereSweep(origin, radius, direction, maxDistance, layerMask, qti, true);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, TriggerPolicy qti) {
  auto hits = CapsuleSweep(point1, point2, radius, direction, maxDistance, layerMask, qti, false);
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}

std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask, TriggerPolicy qti) {
  return CapsuleSweep(point1, point2, radius, direction, maxDistance, layerMask, qti, true);
}

// Overlaps -------------------------------------------------------------------------------------------

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, TriggerPolicy qti) {
  // Zero is accepted and raised to a tiny radius, which acts as a point test. Negative and NaN
  // radii find nothing.
  if (!(radius >= 0)) return {};
  btSphereShape sphere(std::max(radius, 1e-5f));
  return OverlapShape(QueryImpl(), sphere, btTransform(btQuaternion::getIdentity(), ToBt(position)),
                      {layerMask, HitTriggers(qti), nullptr});
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           TriggerPolicy qti) {
  // Negative extents count by their size, and flat boxes get a minimal thickness.
  const Vector3 h = Vector3::Max(Vector3(std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)),
                                 Vector3(1e-5f, 1e-5f, 1e-5f));
  btBoxShape box(ToBt(h));
  // Keeps the collision margin below the thinnest side. With a smallest half extent of 0.1 the
  // margin is 0.02; from 0.2 upwards it stays 0.04.
  box.setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
  return OverlapShape(QueryImpl(), box, ToBt(center, orientation), {layerMask, HitTriggers(qti), nullptr});
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, TriggerPolicy qti) {
  return !OverlapSphere(position, radius, layerMask, qti).empty();
}

// Pairs of shapes ------------------------------------------------------------------------------------

namespace {

// Gives a record with a built shape, or null. The record is fetched again after the sync instead
// of reusing the earlier pointer.
const ColliderRecord* ReadyRecord(const Collider* c) {
  if (!c || !c->backendRecord()) return nullptr;
  if (!c->backendRecord()->shape || c->backendRecord()->shapeDirty) CurrentImpl().self.Sync(false);
  const ColliderRecord* rec = c->backendRecord();
  return rec && rec->shape ? rec : nullptr;
}

}  // namespace

// Uses the given poses, not the colliders' current ones, so a move can be tried out beforehand.
// Moving `a` by `distance` along `direction` resolves the deepest contact. Both outputs are zero
// when it returns false.
bool Physics::ComputePenetration(const Collider* a, Vector3 posA, Quaternion rotA, const Collider* b, Vector3 posB,
                                 Quaternion rotB, Vector3& direction, float& distance) {
  direction = Vector3::zero;
  distance = 0;
  const ColliderRecord* ra = ReadyRecord(a);
  const ColliderRecord* rb = ReadyRecord(b);
  if (!ra || !rb) return false;
  PhysicsWorld::Impl& impl = CurrentImpl();
  btCollisionObject oa, ob;
  oa.setCollisionShape(ra->shape.get());
  // The shape may sit offset inside its transform, so that local pose is applied after the given
  // one.
  oa.setWorldTransform(ToBt(posA, rotA) * ra->shapeInTransform);
  ob.setCollisionShape(rb->shape.get());
  ob.setWorldTransform(ToBt(posB, rotB) * rb->shapeInTransform);
  OverlapCollector cb;
  cb.filter = {kAllLayers, true, nullptr};
  cb.self = &oa;
  cb.acceptAny = true;
  impl.world->contactPairTest(&oa, &ob, cb);
  // Shapes that merely touch, with depth 0, do not count as penetrating.
  if (!(cb.deepest > 0)) return false;
  direction = FromBt(cb.pushOut).normalized();
  distance = cb.deepest;
  return true;
}

// Solved in the shape's local space and moved back at the end. A point inside the shape is its own
// answer, as `q` starts at the point itself. Without a usable shape, or with one not handled here,
// the input point is returned.
Vector3 Physics::ClosestPoint(Vector3 point, const Collider* collider, Vector3 position, Quaternion rotation) {
  const ColliderRecord* rec = ReadyRecord(collider);
  if (!rec) return point;
  const btTransform pose = ToBt(position, rotation) * rec->shapeInTransform;
  const btVector3 local = pose.invXform(ToBt(point));
  const btCollisionShape* shape = rec->shape.get();
  btVector3 q = local;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // The margin is included so that the full outer box is used. With half extents of 1, local
      // (3, 0.5, 0) becomes (1, 0.5, 0).
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      q.setValue(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()), std::clamp(local.z(), -h.z(), h.z()));
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape*>(shape)->getRadius();
      if (local.length2() > r * r) q = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      const int up = cap->getUpAxis();
      btVector3 seg(0, 0, 0);
      // Nearest point on the capsule's inner segment; the rest is the sphere case around it. With
      // half height 1, radius 0.5 and Y up, local (2, 3, 0) clamps to (0, 1, 0) and ends near
      // (0.35, 1.35, 0).
      seg[up] = std::clamp(local[up], -cap->getHalfHeight(), cap->getHalfHeight());
      const btVector3 d = local - seg;
      if (d.length2() > cap->getRadius() * cap->getRadius()) q = seg + d.normalized() * cap->getRadius();
      break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      // A hull has no direct formula, so the point becomes a sphere of radius 0 and GJK measures
      // the distance between the two.
      btSphereShape dot(0);
      btVoronoiSimplexSolver simplex;
      btGjkEpaPenetrationDepthSolver epa;
      btGjkPairDetector gjk(&dot, static_cast<const btConvexShape*>(shape), &simplex, &epa);
      btGjkPairDetector::ClosestPointInput in;
      in.m_transformA = btTransform(btQuaternion::getIdentity(), local);
      // The hull sits at identity, so the "world" point in the result is really in the shape's
      // local space, like `q` in the other cases.
      in.m_transformB.setIdentity();
      btPointCollector result;
      gjk.getClosestPoints(in, result, nullptr);
      if (result.m_hasResult && result.m_distance > 0) q = result.m_pointInWorld;
      break;
    }
    default:
      Log::Warning("ClosestPoint needs a convex collider ({})", collider->name());
      return point;
  }
  return FromBt(pose * q);
}

}  // namespace engine
