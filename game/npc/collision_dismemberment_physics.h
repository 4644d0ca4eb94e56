#pragma once

#include "engine/core/core.h"
#include "engine/math/vector.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class CharacterRagdollPhysics;
struct CollisionData;
class JointDismemberPhysics;
class NPCController;

/// Routes a collider a projectile hit by its physics layer: a dummy or parts-body bone to the NPC's
/// ragdoll and dismemberment, an item to its hit. One shared instance; the fields are per-hit scratch.
class CollisionDismembermentPhysics : public engine::Behaviour {
 public:
  engine::Ref<JointDismemberPhysics> joint;
  engine::Ref<CharacterRagdollPhysics> _characterRagdollPhysics;
  engine::Ref<NPCController> npc;

  /// Routes one hit collider; a lookup that fails logs "Exception Dismember" and ends the call.
  virtual void DismemberCollider(engine::Collider* collider);
  /// The same for a contact record's other collider (for contact events bound in content).
  void Dismember(CollisionData data);
  /// The NPC part of a routed hit: detach the bone, break its joint, hurt the NPC.
  void ApplyHit(engine::Vector3 position, engine::Collider* _collider);

  static void Reflect(engine::TypeBuilder<CollisionDismembermentPhysics>& t);
};

}  // namespace game
