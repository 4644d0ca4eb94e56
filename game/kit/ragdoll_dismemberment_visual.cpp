/*
 * Queues requests to cut named fragments off a skinned model and works through them one at a time
 * in a coroutine. Dismember checks the name, collects the renderers on first use and appends an
 * operation; QueueLoop finds the fragment that currently draws the wanted part, runs the inherited
 * cut on each of its renderers, and FinishOperation detaches the bone. The fragments'
 * SkinnedMeshes lists record who draws what, so each cut depends on the results of earlier ones.
 * Both the queue and the fragments can change while the coroutine waits, so it looks them up again
 * by index.
 */
#include "game/kit/ragdoll_dismemberment_visual.h"

#include <memory>

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/mesh_extensions.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::SkinnedMeshRenderer;
using engine::Transform;

void RagdollDismembermentVisual::Awake() { StartLoop(); }

void RagdollDismembermentVisual::OnEnable() { StartLoop(); }

// Awake and OnEnable both come here; the flag held by the running loop keeps a second one from
// consuming the same queue.
void RagdollDismembermentVisual::StartLoop() {
  // Deactivating the object stops the loop; it starts again when the object comes back.
  if (looping_ || !gameObject()->activeInHierarchy()) return;
  StartCoroutine(QueueLoop());
}

void RagdollDismembermentVisual::Dismember(const std::string& FragmentName, bool _isOriginal) {
  // With duplicate names the first fragment in the list wins.
  int found = -1;
  for (size_t i = 0; i < Fragments.size() && found < 0; ++i)
    if (Fragments[i].Name == FragmentName) found = static_cast<int>(i);
  if (found < 0) {
    engine::Log::Error("Fragment with name {} not found!", FragmentName);
    return;
  }
  isOriginal = _isOriginal;
  // Renderers are collected once, at the first valid request. A second collection would replace
  // the root's list, which cuts have been updating since.
  if (!isInitialized) {
    Initialize();
    isInitialized = true;
  }
  // The flag travels with the operation, because the isOriginal field is overwritten by the next
  // request while this one may still be waiting.
  operations.push_back({found, _isOriginal});
  if (showDebug && showDebug())
    engine::Log::Info("RagdollDismembermentVisual dismember {} => {}", FragmentName, _isOriginal ? "True" : "False");
}

void RagdollDismembermentVisual::Initialize() {
  if (Fragments.empty()) Reset();
  // The first fragment is taken as the root whatever its name. Its renderer list makes it the
  // source for the first cut.
  BodyFragment& root = Fragments[0];
  if (!root.bone) root.bone = transform();
  std::vector<Ref<SkinnedMeshRenderer>> renderers;
  // Depth first over the active part of the tree, like a lookup of every renderer under the root.
  for (SkinnedMeshRenderer* r : root.bone->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(false)) {
    // Cutting must never change a mesh other characters share.
    if (const auto& mesh = r->sharedMesh()) r->SetSharedMesh(MeshExtensions::Copy(*mesh));
    renderers.emplace_back(r);
  }
  root.SkinnedMeshes = std::move(renderers);
}

// Discards all existing definitions, not just the root's.
void RagdollDismembermentVisual::Reset() {
  BodyFragment root;
  root.Name = "ROOT";
  root.color = engine::Color(0, 0, 0, 1);
  root.bone = transform();
  Fragments.assign(1, std::move(root));
}

int RagdollDismembermentVisual::GetNearestParent(const BodyFragment& fragment,
                                                 const std::vector<const BodyFragment*>& candidates) {
  const Transform* bone = fragment.bone.Get();
  // Climbs one bone at a time from the parent, so distance decides before list order, and a
  // candidate on the fragment's own bone never matches. If two candidates share a bone, the lower
  // index wins.
  for (const Transform* up = bone ? bone->parent() : nullptr; up; up = up->parent())
    for (size_t i = 0; i < candidates.size(); ++i)
      if (candidates[i]->bone.Get() == up) return static_cast<int>(i);
  return -1;
}

std::vector<engine::LOD> RagdollDismembermentVisual::CloneLods(const std::vector<engine::LOD>& source,
                                                               const std::vector<Ref<SkinnedMeshRenderer>>& pieces) {
  // Starts from a copy so that each level keeps its other settings; only the renderer lists are
  // rebuilt.
  std::vector<engine::LOD> lods = source;
  for (size_t i = 0; i < lods.size(); ++i) {
    lods[i].renderers.clear();
    const std::string digit = std::to_string(i);
    if (digit.size() != 1) continue;  // only levels 0 to 9 have a digit of their own
    for (const Ref<SkinnedMeshRenderer>& piece : pieces) {
      const SkinnedMeshRenderer* r = piece.Get();
      if (!r) continue;
      const std::string& name = r->gameObject()->name();
      // Only the last character counts: a piece named "Arm_LOD1" goes to level 1, and so would
      // "Arm_11". A piece whose name doesn't end in a digit joins no level.
      if (!name.empty() && name.back() == digit[0]) lods[i].renderers.emplace_back(piece.Get());
    }
  }
  return lods;
}

engine::Routine RagdollDismembermentVisual::QueueLoop() {
  // Clears the running flag however the routine ends (stopped with its host included).
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  };
  // The component can be destroyed during a wait, so this reference is checked before its members
  // are used again.
  const Ref<RagdollDismembermentVisual> self(this);
  Running running(looping_);
  while (self) {
    if (operations.empty()) {
      co_await engine::NextFrame();
      continue;
    }
    // Copied, because a Dismember call during a wait can reallocate the queue. The entry itself
    // stays at the front until the cut is over.
    const Operation op = operations.front();
    // The index was valid when queued, but Fragments may have been replaced by a shorter list
    // since.
    if (op.fragment < 0 || op.fragment >= static_cast<int>(Fragments.size())) {
      operations.erase(operations.begin());
      continue;
    }
    BodyFragment& fragment = Fragments[size_t(op.fragment)];
    // Candidates are fragments further up the skeleton that still have renderers. If a forearm was
    // cut earlier and holds pieces, a hand below it is cut from those pieces; otherwise the search
    // reaches further up, as far as the root.
    std::vector<const BodyFragment*> candidates;
    std::vector<int> candidateIndex;
    for (size_t g = 0; g < Fragments.size(); ++g) {
      const BodyFragment& other = Fragments[g];
      if (&other == &fragment || !other.bone || !fragment.bone) continue;
      if (!fragment.bone->IsChildOf(other.bone.Get())) continue;
      if (!other.SkinnedMeshes || other.SkinnedMeshes->empty()) continue;
      candidates.push_back(&other);
      candidateIndex.push_back(static_cast<int>(g));
    }
    const int nearest = GetNearestParent(fragment, candidates);
    // Nothing draws the fragment any more (a repeat of a finished cut, for one): dropped.
    if (nearest < 0) {
      operations.erase(operations.begin());
      continue;
    }
    // Translates the position among the candidates back to an index in Fragments: with candidates
    // taken from fragments 0 and 3, nearest 1 means fragment 3.
    const int parentIndex = candidateIndex[size_t(nearest)];
    bool failed = false;
    // The index advances only when the renderer stays. After a full handover its entry is erased
    // and the next one slides into the same slot: of three renderers, losing the first leaves two,
    // and i remains 0.
    for (size_t i = 0;;) {
      auto& meshes = *Fragments[size_t(parentIndex)].SkinnedMeshes;
      if (i >= meshes.size()) break;
      auto result = std::make_shared<CutResult>();
      co_await CutSkinnedMesh(meshes[i], Fragments[size_t(op.fragment)], result);
      if (!self) co_return;
      if (!result->error.empty()) {
        engine::Log::Error("RagdollDismembermentVisual: cutting {} failed: {}", Fragments[size_t(op.fragment)].Name,
                           result->error);
        failed = true;
        break;
      }
      // Fetched again, since the list may have changed during the wait.
      auto& after = *Fragments[size_t(parentIndex)].SkinnedMeshes;
      if (result->handedOver && i < after.size())
        after.erase(after.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
    // A failed cut is dropped so later requests still run.
    if (!failed) FinishOperation(Fragments[size_t(op.fragment)], op.isOriginal);
    // Handlers of the completion event may have emptied the queue, so it is checked before the
    // front is removed.
    if (!operations.empty()) operations.erase(operations.begin());
  }
}

// Effects and the level-of-detail copy come before the detach: the stump is found through the
// bone's parent, which is gone afterwards. A missing bone ends the operation without raising the
// event.
void RagdollDismembermentVisual::FinishOperation(BodyFragment& fragment, bool original) {
  Transform* bone = fragment.bone.Get();
  if (!bone) return;
  auto place = [](GameObject* go, engine::Vector3 position, engine::Vector3 euler, engine::Vector3 scale) {
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalRotation(engine::Quaternion::Euler(euler));
    go->transform()->SetLocalScale(scale);
  };
  // The falling piece gets its effect on the cut bone, while the original model gets one on the
  // parent bone, since its cut part is about to be hidden.
  if (!original) {
    if (auto effect = fragment.BoneEffect.Get())
      if (GameObject* go = engine::Instantiate(effect, bone))
        place(go, fragment.BoneEffectPosition, fragment.BoneEffectRotation, fragment.BoneEffectSize);
  } else if (Transform* stump = bone->parent()) {
    if (auto effect = fragment.BoneParentEffect.Get())
      if (GameObject* go = engine::Instantiate(effect, stump))
        place(go, fragment.BoneParentEffectPosition, fragment.BoneParentEffectRotation, fragment.BoneParentEffectSize);
  }
  if (engine::LODGroup* source = gameObject()->GetComponentInChildren<engine::LODGroup>(false)) {
    const std::vector<engine::LOD> lods =
        CloneLods(source->GetLODs(), fragment.SkinnedMeshes ? *fragment.SkinnedMeshes
                                                            : std::vector<Ref<SkinnedMeshRenderer>>{});
    bone->gameObject()->AddComponent<engine::LODGroup>()->SetLODs(lods);
  }
  bone->SetParent(nullptr, true);
  const std::string name = fragment.Name;
  OnDismemberCompleted.Invoke(name);
  // Hidden only after the event, so listeners still find the part active. The bone is checked
  // again because a listener may have destroyed it.
  if (original && fragment.bone) fragment.bone->gameObject()->SetActive(false);
}

void RagdollDismembermentVisual::Reflect(engine::TypeBuilder<RagdollDismembermentVisual>& t) {
  using V = RagdollDismembermentVisual;
  // The pending queue isn't registered. Loading isInitialized as true makes Dismember skip
  // collecting the renderers.
  t.Field("Fragments", &V::Fragments).Field("isInitialized", &V::isInitialized);
}

void RegisterBodyFragment() {
  // SkinnedMeshes isn't among the registered fields; it is filled at run time by the collection
  // and the cuts.
  engine::TypeRegistry::Register<BodyFragment>("BodyFragment", [](engine::TypeBuilder<BodyFragment>& t) {
    using F = BodyFragment;
    t.Field("ShowWireframe", &F::ShowWireframe)
        .Field("ShowProperties", &F::ShowProperties)
        .Field("Name", &F::Name)
        .Field("bone", &F::bone)
        .Field("BoundsDetails", &F::BoundsDetails)
        .Field("Position", &F::Position)
        .Field("Rotation", &F::Rotation)
        .Field("Size", &F::Size)
        .Field("BoneEffect", &F::BoneEffect)
        .Field("BoneEffectDetails", &F::BoneEffectDetails)
        .Field("BoneEffectPosition", &F::BoneEffectPosition)
        .Field("BoneEffectRotation", &F::BoneEffectRotation)
        .Field("BoneEffectSize", &F::BoneEffectSize)
        .Field("BoneParentEffect", &F::BoneParentEffect)
        .Field("BoneParentEffectDetails", &F::BoneParentEffectDetails)
        .Field("BoneParentEffectPosition", &F::BoneParentEffectPosition)
        .Field("BoneParentEffectRotation", &F::BoneParentEffectRotation)
        .Field("BoneParentEffectSize", &F::BoneParentEffectSize)
        .Field("color", &F::color);
  });
}

}  // namespace game
