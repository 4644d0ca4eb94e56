/*
 * Keeps a record of which body parts of a ragdoll NPC are still attached and breaks parts off when
 * asked. Init finds the dummy root and the separate parts body, then builds humanBodyBones, which
 * the queries and the random choice of a part read. ApplyHit goes through DismemberPart to break a
 * joint and free its body, but the doHave flag is cleared by ApplyDamage, so a cut counts as a
 * loss only once that has run. The dummy and visual bodies are matched by object name, so their
 * bones must be named alike. ApplyOriginalComponent and AddJointDismembers fill in fragment lists
 * and joint components and do not need Init first.
 */
#include "game/npc/npc_ragdoll_dismember.h"

#include "engine/anim/animator.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/npc/joint_dismember_physics.h"
#include "game/npc/npc_controller.h"
#include "game/play/i_tool.h"

namespace game {

using engine::GameObject;
using engine::HumanoidBone;
using engine::Transform;

namespace {

/// Depth first, each object before its children; the last object named `name` wins.
Transform* LastNamed(Transform* root, const std::string& name) {
  Transform* found = nullptr;
  if (!root) return nullptr;
  root->VisitDepthFirst([&](Transform* t) {
    if (t->gameObject()->name() == name) found = t;
  });
  return found;
}

// A null root or a negative layer leaves the tree untouched, so a failed layer lookup cannot write
// a bad index into the objects.
void SetLayerDeep(Transform* root, int layer) {
  if (!root || layer < 0) return;
  root->VisitDepthFirst([&](Transform* t) { t->gameObject()->SetLayer(layer); });
}

}  // namespace

void NPCRagdollDismember::FindVisuals() {
  Transform* self = transform();
  // Each link is searched for only while it is empty, so a link set beforehand is kept and
  // repeated calls do no harm. The original visual must sit on the first child itself.
  if (!ragdollOriginal && self->childCount() > 0)
    ragdollOriginal = self->GetChild(0)->gameObject()->GetComponent<RagdollDismembermentVisual>();
  if (!ragdollParts)
    if (Transform* dismember = self->Find("Dismember"))
      ragdollParts = dismember->gameObject()->GetComponentInChildren<RagdollDismembermentVisual>(false);
  if (!characterRagdollPhysics) characterRagdollPhysics = gameObject()->GetComponentInChildren<CharacterRagdollPhysics>(true);
}

void NPCRagdollDismember::Init() {
  FindVisuals();
  NPCController* npc = GetComponent<NPCController>();
  if (engine::ProceduralRagdoll* kit = GetComponent<engine::ProceduralRagdoll>()) RagdollDummyBase = kit->dummyRoot;
  // A missing marker is only logged; the rest of Init still builds the bone list.
  if (Transform* dummy = RagdollDummyBase.Get()) {
    if (auto* marker = dummy->gameObject()->GetComponent<engine::DummyRootMarker>())
      marker->owner = engine::Ref<engine::Component>(npc);
    else
      engine::Log::Error("NPCRagdollDismember on {}: the dummy root {} has no marker", name(), dummy->name());
  }

  ragdollPartsAnimator = nullptr;
  Transform* parts = ragdollParts ? ragdollParts->transform() : nullptr;
  if (parts) {
    // An animator on the parent of the parts body takes precedence over one on the body itself.
    if (Transform* up = parts->parent()) ragdollPartsAnimator = up->gameObject()->GetComponent<engine::Animator>();
    if (!ragdollPartsAnimator) ragdollPartsAnimator = parts->gameObject()->GetComponent<engine::Animator>();
  }
  // Clearing first lets a second Init rebuild the list instead of doubling it; it also marks every
  // part whole again.
  humanBodyBones.clear();
  for (HumanoidBone id : humanBones) {
    Transform* bone = ragdollPartsAnimator ? ragdollPartsAnimator->GetBoneTransform(id) : nullptr;
    // A parts body without an animator names its bones after the humanoid's.
    if (!bone && parts) bone = LastNamed(parts, std::string(engine::HumanBoneName(id)));
    // The entry is added even when no bone was found. Such a part still counts as whole in
    // IsWhole, which is why code that uses the bone tests the pointer as well as doHave.
    humanBodyBones.push_back({id, bone, true});
  }
  isInit = true;
}

void NPCRagdollDismember::CollectDummyColliders() {
  Transform* dummy = RagdollDummyBase.Get();
  if (!dummy) return;
  dummy->VisitDepthFirst([&](Transform* t) {
    // The root's own collider is left out; only objects below it count as limbs.
    if (t == dummy) return;
    if (auto* c = t->gameObject()->GetComponent<engine::Collider>()) ragdollDummyColliders.emplace_back(c);
  });
}

std::vector<BodyFragment> NPCRagdollDismember::FirstChildVisualFragments() const {
  if (auto* visual = gameObject()->GetComponentInChildren<RagdollDismembermentVisual>(true)) return visual->Fragments;
  return {};
}

// Turns off contact for every pair of dummy and fragment collider, so the two bodies do not push
// each other where they overlap: 10 dummy and 12 fragment colliders make 120 pairs. The dummy root
// must be known by now, or there is nothing to pair.
void NPCRagdollDismember::DisableCollisions() {
  CollectDummyColliders();
  ragdollDismember = FirstChildVisualFragments();
  std::vector<engine::Collider*> fragmentColliders;
  for (const BodyFragment& f : ragdollDismember)
    if (Transform* bone = f.bone.Get())
      if (auto* c = bone->gameObject()->GetComponent<engine::Collider>()) fragmentColliders.push_back(c);
  for (const auto& dummy : ragdollDummyColliders)
    for (engine::Collider* c : fragmentColliders)
      if (dummy) engine::Physics::IgnoreCollision(dummy.Get(), c, true);
}

void NPCRagdollDismember::SetLayers() {
  SetLayerDeep(RagdollDummyBase.Get(), engine::LayerMask::NameToLayer("RagdollDummy"));
  if (ragdollParts) SetLayerDeep(ragdollParts->transform(), engine::LayerMask::NameToLayer("RagdollParts"));
}

// Marks a part as lost. The bone is compared by pointer with the entries from the parts body, so a
// dummy limb of the same name does not match.
void NPCRagdollDismember::ApplyDamage(Transform* bone) {
  if (!bone || !isInit) return;
  // Runs before the lookup, so a tool held under the bone is stopped even if the bone is not in
  // the list.
  if (ITool* tool = bone->gameObject()->GetComponentInChildren<ITool>(true)) tool->StopAllCoroutines();
  for (HumanBodyBone& entry : humanBodyBones)
    if (entry.bone.Get() == bone) {
      entry.doHave = false;
      return;
    }
}

// A null bone asks for a random whole part. A bone without a JointDismemberPhysics is left as it
// is, because DismemberPart returns on null.
void NPCRagdollDismember::ApplyHit(Transform* bone) {
  if (!bone) bone = GetRandomBone();
  // No whole part left to cut.
  if (!bone) return;
  DismemberPart(bone->gameObject()->GetComponent<JointDismemberPhysics>());
}

void NPCRagdollDismember::DismemberPart(JointDismemberPhysics* joint) {
  if (!joint) return;
  joint->BreakJoint();
  auto* collider = joint->gameObject()->GetComponent<engine::Collider>();
  CharacterRagdollPhysics* links = characterRagdollPhysics.Get();
  if (!links) links = gameObject()->GetComponentInChildren<CharacterRagdollPhysics>(true);
  // The links let go of the collider before the body turns dynamic and the collider is enabled, so
  // the part is already released when physics takes over.
  if (links && collider) links->DetachCollider(collider);
  if (auto* body = joint->gameObject()->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
  if (collider) collider->SetEnabled(true);
}

void NPCRagdollDismember::DismemberFullBody() {
  // Parts are marked lost only at the end of the frame, so the walk sees the list as it was.
  const std::vector<HumanBodyBone> walk = humanBodyBones;
  // The bone test matters here: ApplyHit would take a null bone as a request for a random part.
  for (const HumanBodyBone& entry : walk)
    if (entry.doHave && entry.bone) ApplyHit(entry.bone.Get());
}

Transform* NPCRagdollDismember::GetRandomBone() {
  if (CharacterRagdollPhysics* links = characterRagdollPhysics.Get()) links->UpdatePosition();
  std::vector<const HumanBodyBone*> whole;
  for (const HumanBodyBone& entry : humanBodyBones)
    if (entry.doHave && entry.bone) whole.push_back(&entry);
  if (whole.empty()) return nullptr;
  // The upper bound has to be exclusive: three whole parts give index 0, 1 or 2.
  return whole[size_t(engine::Random::Range(0, static_cast<int>(whole.size())))]->bone.Get();
}

// Goes from humanoid id to the whole entry's bone in the parts body, then to the dummy object with
// that bone's name. Returns null if the part is lost or either bone is missing.
Transform* NPCRagdollDismember::GetDummyBone(HumanoidBone bone) {
  const HumanBodyBone* entry = nullptr;
  for (const HumanBodyBone& e : humanBodyBones)
    if (e.humanBodyBones == bone && e.doHave) {
      entry = &e;
      break;
    }
  if (!entry || !entry->bone) return nullptr;
  tmpBone = LastNamed(RagdollDummyBase.Get(), entry->bone->gameObject()->name());
  return tmpBone.Get();
}

bool NPCRagdollDismember::IsWhole(HumanoidBone part) const {
  for (const HumanBodyBone& e : humanBodyBones)
    if (e.humanBodyBones == part) return e.doHave;
  // An id that is not in the list counts as lost.
  return false;
}

// Needs both complete arms and the spine; losing one lower arm is enough to make it false.
bool NPCRagdollDismember::HasHands() const {
  return IsWhole(HumanoidBone::LeftUpperArm) && IsWhole(HumanoidBone::LeftLowerArm) &&
         IsWhole(HumanoidBone::RightUpperArm) && IsWhole(HumanoidBone::RightLowerArm) && IsWhole(HumanoidBone::Spine);
}

// One complete leg and one complete arm will do, and the sides may differ: left leg with right arm
// passes, but a left upper leg with only a right lower leg does not.
bool NPCRagdollDismember::CanGetUp() const {
  const bool leg = (IsWhole(HumanoidBone::LeftUpperLeg) && IsWhole(HumanoidBone::LeftLowerLeg)) ||
                   (IsWhole(HumanoidBone::RightUpperLeg) && IsWhole(HumanoidBone::RightLowerLeg));
  const bool arm = (IsWhole(HumanoidBone::LeftUpperArm) && IsWhole(HumanoidBone::LeftLowerArm)) ||
                   (IsWhole(HumanoidBone::RightUpperArm) && IsWhole(HumanoidBone::RightLowerArm));
  return IsWhole(HumanoidBone::Spine) && leg && arm;
}

std::vector<GameObject*> NPCRagdollDismember::FragmentObjects() {
  std::vector<GameObject*> out;
  for (RagdollDismembermentVisual* visual : {ragdollOriginal.Get(), ragdollParts.Get()}) {
    if (!visual) continue;
    // Entry 0 is skipped, so a list of five fragments yields at most four objects.
    for (size_t i = 1; i < visual->Fragments.size(); ++i)
      if (Transform* bone = visual->Fragments[i].bone.Get()) out.push_back(bone->gameObject());
  }
  return out;
}

void NPCRagdollDismember::ApplyOriginalComponent() {
  FindVisuals();
  RagdollDismembermentVisual* original = ragdollOriginal.Get();
  RagdollDismembermentVisual* parts = ragdollParts.Get();
  if (!original || !parts) return;
  // Working from a copy keeps `f` valid while push_back grows the original's list, even if both
  // links were to name the same visual.
  const std::vector<BodyFragment> source = parts->Fragments;
  for (size_t i = 1; i < source.size(); ++i) {
    const BodyFragment& f = source[i];
    BodyFragment copy;
    copy.Name = f.Name;
    // The bone is looked up by name in the original body instead of copied, since the source entry
    // points into the parts body. It is null when no object has that name.
    copy.bone = LastNamed(original->transform(), f.Name);
    copy.Position = f.Position;
    copy.Rotation = f.Rotation;
    copy.Size = f.Size;
    copy.BoneEffect = f.BoneEffect;
    copy.BoneEffectPosition = f.BoneEffectPosition;
    copy.BoneEffectRotation = f.BoneEffectRotation;
    copy.BoneEffectSize = f.BoneEffectSize;
    copy.BoneParentEffect = f.BoneParentEffect;
    copy.BoneParentEffectPosition = f.BoneParentEffectPosition;
    copy.BoneParentEffectRotation = f.BoneParentEffectRotation;
    copy.BoneParentEffectSize = f.BoneParentEffectSize;
    original->Fragments.push_back(std::move(copy));
  }
}

void NPCRagdollDismember::AddJointDismembers() {
  if (engine::ProceduralRagdoll* kit = GetComponent<engine::ProceduralRagdoll>()) RagdollDummyBase = kit->dummyRoot;
  CollectDummyColliders();
  ragdollDismember = FirstChildVisualFragments();
  for (const BodyFragment& f : ragdollDismember) {
    if (!f.bone) continue;
    for (const auto& c : ragdollDummyColliders)
      if (c && c->gameObject()->name() == f.bone->gameObject()->name()) {
        c->gameObject()->AddComponent<JointDismemberPhysics>();
        // Stops at the first collider with the fragment's name, so one fragment adds at most one
        // component.
        break;
      }
  }
}

void NPCRagdollDismember::Reflect(engine::TypeBuilder<NPCRagdollDismember>& t) {
  using D = NPCRagdollDismember;
  // These are the links FindVisuals fills only when empty, so values set through these fields are
  // kept.
  t.Field("ragdollOriginal", &D::ragdollOriginal)
      .Field("ragdollParts", &D::ragdollParts)
      .Field("characterRagdollPhysics", &D::characterRagdollPhysics);
}

}  // namespace game
