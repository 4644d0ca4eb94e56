/*
 * Stores a polyline's points and answers width, colour, world position and bounds queries about
 * it. Index checks sit in GetPosition and SetPosition. WorldPosition reads through GetPosition,
 * and bounds() builds its box from WorldPosition, so both follow the world or local space setting.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

void LineRenderer::Awake() {
  if (!materialAsset_.empty())
    if (std::shared_ptr<Material> m = materialAsset_.Get()) SetSharedMaterial(std::move(m));
}

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0))); }

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer {}: position {} out of range (count {})", name(), index, positionCount());
    return Vector3::zero;
  }
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer {}: position {} out of range (count {})", name(), index, positionCount());
    return;
  }
  positions_[static_cast<size_t>(index)] = position;
}

float LineRenderer::WidthAt(float t) const {
  return MathF::Lerp(startWidth_, endWidth_, MathF::Clamp01(t)) * widthMultiplier_;
}

Color LineRenderer::ColorAt(float t) const { return Color::Lerp(startColor_, endColor_, t); }

Vector3 LineRenderer::WorldPosition(int index) const {
  const Vector3 p = GetPosition(index);
  // An out-of-range index arrives here as zero, which in local space maps to the object's own
  // origin.
  return useWorldSpace_ ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return Renderer::bounds();
  Bounds box(WorldPosition(0), Vector3::zero);
  for (int i = 1; i < positionCount(); ++i) box.Encapsulate(WorldPosition(i));
  // Width setters accept negative values, so absolute values keep the box from shrinking. Widths 1
  // and 3 with multiplier 2 add 3 to the extents on each axis.
  const float halfWidth = 0.5f * std::max(std::abs(startWidth_), std::abs(endWidth_)) * std::abs(widthMultiplier_);
  box.extents += Vector3::one * halfWidth;
  return box;
}

}  // namespace engine
