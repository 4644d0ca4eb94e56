#pragma once

#include <cmath>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"

namespace engine {

/// Axis-aligned box stored as centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  /// From centre and full size.
  constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  constexpr Vector3 size() const { return extents * 2.0f; }

  /// Sets the box to span min..max.
  constexpr void SetMinMax(Vector3 lo, Vector3 hi) {
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }
  /// Grows the box to include the point.
  constexpr void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  /// Grows the box to include another box.
  constexpr void Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
  }
  /// True if the point is inside or on the surface.
  constexpr bool Contains(Vector3 point) const {
    const Vector3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
  }
  /// The point of the box nearest to `point`: the point itself when inside, else clamped to the surface.
  constexpr Vector3 ClosestPoint(Vector3 point) const { return Vector3::Min(Vector3::Max(point, min()), max()); }
};

/// Box around a box carried through an affine matrix (rotated boxes grow to stay axis-aligned).
inline Bounds TransformBounds(const Matrix4x4& m, const Bounds& b) {
  Bounds out;
  out.center = m.MultiplyPoint3x4(b.center);
  for (int row = 0; row < 3; ++row)
    out.extents[row] = std::abs(m(row, 0)) * b.extents.x + std::abs(m(row, 1)) * b.extents.y +
                       std::abs(m(row, 2)) * b.extents.z;
  return out;
}

}  // namespace engine
