/*
 * Implements the matrix operations that invert a transform, split it into rotation and scale,
 * check its form and build it from parts. Determinant and inverse go through GLM, while the rest
 * works on the columns, whose lengths carry the scale and whose directions carry the rotation.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

#include "engine/math/glm_convert.h"

namespace engine {
namespace {

float Det3(const Matrix4x4& a) {
  const Vector3 c0(a.GetColumn(0)), c1(a.GetColumn(1)), c2(a.GetColumn(2));
  return Vector3::Dot(c0, Vector3::Cross(c1, c2));
}

}  // namespace

Matrix4x4 Matrix4x4::inverse() const {
  const glm::mat4 g = ToGlm(*this);
  const float det = glm::determinant(g);
  if (det == 0.0f || !std::isfinite(det)) return zero;
  const Matrix4x4 r = FromGlm(glm::inverse(g));
  // A tiny but non-zero determinant can still overflow when its reciprocal is taken, so the result
  // is checked too.
  for (float v : r.m)
    if (!std::isfinite(v)) return zero;
  return r;
}

float Matrix4x4::determinant() const { return glm::determinant(ToGlm(*this)); }

Quaternion Matrix4x4::rotation() const {
  // A mirrored matrix is treated as a rotation times a negative x scale (see lossyScale), so only the
  // y and z columns are needed; LookRotation orthonormalises them.
  return Quaternion::LookRotation(Vector3(GetColumn(2)), Vector3(GetColumn(1)));
}

Vector3 Matrix4x4::lossyScale() const {
  const float sx = Vector3(GetColumn(0)).magnitude();
  const float sy = Vector3(GetColumn(1)).magnitude();
  const float sz = Vector3(GetColumn(2)).magnitude();
  // The sign always goes to x, whichever axis was mirrored: a scale of (2, -3, 4) comes back as
  // (-2, 3, 4), with rotation() making up the difference.
  return {Det3(*this) < 0.0f ? -sx : sx, sy, sz};
}

bool Matrix4x4::ValidTRS() const {
  if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
  const Vector3 c0(GetColumn(0)), c1(GetColumn(1)), c2(GetColumn(2));
  const float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
  // Rejects collapsed axes, which have no usable direction for the test below.
  if (l0 < 1e-8f || l1 < 1e-8f || l2 < 1e-8f) return false;
  const float tol = 1e-4f;
  // Scaling the tolerance by both lengths makes this a limit on the cosine between columns, so
  // large and small scales are judged alike.
  return std::abs(Vector3::Dot(c0, c1)) <= tol * l0 * l1 && std::abs(Vector3::Dot(c0, c2)) <= tol * l0 * l2 &&
         std::abs(Vector3::Dot(c1, c2)) <= tol * l1 * l2;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) {
  // The formula below yields a pure rotation only for a unit quaternion; another length would leak
  // into the scale.
  q = Quaternion::Normalize(q);
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y,
              wz = w * z;
  // Standard rotation matrix of q (same as glm::mat3_cast), columns scaled by s.
  const Vector3 c0(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy));
  const Vector3 c1(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx));
  const Vector3 c2(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy));
  return {Vector4(c0 * s.x, 0.0f), Vector4(c1 * s.y, 0.0f), Vector4(c2 * s.z, 0.0f), Vector4(pos, 1.0f)};
}

}  // namespace engine
