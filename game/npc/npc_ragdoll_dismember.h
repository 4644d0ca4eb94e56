#pragma once

#include <string>
#include <vector>

#include "engine/anim/humanoid_bone.h"
#include "engine/core/core.h"
#include "game/kit/body_fragment.h"
#include "game/kit/character_ragdoll_physics.h"

namespace engine {
class Animator;
class Collider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class JointDismemberPhysics;
class NPCController;
class RagdollDismembermentVisual;

/// Body-part bookkeeping between an NPC and its dismemberment kit: which of ten parts are whole, cuts of
/// a given, random or every part, the dummy's bone of a part, and the set-up that ties the dummy and the
/// parts body to the NPC.
class NPCRagdollDismember : public engine::Behaviour {
 public:
  /// One tracked part: the parts body's bone for it and whether it is still whole.
  struct HumanBodyBone {
    engine::HumanoidBone humanBodyBones = engine::HumanoidBone::Hips;
    engine::Ref<engine::Transform> bone;
    bool doHave = true;
  };

  /// Visual of the animated body; found on the NPC's first child when not set.
  engine::Ref<RagdollDismembermentVisual> ragdollOriginal;
  /// Visual of the parts body; found under the "Dismember" child when not set.
  engine::Ref<RagdollDismembermentVisual> ragdollParts;
  /// Ragdoll links of the parts body.
  engine::Ref<CharacterRagdollPhysics> characterRagdollPhysics;
  engine::Ref<NPCController> _npcController;
  engine::Ref<engine::Animator> ragdollPartsAnimator;
  std::vector<engine::Ref<engine::Collider>> ragdollDummyColliders;
  std::vector<BodyFragment> ragdollDismember;
  engine::Ref<engine::Transform> RagdollDummyBase;
  engine::Ref<engine::Transform> tmpBone;
  std::vector<engine::Ref<engine::GameObject>> HumanParts;
  bool isInit = false;
  /// The tracked parts, in this order.
  std::vector<engine::HumanoidBone> humanBones = {
      engine::HumanoidBone::Head,          engine::HumanoidBone::LeftUpperArm,  engine::HumanoidBone::LeftLowerArm,
      engine::HumanoidBone::RightUpperArm, engine::HumanoidBone::RightLowerArm, engine::HumanoidBone::LeftUpperLeg,
      engine::HumanoidBone::LeftLowerLeg,  engine::HumanoidBone::RightUpperLeg, engine::HumanoidBone::RightLowerLeg,
      engine::HumanoidBone::Spine};
  /// One entry per tracked part, in the order of humanBones; filled by Init.
  std::vector<HumanBodyBone> humanBodyBones;

  /// Registers the NPC on the dummy's marker and fills the parts list.
  virtual void Init();
  /// Keeps the dummy's colliders from colliding with the fragments' bones.
  void DisableCollisions();
  /// The dummy on "RagdollDummy", the parts body on "RagdollParts".
  void SetLayers();

  /// Marks the part of `bone` lost and stops a tool held in it; nothing for no bone or before Init.
  virtual void ApplyDamage(engine::Transform* bone);
  /// Cuts off the part of `bone`, a random whole part for none (nothing when no part is whole).
  virtual void ApplyHit(engine::Transform* bone);
  /// Breaks one joint: the part is marked lost and both bodies cut at the end of the frame.
  void DismemberPart(JointDismemberPhysics* joint);
  /// Cuts every part that is still whole.
  void DismemberFullBody();
  /// The bone of a random whole part; none when no part is whole.
  engine::Transform* GetRandomBone();
  /// The dummy's bone of a whole part; none for a lost part or a name no dummy bone bears.
  engine::Transform* GetDummyBone(engine::HumanoidBone bone);

  /// Both arms and the spine whole.
  virtual bool HasHands() const;
  /// The spine, a whole leg and a whole arm remain: able to stand, and to live.
  virtual bool CanGetUp() const;
  bool hasHands() const { return HasHands(); }
  bool canGetUp() const { return CanGetUp(); }
  bool isAlive() const { return CanGetUp(); }
  /// The part's entry says whole; false for a part not in the list (before Init, for one).
  bool IsWhole(engine::HumanoidBone part) const;

  /// The bone objects of both visuals' fragments, for removal with the body.
  virtual std::vector<engine::GameObject*> FragmentObjects();

  /// Template set-up: copies the parts body's fragments to the original visual.
  void ApplyOriginalComponent();
  /// Template set-up: a joint watcher on each dummy collider named after a fragment's bone.
  void AddJointDismembers();

  static void Reflect(engine::TypeBuilder<NPCRagdollDismember>& t);

 private:
  void FindVisuals();
  void CollectDummyColliders();
  std::vector<BodyFragment> FirstChildVisualFragments() const;
};

}  // namespace game
