/*
 * Puts a caching layer between a Bullet dispatcher and its collision algorithms. For each shape
 * type pair the constructor registers a factory that lets the configuration's own factory build
 * the algorithm, then wraps it if a trigger is involved. The wrapper skips the narrow phase while
 * the two objects keep their relative pose. The dispatcher holds raw pointers to these factories,
 * and they point into the configuration, so both must live as long as the dispatcher creates
 * pairs.
 */
#include "engine/physics/trigger_pairs.h"

#include <cmath>
#include <new>

namespace engine::detail {

namespace {

bool IsTrigger(const btCollisionObjectWrapper* w) {
  return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The object itself, not a child shape of its compound.
bool IsWhole(const btCollisionObjectWrapper* w) {
  // For a compound's child, Bullet passes the child's shape with the parent's collision object, so
  // the two pointers differ.
  return w->getCollisionShape() == w->getCollisionObject()->getCollisionShape();
}

// Compares entry by entry rather than by distance or angle, so a shift of 0.00009 on all three
// axes still counts as near.
bool Near(const btTransform& a, const btTransform& b) {
  const btScalar tol = TriggerPairs::kTolerance;
  const btVector3 d = a.getOrigin() - b.getOrigin();
  if (std::abs(d.x()) > tol || std::abs(d.y()) > tol || std::abs(d.z()) > tol) return false;
  for (int r = 0; r < 3; ++r) {
    const btVector3 e = a.getBasis()[r] - b.getBasis()[r];
    if (std::abs(e.x()) > tol || std::abs(e.y()) > tol || std::abs(e.z()) > tol) return false;
  }
  return true;
}

// Runs the pair's own algorithm only when the relative pose changed since it last ran; in between the
// manifold keeps the points of that run.
class CachedTriggerAlgorithm final : public btCollisionAlgorithm {
 public:
  CachedTriggerAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner)
      : btCollisionAlgorithm(ci), inner_(inner) {}
  ~CachedTriggerAlgorithm() override {
    // The inner algorithm sits in memory from the dispatcher, so it is destroyed by hand and
    // handed back there instead of deleted.
    inner_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(inner_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    const btTransform relative = a->getWorldTransform().inverseTimes(b->getWorldTransform());
    // The comparison is with the last tested pose, not the last step's, so slow drift adds up: at
    // 0.00004 a step, the third step passes 0.0001 and tests again.
    if (tested_ && Near(relative, testedAt_)) return;
    inner_->processCollision(a, b, info, out);
    tested_ = true;
    testedAt_ = relative;
  }
  btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                 btManifoldResult* out) override {
    return inner_->calculateTimeOfImpact(a, b, info, out);
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override { inner_->getAllContactManifolds(manifolds); }

 private:
  btCollisionAlgorithm* inner_;
  bool tested_ = false;
  btTransform testedAt_;
};

// Makes the usual algorithm for the shape pair and wraps it when the pair is a trigger's.
struct CachingCreateFunc final : btCollisionAlgorithmCreateFunc {
  explicit CachingCreateFunc(btCollisionAlgorithmCreateFunc* inner_) : inner(inner_) {}
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    btCollisionAlgorithm* algorithm = inner->CreateCollisionAlgorithm(ci, a, b);
    if (!algorithm || !IsWhole(a) || !IsWhole(b) || !(IsTrigger(a) || IsTrigger(b))) return algorithm;
    // Bullet frees algorithms through the dispatcher, so the wrapper has to be allocated there
    // too.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CachedTriggerAlgorithm));
    return new (mem) CachedTriggerAlgorithm(ci, algorithm);
  }
  btCollisionAlgorithmCreateFunc* inner;
};

}  // namespace

TriggerPairs::TriggerPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  for (int i = 0; i < MAX_BROADPHASE_COLLISION_TYPES; ++i)
    for (int j = 0; j < MAX_BROADPHASE_COLLISION_TYPES; ++j) {
      btCollisionAlgorithmCreateFunc* inner = config.getCollisionAlgorithmCreateFunc(i, j);
      if (!inner) continue;
      // Each factory has its own heap allocation, so the registered pointers survive growth of the
      // vector.
      funcs_.push_back(std::make_unique<CachingCreateFunc>(inner));
      dispatcher.registerCollisionCreateFunc(i, j, funcs_.back().get());
    }
}

TriggerPairs::~TriggerPairs() = default;

}  // namespace engine::detail
