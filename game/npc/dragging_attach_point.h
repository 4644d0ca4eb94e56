#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
class Joint;
class ProceduralRagdoll;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class CharacterRagdollPhysics;
class RagdollPushAndGetUp;

/// Holds a dragged NPC's bone through the joint on its own object and puts the NPC into its ragdoll.
class DraggingAttachPoint : public engine::Behaviour {
 public:
  /// The NPC's ragdoll kit; set by the caller before StartDragging.
  engine::Ref<engine::ProceduralRagdoll> ragdoll;
  /// Bone to hold, when the caller knows it.
  engine::Ref<engine::Rigidbody> ConnectedBone;
  /// Name of the dummy bone to hold when ConnectedBone is not set.
  std::string ConnectedBoneStr;
  engine::Ref<engine::Joint> joint;
  /// The body the joint holds right after StartDragging.
  engine::Ref<engine::Transform> tr;
  engine::Ref<RagdollPushAndGetUp> _ragdollPushAndGetUp;
  /// Result of the last bone search by name.
  engine::Ref<engine::Transform> tmpBone;
  engine::Ref<CharacterRagdollPhysics> characterRagdollPhysics;

  /// Moves here to `dragPoint`, connects the joint to the bone and throws the NPC into its ragdoll.
  void StartDragging(engine::Vector3 dragPoint);
  /// Releases the bone and lets the NPC stand again.
  void StopDragging();
  /// Depth-first search of `parent`'s descendants; the last one named `name` is left in tmpBone.
  void RecursiveGetChildByName(engine::Transform* parent, const std::string& name);

  static void Reflect(engine::TypeBuilder<DraggingAttachPoint>& t);

 private:
  /// One frame later, moves the joint from an animated bone to its dummy twin.
  engine::Routine ReconnectToDummy();
};

}  // namespace game
