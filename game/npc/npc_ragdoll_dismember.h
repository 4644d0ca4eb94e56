#pragma once

#include <vector>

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
  /// Marks the part of `bone` lost; nothing for no bone. Not built yet: nothing is tracked.
  virtual void ApplyDamage(engine::Transform* bone) {
    if (bone) NotBuilt("NPCRagdollDismember::ApplyDamage(" + bone->gameObject()->name() + ")");
  }
  /// Cuts off the part of `bone`, a random whole part for none. Not built yet.
  virtual void ApplyHit(engine::Transform* bone) {
    NotBuilt(bone ? "NPCRagdollDismember::ApplyHit(" + bone->gameObject()->name() + ")"
                  : std::string("NPCRagdollDismember::ApplyHit(random)"));
  }
  /// The spine, a whole leg and a whole arm remain: able to stand, and to live. Not built yet: every
  /// part whole.
  virtual bool CanGetUp() const { return true; }
  /// The objects of the body's cut-off fragments, for removal with the body. Not built yet: none.
  virtual std::vector<engine::GameObject*> FragmentObjects() {
    NotBuilt("NPCRagdollDismember::FragmentObjects");
    return {};
  }
};

}  // namespace game
