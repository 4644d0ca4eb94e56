#pragma once

#include <memory>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace engine {
class Animator;
}

namespace game {

class EquipmentPassport;

/// Pushes an NPC into its ragdoll and stands it up again. Not built yet.
class RagdollPushAndGetUp : public engine::Behaviour {
 public:
  void Init(std::shared_ptr<EquipmentPassport> pass, engine::Animator* animator) {
    (void)pass;
    (void)animator;
    NotBuilt("RagdollPushAndGetUp::Init");
  }
  /// Throws the body into its ragdoll away from `attackPoint`. Not built yet.
  void PushRagDoll(engine::Vector3 attackPoint) {
    (void)attackPoint;
    NotBuilt("RagdollPushAndGetUp::PushRagDoll");
  }
};

}  // namespace game
