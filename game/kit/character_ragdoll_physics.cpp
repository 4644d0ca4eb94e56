/*
 * Pairs the bones of a ragdoll with the animated bones of the same name and moves or frees them
 * through those links. CharacterRagdollPhysics builds its ragdoll from a template in Awake, after
 * which callers use EnableRagdoll to switch the links between kinematic and simulated, and
 * UpdatePosition to copy the animated pose. The twin is given both roots in OnStart and copies the
 * pose in each LateUpdate. Both share the helpers below, and a link dropped by DetachCollider is
 * no longer touched by either operation.
 */
#include "game/kit/character_ragdoll_physics.h"

#include <algorithm>

#include "engine/content/instantiate.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"
#include "game/kit/transform_extensions.h"

namespace game {

using namespace engine;

namespace {

// The transform and its descendants on active objects, depth first, the root first.
std::vector<Transform*> ActiveTree(Transform* root) {
  std::vector<Transform*> out;
  // A null root gives an empty list, so pairing with it yields no links.
  if (root) root->VisitDepthFirst([&](Transform* t) { out.push_back(t); }, true);
  return out;
}

// Pairs each ragdoll bone with the first animated bone of the same name, in depth-first order.
template <class Link>
std::vector<Link> PairBones(Transform* ragdollRoot, Transform* animatedRoot) {
  std::vector<Link> links;
  std::vector<Transform*> animated = ActiveTree(animatedRoot);
  for (Transform* r : ActiveTree(ragdollRoot)) {
    // If two ragdoll bones share a name, both are linked to the same animated bone, the first one
    // found.
    auto a = std::find_if(animated.begin(), animated.end(), [&](Transform* t) { return t->name() == r->name(); });
    // A ragdoll bone without an animated namesake gets no link, so it is neither posed nor
    // switched.
    if (a == animated.end()) continue;
    Link link;
    link.AnimatorBone = *a;
    link.RagdollBone = r;
    // Either component may be absent; SetKinematic checks both handles before using them.
    link.Rigidbody = r->gameObject()->GetComponent<Rigidbody>();
    link.Collider = r->gameObject()->GetComponent<Collider>();
    links.push_back(link);
  }
  return links;
}

// Frees the links at and under the collider's bone from rest, then drops them from the list.
template <class Link>
void DetachUnder(std::vector<Link>& links, engine::Collider* collider, bool disableWhenKinematic) {
  Transform* at = collider->transform();
  auto under = [&](const Link& l) {
    Transform* bone = l.RagdollBone.Get();
    // IsChildOf is relied on to include the collider's own bone. A link whose ragdoll bone is gone
    // does not match and stays in the list.
    return bone && bone->IsChildOf(at);
  };
  // The links must be freed before they are erased, since nothing here can reach their bodies
  // afterwards. Passing false for kinematic turns their colliders on whatever the disable flag
  // says.
  for (Link& link : links)
    if (under(link)) link.SetKinematic(false, Vector3::zero, disableWhenKinematic);
  links.erase(std::remove_if(links.begin(), links.end(), under), links.end());
}

// Every ragdoll bone takes its animated bone's world pose, in list order.
template <class Link>
void CopyAnimatedPose(const std::vector<Link>& links) {
  // The list is depth first, so a parent is placed before its children. In the other order, moving
  // the parent would carry along children that had already been posed.
  for (const Link& link : links) {
    Transform* a = link.AnimatorBone.Get();
    Transform* r = link.RagdollBone.Get();
    if (a && r) r->SetPositionAndRotation(a->position(), a->rotation());
  }
}

}  // namespace

void RagdollLink::SetKinematic(bool isKinematic, Vector3 StartVelocity, bool disableKinematicCollider) {
  engine::Rigidbody* rb = Rigidbody.Get();
  // A link without a body is left alone entirely, its collider included.
  if (!rb) return;
  rb->SetIsKinematic(isKinematic);
  rb->SetVelocity(StartVelocity);
  // With the disable flag set, the collider is off while kinematic and on while simulated; with it
  // clear, the collider is on in both states.
  if (engine::Collider* c = Collider.Get()) c->SetEnabled(disableKinematicCollider ? !isKinematic : true);
}

void CharacterRagdollPhysics::Awake() { SetUp(); }

void CharacterRagdollPhysics::SetUp() {
  AvatarOverallInput* avatar = GetComponentInParent<AvatarOverallInput>(true);
  // Without an avatar above this object the handle stays empty, and EnableRagdoll starts the links
  // from zero velocity.
  RootRigidbody = avatar ? avatar->GetComponent<engine::Rigidbody>() : nullptr;
  CreateRagdollInstance();
  // Cleared before the checks, so a failed set-up leaves no links to an earlier ragdoll.
  links.clear();
  GameObject* instance = ragdollInstance.Get();
  Transform* ragdollRoot = instance ? TransformExtensions::FindByPath(instance->transform(), RagdollRootBonePath) : nullptr;
  if (!ragdollRoot || !AnimatorRootBone) {
    Log::Error("{}: ragdoll set-up failed: {}", name(),
               !ragdollRoot ? "the ragdoll root \"" + RagdollRootBonePath + "\" was not found"
                            : std::string("no animated root bone"));
    return;
  }
  links = PairBones<RagdollLink>(ragdollRoot, AnimatorRootBone.Get());
}

void CharacterRagdollPhysics::CreateRagdollInstance() {
  // An instance already present, whether from content or an earlier call, is kept and only linked
  // again.
  if (ragdollInstance) return;
  std::shared_ptr<Template> prefab = RagdollPrefab.Get();
  if (!prefab) {
    Log::Error("{}: no ragdoll template \"{}\"", name(), RagdollPrefab.path());
    return;
  }
  ragdollInstance = Instantiate(*prefab, transform());
}

void CharacterRagdollPhysics::ResetRagdoll() {
  Object::Destroy(ragdollInstance.Get());
  // The handle must be empty before SetUp, or CreateRagdollInstance could take the old ragdoll for
  // a usable one and build nothing.
  ragdollInstance.Reset();
  SetUp();
}

void CharacterRagdollPhysics::EnableRagdoll(bool active) {
  // Every link receives this same velocity, whichever way the switch goes.
  Vector3 v = RootRigidbody ? RootRigidbody->velocity() : Vector3::zero;
  for (RagdollLink& link : links) link.SetKinematic(!active, v, DisableCollidersWhenKinematic);
}

void CharacterRagdollPhysics::DetachCollider(engine::Collider* collider) {
  if (!collider) return;
  DetachUnder(links, collider, DisableCollidersWhenKinematic);
  // The remaining links are simulated as well, at the avatar's velocity. The detached ones have
  // left the list by now, so they keep their start from rest.
  EnableRagdoll(true);
}

// This class never calls it itself: the caller decides in which frames the ragdoll follows the
// animation.
void CharacterRagdollPhysics::UpdatePosition() { CopyAnimatedPose(links); }

void CharacterRagdollPhysics::Reflect(TypeBuilder<CharacterRagdollPhysics>& t) {
  using C = CharacterRagdollPhysics;
  t.Field("RagdollPrefab", &C::RagdollPrefab)
      .Field("ragdollInstance", &C::ragdollInstance)
      .Field("RagdollRootBonePath", &C::RagdollRootBonePath)
      .Field("AnimatorRootBone", &C::AnimatorRootBone)
      .Field("DisableCollidersWhenKinematic", &C::DisableCollidersWhenKinematic);
}

// The twin ------------------------------------------------------------------------

void CharacterRagdollPhysicsBrackwend::RagdollLink::SetKinematic(bool isKinematic, Vector3 StartVelocity,
                                                                 bool disableKinematicCollider) {
  engine::Rigidbody* rb = Rigidbody.Get();
  if (!rb) return;
  rb->SetIsKinematic(isKinematic);
  rb->SetVelocity(StartVelocity);
  // Unlike the main component this one does not look for a missing collider first; a dead handle
  // would throw, so a missing collider is simply skipped.
  if (engine::Collider* c = Collider.Get()) c->SetEnabled(!(isKinematic && disableKinematicCollider));
}

void CharacterRagdollPhysicsBrackwend::OnStart(Transform* ragdoll, Transform* animatorRoot) {
  // Replaces any earlier links, so calling this again with other roots starts afresh.
  links = PairBones<RagdollLink>(ragdoll, animatorRoot);
  for (RagdollLink& link : links) {
    if (engine::Collider* c = link.Collider.Get()) c->SetEnabled(false);
    if (engine::Rigidbody* rb = link.Rigidbody.Get()) rb->SetIsKinematic(false);
  }
}

void CharacterRagdollPhysicsBrackwend::ResetRagdoll() {
  // Unlike the main component's reset, this builds no new ragdoll and leaves the links as they
  // are; only OnStart pairs bones again.
  Object::Destroy(ragdollInstance.Get());
  ragdollInstance.Reset();
}

void CharacterRagdollPhysicsBrackwend::DetachCollider(engine::Collider* collider) {
  // The freed links get back the colliders that OnStart switched off, while the rest stay as they
  // were and go on following the animation.
  if (collider) DetachUnder(links, collider, DisableCollidersWhenKinematic);
}

void CharacterRagdollPhysicsBrackwend::LateUpdate() { CopyAnimatedPose(links); }

void CharacterRagdollPhysicsBrackwend::Reflect(TypeBuilder<CharacterRagdollPhysicsBrackwend>& t) {
  using C = CharacterRagdollPhysicsBrackwend;
  t.Field("RagdollPrefab", &C::RagdollPrefab)
      .Field("ragdollInstance", &C::ragdollInstance)
      .Field("RagdollRootBonePath", &C::RagdollRootBonePath)
      .Field("AnimatorRootBone", &C::AnimatorRootBone)
      .Field("DisableCollidersWhenKinematic", &C::DisableCollidersWhenKinematic);
}

}  // namespace game
