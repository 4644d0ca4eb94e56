#pragma once

// Conversions between engine math types and GLM. Components are copied as they are: no change of handedness
// or axis convention (GLM's formulas are convention-free; the engine reads them as left-handed, y up, z forward).
// Matrix4x4 and glm::mat4 share the column-major layout, so m[col*4+row] == g[col][row].

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

inline glm::vec2 ToGlm(Vector2 v) { return {v.x, v.y}; }
inline glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
inline glm::vec4 ToGlm(Color c) { return {c.r, c.g, c.b, c.a}; }
/// glm::quat's constructor takes (w, x, y, z).
inline glm::quat ToGlm(Quaternion q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline glm::mat4 ToGlm(const Matrix4x4& m) {
  glm::mat4 g;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) g[c][r] = m.m[c * 4 + r];
  return g;
}

inline Vector2 FromGlm(const glm::vec2& v) { return {v.x, v.y}; }
inline Vector3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline Vector4 FromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
inline Quaternion FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.m[c * 4 + r] = g[c][r];
  return m;
}

}  // namespace engine
