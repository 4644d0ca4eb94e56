#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "game/kit/collision_data.h"
#include "game/kit/object_health_controller.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Changes the health of what a contact source touches: once per contact (`SetHealth`) or every
/// physics step while held (`AddCollision` / `RemoveCollision`), scaled by the world time scale.
class CollisionHealthController : public engine::Behaviour {
 public:
  struct Entry {
    engine::Ref<engine::Collider> collider;
    engine::Ref<ObjectHealthController> controller;
  };

  float HealthDelta = 0;
  engine::Ref<ObjectHealthController> cachedController;
  engine::Ref<engine::Collider> cachedCollider;
  /// Held contacts with their health; entries whose collider or health is gone are skipped and dropped.
  std::vector<Entry> healthControllers;

  void SetHealth(CollisionData data);
  void AddCollision(CollisionData data);
  void RemoveCollision(CollisionData data);
  void FixedUpdate() override;

  static void Reflect(engine::TypeBuilder<CollisionHealthController>& t);

  /// The health on the collider's object or its nearest ancestor carrying one.
  static ObjectHealthController* HealthOf(const engine::Collider* collider);
};

}  // namespace game
