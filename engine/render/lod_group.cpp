/*
 * Chooses a detail level from the share of the camera's view height that the group fills. SetLODs
 * admits only strictly falling heights, which lets SelectLOD stop at the first match.
 * RecalculateBounds stores a size with the object's scale divided out, and ScreenRelativeHeight
 * multiplies the current scale back in.
 */
#include "engine/render/lod_group.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

float MaxAbs(const Vector3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

void LODGroup::Awake() {
  // Emptying lods_ first means a rejected list leaves no levels, since SetLODs keeps whatever was
  // there on failure.
  std::vector<LOD> stored = std::move(lods_);
  lods_.clear();
  SetLODs(std::move(stored));
}

bool LODGroup::SetLODs(std::vector<LOD> lods) {
  for (size_t i = 0; i < lods.size(); ++i) {
    const float h = lods[i].screenRelativeTransitionHeight;
    const float fade = lods[i].fadeTransitionWidth;
    const char* why = nullptr;
    // The negated comparisons also reject NaN, which fails every ordered test.
    if (!(h >= 0.0f && h <= 1.0f)) why = "its height is outside 0..1";
    else if (!(fade >= 0.0f && fade <= 1.0f)) why = "its fade width is outside 0..1";
    else if (i > 0 && !(h < lods[i - 1].screenRelativeTransitionHeight)) why = "its height is not below the level before";
    if (why) {
      Log::Error("LODGroup {}: level {} rejected: {}", name(), i, why);
      return false;
    }
  }
  lods_ = std::move(lods);
  return true;
}

void LODGroup::RecalculateBounds() {
  std::optional<Bounds> box;
  for (const LOD& lod : lods_)
    for (const Ref<Renderer>& ref : lod.renderers)
      if (const Renderer* r = ref.Get()) {
        if (box) box->Encapsulate(r->bounds());
        else box = r->bounds();
      }
  // Without a live renderer the previous reference point and size stay.
  if (!box) return;
  localReferencePoint_ = transform()->InverseTransformPoint(box->center);
  const float scale = MaxAbs(transform()->lossyScale());
  size_ = scale > 0.0f ? MaxAbs(box->size()) / scale : 0.0f;
}

float LODGroup::ScreenRelativeHeight(const Camera& camera) const {
  const float worldSize = size_ * MaxAbs(transform()->lossyScale());
  if (camera.orthographic()) return camera.orthographicSize() > 0.0f ? worldSize / (2.0f * camera.orthographicSize()) : 1.0f;
  const Vector3 center = transform()->TransformPoint(localReferencePoint_);
  const float distance = Vector3::Distance(center, camera.transform()->position());
  // At a 90 degree field of view and distance 5 the view is 10 high, so a world size of 2 gives
  // 0.2. A camera at the centre gets 1.
  const float viewHeight = 2.0f * distance * std::tan(camera.fieldOfView() * 0.5f * MathF::Deg2Rad);
  return viewHeight > 1e-6f ? worldSize / viewHeight : 1.0f;
}

int LODGroup::SelectLOD(const Camera& camera) const {
  const float height = ScreenRelativeHeight(camera);
  // With heights 0.6 and 0.3, 0.4 picks level 1 and 0.2 picks none.
  for (size_t i = 0; i < lods_.size(); ++i)
    if (height >= lods_[i].screenRelativeTransitionHeight) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
