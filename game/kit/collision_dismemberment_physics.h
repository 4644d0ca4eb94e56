#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace engine {
class Collider;
}

namespace game {

/// Routes projectile contacts into dismemberment and hits. Not built yet.
class CollisionDismembermentPhysics : public engine::Behaviour {
 public:
  /// A projectile hit this collider.
  void DismemberCollider(engine::Collider* collider) {
    (void)collider;
    NotBuilt("CollisionDismembermentPhysics::DismemberCollider");
  }
};

}  // namespace game
