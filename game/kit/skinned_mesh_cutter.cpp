/*
 * Splits the part of a skinned mesh that lies inside a fragment's boxes into a renderer of its
 * own. GetSelection marks vertices in a shared mask, GetSelectionStatus sums the mask up, and
 * CutSkinnedMesh uses that to leave the renderer whole, hand it over entirely or split it.
 * ReplaceBindposes then moves bone slots across the cut, so that neither side follows bones of the
 * other. The mask belongs to the component and is reused by every cut, so only its first
 * SelectionMaskLength entries are meaningful.
 */
#include "game/kit/skinned_mesh_cutter.h"

#include <algorithm>
#include <chrono>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "game/kit/mesh_extensions.h"

namespace game {
namespace {

using engine::Matrix4x4;
using engine::Mesh;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Tests one axis of a unit cube centred on the origin. The faces are excluded, so exactly 0.5 is
// outside.
bool Inside(float v) { return v > -0.5f && v < 0.5f; }

int IndexOf(const std::vector<engine::Ref<Transform>>& bones, const Transform* bone) {
  if (!bone) return -1;
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].Get() == bone) return static_cast<int>(i);
  return -1;
}

}  // namespace

void SkinnedMeshCutter::GetSelection(SkinnedMeshRenderer* skinnedMesh, const BodyFragment& fragment,
                                     SelectionMode mode) {
  const Mesh* mesh = skinnedMesh ? skinnedMesh->sharedMesh().get() : nullptr;
  const size_t count = mesh ? mesh->vertices.size() : 0;
  // The mask grows but never shrinks, which saves allocations; entries past count are left over
  // from larger meshes.
  if (SelectionMask.size() < count) SelectionMask.assign(count, false);
  SelectionMaskLength = static_cast<int>(count);
  if (mode == SelectionMode::Replace) std::fill_n(SelectionMask.begin(), count, false);
  if (!mesh) return;

  const Transform* bone = fragment.bone.Get();
  // A box with a zero side has no inverse, so it selects nothing.
  if (!bone || fragment.Size.x == 0.0f || fragment.Size.y == 0.0f || fragment.Size.z == 0.0f) return;
  const int k = IndexOf(skinnedMesh->bones(), bone);
  // The box is defined in the bone's space, so a renderer that isn't bound to this bone can't be
  // tested and adds nothing to the selection.
  if (k < 0 || static_cast<size_t>(k) >= mesh->bindposes.size()) return;

  const Matrix4x4 box = Matrix4x4::TRS(
      fragment.Position, engine::Quaternion::Euler(fragment.Rotation.x, fragment.Rotation.y, fragment.Rotation.z),
      fragment.Size);
  // Mesh space -> the bone's bind-pose space -> the unit cube's space.
  const Matrix4x4 toBox = box.inverse() * mesh->bindposes[static_cast<size_t>(k)];
  const std::vector<Vector3>& v = mesh->vertices;
  for (const engine::SubMesh& sub : mesh->subMeshes) {
    // Ignores an incomplete triangle at the end: 8 indices are read as 6.
    const size_t n = sub.indexCount() - sub.indexCount() % 3;
    const size_t base = static_cast<size_t>(sub.baseVertex);
    for (size_t t = 0; t < n; t += 3) {
      const size_t a = base + sub.index(t), b = base + sub.index(t + 1), c = base + sub.index(t + 2);
      if (a >= count || b >= count || c >= count) continue;
      // The centroid decides for the whole triangle. With an unrotated box of size 2 at the bone's
      // origin, a bone-space centroid at x 0.8 maps to 0.4 and is inside, while x 1.2 maps to 0.6
      // and is outside.
      const Vector3 centroid = (v[a] + v[b] + v[c]) / 3.0f;
      const Vector3 p = toBox.MultiplyPoint3x4(centroid);
      if (Inside(p.x) && Inside(p.y) && Inside(p.z)) {
        // All three corners are marked, even those outside the box. A vertex shared with an
        // unselected triangle is marked too.
        SelectionMask[a] = true;
        SelectionMask[b] = true;
        SelectionMask[c] = true;
      }
    }
  }
}

// Full needs every vertex marked, so a single vertex that no selected triangle uses makes the
// result Mixed.
SkinnedMeshCutter::SelectionStatus SkinnedMeshCutter::GetSelectionStatus() const {
  const size_t n = std::min(static_cast<size_t>(std::max(SelectionMaskLength, 0)), SelectionMask.size());
  if (n < 1) return SelectionStatus::Empty;
  const auto end = SelectionMask.begin() + static_cast<std::ptrdiff_t>(n);
  const bool any = std::find(SelectionMask.begin(), end, true) != end;
  if (!any) return SelectionStatus::Empty;
  const bool all = std::find(SelectionMask.begin(), end, false) == end;
  return all ? SelectionStatus::Full : SelectionStatus::Mixed;
}

engine::Routine SkinnedMeshCutter::CutSkinnedMesh(engine::Ref<SkinnedMeshRenderer> skinnedMesh,
                                                  BodyFragment& fragment, std::shared_ptr<CutResult> result) {
  if (!result) result = std::make_shared<CutResult>();
  Clock::time_point step = Clock::now();
  SkinnedMeshRenderer* renderer = skinnedMesh.Get();
  if (!renderer) {
    result->error = "the renderer to cut is missing";
    result->finished = true;
    co_return;
  }
  const engine::Ref<Transform> bone = fragment.bone;

  // The fragment's own box first, then every fragment below its bone, in list order.
  std::vector<const BodyFragment*> boxes;
  // Compared by address, so a fragment that isn't an element of Fragments still gets its own box.
  const bool listed = std::any_of(Fragments.begin(), Fragments.end(), [&](const BodyFragment& g) { return &g == &fragment; });
  if (!listed) boxes.push_back(&fragment);
  for (const BodyFragment& g : Fragments) {
    const bool below = bone && g.bone && g.bone->IsChildOf(bone.Get());
    if (&g == &fragment || below) boxes.push_back(&g);
  }
  // The first box clears the old mask and the others add to it, giving the union: cutting an arm
  // also takes the forearm and hand boxes below it.
  for (size_t i = 0; i < boxes.size(); ++i)
    GetSelection(renderer, *boxes[i], i == 0 ? SelectionMode::Replace : SelectionMode::Add);
  result->status = GetSelectionStatus();

  if (result->status == SelectionStatus::Empty) {
    // Nothing is cut, but the renderer may still have slots for the fragment's bones. They move to
    // the parent bone, so the renderer won't follow the part when it is detached.
    ReplaceBindposes(renderer, bone.Get(), BindposeReplacementMode::ReplaceChildren);
    result->mainThreadSeconds += SecondsSince(step);
    result->finished = true;
    co_return;
  }

  engine::Ref<SkinnedMeshRenderer> piece = MeshExtensions::Copy(renderer, bone ? bone->gameObject() : nullptr);
  if (!piece) {
    result->error = "the fragment's bone is missing";
    result->finished = true;
    co_return;
  }
  if (!fragment.SkinnedMeshes) fragment.SkinnedMeshes.emplace();
  fragment.SkinnedMeshes->push_back(piece);
  piece->SetRootBone(bone.Get());
  result->piece = piece;

  // The copy already draws everything, so the source renderer goes. The caller sees handedOver and
  // drops it from its list.
  if (result->status == SelectionStatus::Full) {
    engine::Object::Destroy(renderer);
    ReplaceBindposes(piece.Get(), bone.Get(), BindposeReplacementMode::ReplaceParents);
    result->handedOver = true;
    result->mainThreadSeconds += SecondsSince(step);
    result->finished = true;
    co_return;
  }

  const engine::Ref<SkinnedMeshCutter> self(this);
  auto split = std::make_shared<MeshExtensions::SplitResult>();
  // A private copy, trimmed to this mesh, because another selection may overwrite the shared mask
  // during the split.
  std::vector<bool> mask(SelectionMask.begin(), SelectionMask.begin() + SelectionMaskLength);
  result->mainThreadSeconds += SecondsSince(step);
  co_await MeshExtensions::SimpleSplit(renderer->sharedMesh(), std::move(mask), split);
  // The clock restarts here, so time spent waiting isn't counted as main-thread work; the split
  // reports its own share.
  step = Clock::now();
  result->mainThreadSeconds += split->mainThreadSeconds;
  result->workerSeconds += split->workerSeconds;
  if (!self) {
    result->finished = true;  // the visual went away meanwhile: the renderer stays where it is
    co_return;
  }
  if (!split->finished || !split->separated) {
    result->error = "splitting the mesh failed: " + (split->error.empty() ? std::string("it was stopped") : split->error);
    result->finished = true;
    co_return;
  }
  // The raw pointer from before the wait may be stale, so the renderer is resolved again through
  // its reference.
  renderer = skinnedMesh.Get();
  if (!renderer || !piece) {
    result->error = "a renderer of the cut was destroyed while its mesh was split";
    result->finished = true;
    co_return;
  }
  // The piece needs its new mesh before the rebinding below, which writes bind poses into whatever
  // mesh the renderer holds.
  piece->SetSharedMesh(split->separated);
  renderer->RecalculateLocalBounds();
  ReplaceBindposes(renderer, bone.Get(), BindposeReplacementMode::ReplaceChildren);
  ReplaceBindposes(piece.Get(), bone.Get(), BindposeReplacementMode::ReplaceParents);
  result->mainThreadSeconds += SecondsSince(step);
  result->finished = true;
}

bool SkinnedMeshCutter::ReplaceBindposes(SkinnedMeshRenderer* skinnedMesh, Transform* crackedBone,
                                         BindposeReplacementMode mode) {
  Mesh* mesh = skinnedMesh ? skinnedMesh->sharedMesh().get() : nullptr;
  if (!mesh) {
    engine::Log::Warning("ReplaceBindposes: {} has no mesh to rebind", skinnedMesh ? skinnedMesh->name() : "no renderer");
    return false;
  }
  std::vector<engine::Ref<Transform>> bones = skinnedMesh->bones();
  std::vector<Matrix4x4> poses = mesh->bindposes;
  const bool parents = mode == BindposeReplacementMode::ReplaceParents;
  // With slots Hips, Arm and Hand and a cut at Arm, ReplaceParents points the Hips slot at Arm,
  // and ReplaceChildren points the Hand slot at Hips. Slots are redirected, never removed, so the
  // bone indices stored in the vertices stay valid.
  Transform* target = parents ? crackedBone : (crackedBone ? crackedBone->parent() : nullptr);
  auto replaced = [&](size_t i) {
    const Transform* b = bones[i].Get();
    const bool inFragment = b && crackedBone && b->IsChildOf(crackedBone);
    // An empty slot counts as outside the fragment, so ReplaceParents fills it with the cut bone.
    return parents ? !inFragment : inFragment;
  };
  bool any = false;
  for (size_t i = 0; i < bones.size() && !any; ++i) any = replaced(i);
  // Having nothing to redirect is a success, even if the target isn't among the bones.
  if (!any) return true;
  const int k = IndexOf(bones, target);
  if (k < 0 || static_cast<size_t>(k) >= poses.size()) {
    engine::Log::Warning("ReplaceBindposes: {} is not among the bones of {}; its bind poses stay as they are",
                         target ? target->name() : std::string("the cut bone's parent"), skinnedMesh->name());
    return false;
  }
  // Bone and bind pose are replaced as a pair; a slot with the new bone but its old pose would
  // displace its vertices.
  const Matrix4x4 pose = poses[static_cast<size_t>(k)];
  for (size_t i = 0; i < bones.size(); ++i) {
    if (!replaced(i)) continue;
    bones[i] = target;
    if (i < poses.size()) poses[i] = pose;
  }
  mesh->bindposes = std::move(poses);
  skinnedMesh->SetBones(std::move(bones));
  return true;
}

}  // namespace game
