#pragma once

// 4x4 float matrix, column-major storage (m[col * 4 + row]), acting on column vectors: p' = M * p.
// Same memory layout as glm::mat4 and OpenGL.

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {};  // all zero by default

  constexpr Matrix4x4() = default;
  /// From four columns.
  constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
      : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  static const Matrix4x4 identity, zero;

  constexpr float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  constexpr float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }

  constexpr Vector4 GetColumn(int c) const {
    assert(c >= 0 && c < 4);
    return {m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]};
  }
  constexpr Vector4 GetRow(int r) const {
    assert(r >= 0 && r < 4);
    return {m[r], m[4 + r], m[8 + r], m[12 + r]};
  }
  constexpr void SetColumn(int c, Vector4 v) {
    assert(c >= 0 && c < 4);
    m[c * 4 + 0] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
    m[c * 4 + 3] = v.w;
  }
  constexpr void SetRow(int r, Vector4 v) {
    assert(r >= 0 && r < 4);
    m[r] = v.x;
    m[4 + r] = v.y;
    m[8 + r] = v.z;
    m[12 + r] = v.w;
  }

  friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[col * 4 + k];
        r.m[col * 4 + row] = s;
      }
    return r;
  }
  friend constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
  }
  /// Exact element-wise comparison.
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
      if (a.m[i] != b.m[i]) return false;
    return true;
  }
  friend constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

  /// Full transform of a point including the projective divide by w (skipped when w == 0).
  constexpr Vector3 MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    return r.w != 0.0f ? Vector3(r.x / r.w, r.y / r.w, r.z / r.w) : Vector3(r);
  }
  /// Affine transform of a point (bottom row ignored).
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  /// Transform of a direction (upper 3x3 only, no translation).
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  /// Translation part (column 3).
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  constexpr Matrix4x4 transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) r.m[row * 4 + col] = m[col * 4 + row];
    return r;
  }
  /// Inverse; the zero matrix if this matrix is singular.
  Matrix4x4 inverse() const;
  float determinant() const;
  /// Rotation of the orthonormalised upper 3x3 (forward = column 2, up = column 1); identity if degenerate.
  Quaternion rotation() const;
  /// Lengths of the first three columns; x is negated if the 3x3 part mirrors (negative determinant),
  /// so that TRS(GetPosition(), rotation(), lossyScale()) reproduces an unsheared TRS matrix.
  Vector3 lossyScale() const;
  /// True if the matrix is an affine translate-rotate-scale without shear or projection.
  bool ValidTRS() const;

  /// Translation * Rotation * Scale: scales first, then rotates, then translates.
  static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
  static constexpr Matrix4x4 Translate(Vector3 v) {
    Matrix4x4 r = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(v, 1.0f)};
    return r;
  }
  static Matrix4x4 Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }
  static constexpr Matrix4x4 Scale(Vector3 s) {
    return {Vector4(s.x, 0, 0, 0), Vector4(0, s.y, 0, 0), Vector4(0, 0, s.z, 0), Vector4(0, 0, 0, 1)};
  }
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                               Vector4(0, 0, 0, 1)};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace engine
