#pragma once

#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "game/kit/collision_data.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A contact event carrying the contact's record.
using CollisionEvent = engine::ContentEventOf<CollisionData>;

/// Base of the contact sources: the held contacts by collider and the enter and exit events.
class ObjectCollisionPhysics : public engine::Behaviour {
 public:
  /// One held contact. The collider is a checked handle: a destroyed one reads as none.
  struct Entry {
    engine::Ref<engine::Collider> collider;
    CollisionData data;
  };

  CollisionEvent OnCollisionEnterEvent;
  CollisionEvent OnCollisionExitEvent;
  /// Current contacts in the order they began.
  std::vector<Entry> Collisions;

  bool IsColliding() const { return !Collisions.empty(); }
  /// The held record of `collider`, or null.
  CollisionData* Find(const engine::Collider* collider);

  static void Reflect(engine::TypeBuilder<ObjectCollisionPhysics>& t);

 protected:
  /// A new zero record under `collider`; null when it already has one.
  CollisionData* Add(engine::Collider* collider);
  /// Raises the exit event with the held record, then forgets it; false when there is none.
  bool Exit(const engine::Collider* collider);
  /// Exits the entry at `index` (its collider may be gone).
  void ExitAt(size_t index);
};

/// Solid contacts: a record per touching collider, refreshed every physics step.
class ObjectColliderPhysics : public ObjectCollisionPhysics {
 public:
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionStay(const engine::Collision& c) override;
  void OnCollisionExit(const engine::Collision& c) override;
  /// A contact whose collider is gone without an exit ends here.
  void FixedUpdate() override;

  static void Reflect(engine::TypeBuilder<ObjectColliderPhysics>& t);

 private:
  void Fill(CollisionData& d, const engine::Collision& c) const;
};

/// Trigger contacts: a record per overlapping collider; the point comes from a ray along the
/// forward axis when `RaycastDistance` is above 0, else the collider's closest point.
class ObjectTriggerPhysics : public ObjectCollisionPhysics {
 public:
  float RaycastDistance = 0;
  /// Colliders found gone or disabled during the last step.
  std::vector<engine::Ref<engine::Collider>> UnusedColliders;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void FixedUpdate() override;

  static void Reflect(engine::TypeBuilder<ObjectTriggerPhysics>& t);

 private:
  void Fill(CollisionData& d, engine::Collider* other) const;
};

}  // namespace game
