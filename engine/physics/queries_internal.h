#pragma once

// Query helpers shared by the public queries and the character mover.

#include "engine/physics/bullet_backend.h"

namespace engine::detail {

/// Which colliders a query sees.
struct QueryFilter {
  int mask = kAllLayers;
  bool triggers = true;
  const Collider* exclude = nullptr;
  bool OwnerPasses(const Owner* o) const;
  bool ColliderPasses(const Collider* c) const;
};

/// Whether queries under this policy report triggers.
bool HitTriggers(TriggerPolicy q);
/// Collider behind a ray or sweep hit on a collision object.
Collider* ColliderOfHit(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info);

/// Collects convex sweep hits: the nearest, or the nearest per collider.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  bool all = false;
  /// Drops colliders the shape already overlaps at the start.
  bool skipStartOverlaps = true;
  /// Drops surfaces the sweep moves along or away from.
  bool onlyFacing = false;
  btVector3 direction{0, 0, 0};
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
    btVector3 point;
  };
  std::vector<Hit> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
};

/// Collects colliders a probe shape overlaps and the deepest push out.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  /// Accept colliders without records (pair tests of bare shapes).
  bool acceptAny = false;
  float maxDistance = 0;
  std::vector<Collider*> found;
  float deepest = 0;
  btVector3 pushOut{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                           const btCollisionObjectWrapper* w1, int partId1, int index1) override;
};

/// Colliders overlapping a shape at a pose.
std::vector<Collider*> OverlapShape(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                                    const QueryFilter& filter);

}  // namespace engine::detail
