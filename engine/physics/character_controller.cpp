/*
 * Moves a character capsule through the physics world by sweeping it instead of applying forces.
 * Move syncs the world, pushes the capsule out of overlaps, then tries the motion as up, across
 * and down, raised by the step height when a step may be climbed. If the raised try touches
 * something above or lands badly, it is repeated unraised. The flags left by one move decide
 * whether the next may step while rising, and when SimpleMove restarts its fall speed.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"
#include "engine/physics/queries_internal.h"

namespace engine {

using namespace detail;

namespace {

constexpr float kDeg2Rad = 3.14159265f / 180.0f;

// Serves one Move call and borrows the capsule from its stack. Sweeps use the identity rotation,
// so the capsule stays upright however the transform is turned.
struct Mover {
  PhysicsWorld::Impl& impl;
  btConvexShape& shape;
  QueryFilter filter;
  float skin;
  // Compared with a normal's y: a 45 degree limit gives about 0.707, and flatter ground has a
  // larger y.
  float cosLimit;

  struct Hit {
    bool hit = false;
    float distance = 0;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
  };

  // Sweeps from p along delta; only surfaces the move runs into count.
  Hit Sweep(const btVector3& p, const btVector3& delta) const {
    Hit h;
    const float len = delta.length();
    if (len < 1e-6f) return h;
    SweepCollector cb;
    cb.filter = filter;
    cb.skipStartOverlaps = false;
    cb.onlyFacing = true;
    cb.direction = delta / len;
    const btTransform from(btQuaternion::getIdentity(), p), to(btQuaternion::getIdentity(), p + delta);
    impl.world->convexSweepTest(&shape, from, to, cb, 0);
    if (cb.hits.empty()) return h;
    h.hit = true;
    h.distance = cb.hits[0].fraction * len;
    h.normal = cb.hits[0].normal;
    h.point = cb.hits[0].point;
    return h;
  }

  // Moves along delta up to the first surface, keeping the skin gap.
  Hit MoveUntilHit(btVector3& p, const btVector3& delta) const {
    const float len = delta.length();
    if (len < 1e-6f) return {};
    const btVector3 dir = delta / len;
    // Looks one skin beyond the move, so a surface just past its end still gets its gap. With len
    // 0.5, skin 0.08 and a hit at 0.55, the capsule advances 0.47.
    Hit h = Sweep(p, dir * (len + skin));
    if (h.hit && h.distance <= len + skin) {
      p += dir * std::max(0.0f, std::min(len, h.distance - skin));
      return h;
    }
    p += delta;
    return {};
  }

  // Slides along what it runs into; steep surfaces block like walls.
  void Slide(btVector3& p, btVector3 remaining, uint32_t& flags) const {
    for (int i = 0; i < 4 && remaining.length2() > 1e-10f; ++i) {
      const float len = remaining.length();
      const btVector3 dir = remaining / len;
      Hit h = MoveUntilHit(p, remaining);
      if (!h.hit) return;
      const float moved = std::max(0.0f, std::min(len, h.distance - skin));
      btVector3 left = dir * (len - moved);
      btVector3 n = h.normal;
      if (n.y() < -0.2f) {
        flags |= kCollisionAbove;
      } else if (n.y() >= cosLimit) {
        flags |= kCollisionBelow;
      } else {
        flags |= kCollisionSides;
        // Flattening the normal makes a steep slope act as an upright wall, so the slide can't
        // climb it.
        n.setY(0);
        if (n.length2() < 1e-8f) return;
        n.normalize();
      }
      // Drops the part that points into the surface: (1, 0, 0) against normal (-0.6, 0, 0.8)
      // leaves (0.64, 0, 0.48).
      left -= n * left.dot(n);
      if (dir.y() == 0) left.setY(std::max(0.0f, left.y()));
      remaining = left;
    }
  }

  // Pushes the capsule out of anything it overlaps.
  void Recover(btVector3& p) const {
    // Leaving one object can push into another, so the overlap is measured afresh, up to four
    // times.
    for (int i = 0; i < 4; ++i) {
      btCollisionObject probe;
      probe.setCollisionShape(&shape);
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
      OverlapCollector cb;
      cb.filter = filter;
      cb.self = &probe;
      impl.world->contactTest(&probe, cb);
      if (!(cb.deepest > 1e-4f)) return;
      p += cb.pushOut.normalized() * (cb.deepest + 1e-3f);
    }
  }

  // Normal of the ground straight below p, if any within reach.
  bool GroundNormal(const btVector3& p, float reach, btVector3& normal) const {
    btCollisionWorld::ClosestRayResultCallback cb(p, p - btVector3(0, reach, 0));
    struct Filtered : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
      const QueryFilter* f = nullptr;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return f->OwnerPasses(static_cast<const Owner*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) override {
        // Returning the current fraction keeps the ray's reach, so a rejected collider doesn't
        // hide what lies behind it.
        if (!f->ColliderPasses(ColliderOfHit(r.m_collisionObject, r.m_localShapeInfo))) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, world);
      }
    } ray(p, p - btVector3(0, reach, 0));
    ray.f = &filter;
    impl.world->rayTest(p, p - btVector3(0, reach, 0), ray);
    if (!ray.hasHit()) return false;
    normal = ray.m_hitNormalWorld.normalized();
    return true;
  }
};

}  // namespace

uint32_t CharacterController::Move(Vector3 motion) {
  flags_ = kCollisionNone;
  const float dt = Time::deltaTime();
  Transform* t = transform();
  const Vector3 startPos = t->position();
  if (!record_ || !std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
    // An unregistered controller still moves, but without collision; a non-finite motion leaves
    // the position alone.
    if (!record_ && std::isfinite(motion.sqrMagnitude())) t->SetPosition(startPos + motion);
    velocity_ = dt > 0 ? (t->position() - startPos) / dt : Vector3::zero;
    return flags_;
  }
  PhysicsWorld::Impl& impl = CurrentImpl();
  impl.self.Sync(false);
  if (!record_) return flags_;

  const Vector3 scale = t->lossyScale();
  const float r = std::max(1e-3f, radius_ * std::max(std::abs(scale.x), std::abs(scale.z)));
  const float h = std::max(2 * r, height_ * std::abs(scale.y));
  // Bullet's capsule height excludes the caps: radius 0.5 and height 2 at unit scale give a
  // cylinder of length 1.
  btCapsuleShape capsule(r, std::max(1e-3f, h - 2 * r));
  const Vector3 centerOffset = Vector3::Scale(center_, scale);

  Mover m{impl, capsule, {}, std::max(1e-3f, skinWidth_), std::cos(slopeLimit_ * kDeg2Rad)};
  m.filter.mask = static_cast<int>(impl.settings().layerCollisionMasks[gameObject()->layer() & 31]);
  m.filter.triggers = false;
  m.filter.exclude = this;

  btVector3 p = ToBt(startPos + centerOffset);
  // flags_ is already cleared here, so the previous move's result has to come from lastFlags_.
  const bool wasGrounded = (lastFlags_ & kCollisionBelow) != 0;
  m.Recover(p);
  const btVector3 start = p;
  const btVector3 horizontal(motion.x, 0, motion.z);
  const float up = std::max(0.0f, motion.y), down = std::max(0.0f, -motion.y);
  const bool moving = horizontal.length2() > 1e-12f;

  // Runs the whole move from start with fresh flags, so a second try carries nothing over from the
  // first.
  auto attempt = [&](float lift, uint32_t& flags, bool& landedSteep) {
    btVector3 q = start;
    flags = kCollisionNone;
    landedSteep = false;
    if (lift + up > 0) {
      Mover::Hit hit = m.MoveUntilHit(q, btVector3(0, lift + up, 0));
      if (hit.hit) flags |= kCollisionAbove;
    }
    // The lift actually gained. If a ceiling cuts a lift of 0.3 to 0.1 with no upward motion, only
    // 0.1 is taken back on the way down.
    const float raised = q.y() - start.y() - up;
    m.Slide(q, horizontal, flags);
    // Down by what was lifted plus the fall; probe a little further to notice the ground.
    const float drop = std::max(0.0f, raised) + down;
    // A capsule at rest hovers about one skin above the ground, so the probe must reach past the
    // drop to find it.
    const float probe = drop + 2 * m.skin;
    Mover::Hit hit = m.Sweep(q, btVector3(0, -probe, 0));
    if (hit.hit) {
      q.setY(q.y() - std::max(0.0f, std::min(drop, hit.distance - m.skin)));
      if (hit.normal.y() > 0) flags |= kCollisionBelow;
      if (lift > 0 && q.y() > start.y() + 1e-3f) {
        // A step counts only if its edge is within reach of the feet and the ground under it is walkable.
        const float feet = start.y() - h * 0.5f;
        btVector3 n = hit.normal;
        // The sweep can meet a step's edge with a slanted normal, while the ray reads the surface
        // below the centre. If the ray finds nothing, n keeps the sweep's normal.
        m.GroundNormal(q, h * 0.5f + lift + 2 * m.skin, n);
        landedSteep = n.y() < m.cosLimit || hit.point.y() - feet > lift + m.skin;
      }
    } else {
      q.setY(q.y() - drop);
    }
    return q;
  };

  uint32_t flags = 0;
  bool steep = false;
  // A rising character steps only if the last move ended on the ground, so a jump isn't lifted
  // further in mid-air.
  const bool tryStep = moving && stepOffset_ > 0 && (wasGrounded || motion.y <= 0);
  btVector3 end = attempt(tryStep ? stepOffset_ : 0.0f, flags, steep);
  if (tryStep && (steep || (flags & kCollisionAbove) != 0)) end = attempt(0.0f, flags, steep);
  // start already includes the push out of overlaps, so that correction is kept even when a tiny
  // move is dropped.
  if ((end - start).length() < minMoveDistance_ && !(flags & kCollisionBelow)) end = start;

  flags_ = flags;
  lastFlags_ = flags;
  t->SetPosition(FromBt(end) - centerOffset);
  velocity_ = dt > 0 ? (t->position() - startPos) / dt : Vector3::zero;
  return flags_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  const float dt = Time::deltaTime();
  if (isGrounded()) fallSpeed_ = 0;
  // Speed builds up only while airborne: with dt 0.02 and gravity -9.81 the first frame gives
  // -0.1962, the second -0.3924.
  fallSpeed_ += Physics::gravity().y * dt;
  Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  if (isGrounded()) fallSpeed_ = 0;
  return isGrounded();
}

}  // namespace engine
