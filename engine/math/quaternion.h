#pragma once

// Rotation quaternion {x, y, z, w}. Standard (Hamilton) formulas; in the engine's left-handed frame
// (x right, y up, z forward) a positive angle about an axis turns clockwise when looking along the axis,
// so AngleAxis(90, up) * forward == right. Euler angles are degrees applied z, then x, then y.

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  /// Identity.
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  /// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quaternion& operator*=(Quaternion b) { return *this = *this * b; }
  /// Rotates v (q is assumed unit length).
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
  }
  /// Same rotation: |dot| > 1 - 1e-6 (q and -q compare equal; the tolerance is about 0.16 degrees).
  friend constexpr bool operator==(Quaternion a, Quaternion b) {
    return MathF::Abs(Dot(a, b)) > 1.0f - 1e-6f;
  }
  friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  /// Rotation by z degrees about forward, then x about right, then y about up: Euler(y)*Euler(x)*Euler(z).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  /// Rotation of angle degrees about axis (any length); identity if axis is zero.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  /// Rotation whose forward (z) is `forward` and whose up is as close to `upwards` as possible.
  /// Zero forward gives identity; upwards parallel to forward (or zero) still gives a valid rotation.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up);
  /// Shortest rotation taking the direction of `from` to the direction of `to`; identity if either is zero.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q);
  /// Spherical interpolation along the short arc, t clamped to [0,1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, MathF::Clamp01(t)); }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Normalised linear interpolation along the short arc, t clamped to [0,1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, MathF::Clamp01(t)); }
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Angle in degrees [0, 180] of the rotation between a and b.
  static float Angle(Quaternion a, Quaternion b);
  /// Rotates from towards to by at most maxDegreesDelta degrees.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  /// Unit-length copy; identity if q is (near) zero.
  static Quaternion Normalize(Quaternion q);

  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  /// Euler angles (degrees, each in [0,360)) such that Euler(eulerAngles()) is this rotation.
  /// At gimbal lock (x = 90 or 270) the shared y/z turn is reported in y and z is 0.
  Vector3 eulerAngles() const;
  /// angle in degrees [0, 360], axis unit length ((1,0,0) for the identity).
  void ToAngleAxis(float& angle, Vector3& axis) const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
