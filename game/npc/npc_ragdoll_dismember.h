#pragma once

#include "engine/core/core.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/services/not_built.h"

namespace game {

/// Body-part bookkeeping between an NPC and its dismemberment kit. Not built yet: every part counts as
/// whole, and the set-up steps only say they were called.
class NPCRagdollDismember : public engine::Behaviour {
 public:
  /// The NPC's ragdoll links (under its "Dismember" child).
  engine::Ref<CharacterRagdollPhysics> characterRagdollPhysics;

  void Init() {
    characterRagdollPhysics = engine::Ref<CharacterRagdollPhysics>(
        gameObject()->GetComponentInChildren<CharacterRagdollPhysics>(true));
    NotBuilt("NPCRagdollDismember::Init");
  }
  void DisableCollisions() { NotBuilt("NPCRagdollDismember::DisableCollisions"); }
  void SetLayers() { NotBuilt("NPCRagdollDismember::SetLayers"); }
  /// Both arms and the spine still on the body.
  bool HasHands() const { return true; }
};

}  // namespace game
