/*
 * Makes failures with math values readable. The PrintTo overloads sit in the engine namespace
 * beside the types, because GoogleTest finds them by argument-dependent lookup. Near and
 * SameRotation reach them through PrintToString to show both values with their distance or angle.
 */
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {

inline void PrintTo(Vector2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Vector3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Vector4 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(Quaternion q, std::ostream* os) {
  *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(Color c, std::ostream* os) { *os << "C(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

}  // namespace engine

namespace mt {

using namespace engine;

// The tolerance applies to straight-line distance, not to each axis: 0.0001 off on two axes is
// about 0.00014 and fails.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b)
                                       << " distance " << Vector3::Distance(a, b);
}

/// Same rotation to within tolDeg degrees.
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDeg = 0.01f) {
  const float angle = Quaternion::Angle(a, b);
  if (angle <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b)
                                       << " differ by " << angle << " deg";
}

inline bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Dot(q, q) is the squared length, so a length of 1.00001 gives about 1.00002 and fails.
inline bool Unit(Quaternion q) { return std::abs(Quaternion::Dot(q, q) - 1.0f) < 1e-5f; }

}  // namespace mt
