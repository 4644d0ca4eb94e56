/*
 * Provides the two-, three- and four-component value types on which the engine's geometry is
 * built, with arithmetic, interpolation, clamping and projection mostly inline. The structs hold
 * no shared state: operators and static helpers take copies and return new values, while the
 * compound assignments, Normalize() and the mutable index operator change the object itself. Lerp
 * and Slerp clamp t and then hand over to their Unclamped forms, which hold the formula.
 * Definitions that need a complete type, namely the narrowing constructors and the named
 * constants, come after the structs.
 */
#pragma once

// Vector2, Vector3, Vector4: plain float structs. Left-handed, y up, z forward, x right.
// Equality is approximate: squared distance below 1e-10.

#include <cassert>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// Vector2 and Vector3 each declare a constructor taking the next larger type by reference, for
// which a declaration is enough; the bodies wait until that type is complete.
struct Vector3;
struct Vector4;

// ---------------------------------------------------------------------------------------------------------------
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  /// Drops z.
  explicit constexpr Vector2(const Vector3& v);

  // Only declared here, because a struct is still incomplete inside its own body and cannot have
  // constexpr members of its own type. The values are at the end of the header.
  static const Vector2 zero, one, up, down, left, right;

  constexpr float operator[](int i) const {
    // The range check disappears when NDEBUG is defined; any index other than 0 then selects y.
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  // Both branches name members, so the conditional yields a reference and v[1] = 3 writes y.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  // Avoids the square root, so it suits comparisons against a squared limit and stays usable in
  // constant expressions.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  /// Unit-length copy, or zero if the length is below 1e-5.
  Vector2 normalized() const {
    const float m = magnitude();
    // Written as "greater than", so a NaN length also falls through to the zero vector instead of
    // spreading NaN. Callers that need a direction must be ready for a zero result.
    return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
  }
  void Normalize() { *this = normalized(); }

  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  /// Component-wise product (same as Scale).
  friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // There is no zero check: dividing by 0 gives infinities or NaN, so test the divisor first where
  // it can vanish, as normalized() does.
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  // The compound operators reuse the binary ones, so a change to the arithmetic needs making in
  // one place only.
  constexpr Vector2& operator+=(Vector2 b) { return *this = *this + b; }
  constexpr Vector2& operator-=(Vector2 b) { return *this = *this - b; }
  constexpr Vector2& operator*=(float s) { return *this = *this * s; }
  constexpr Vector2& operator/=(float s) { return *this = *this / s; }
  // The limit corresponds to a distance of 1e-5. Such equality is not transitive, so it does not
  // suit hashing or ordered keys. From a coordinate of 128 upwards neighbouring floats are more
  // than 1e-5 apart, so there the comparison is in effect exact. A NaN component makes the vectors
  // unequal.
  friend constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  // t = 0 returns a, and t outside [0, 1] extrapolates: from 0 to 10 with t = 1.5 gives 15. At t =
  // 1 rounding can leave the result slightly off b.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, MathF::Clamp01(t)); }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sq = d.sqrMagnitude();
    // The zero test prevents a division by zero below. The sign test is needed because squaring
    // loses the sign: without it, a step of -5 would count as a reach of 5 and jump to the target.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    // From (0,0) towards (3,4) with a step of 2, the direction is (0.6, 0.8) and the result (1.2,
    // 1.6). A negative step moves away from the target.
    return current + d / std::sqrt(sq) * maxDistanceDelta;
  }
  /// Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
  static float Angle(Vector2 from, Vector2 to);
  /// Angle in degrees, positive when `to` is counter-clockwise from `from` (x right, y up), in [-180, 180].
  static float SignedAngle(Vector2 from, Vector2 to);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {MathF::Min(a.x, b.x), MathF::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {MathF::Max(a.x, b.x), MathF::Max(a.y, b.y)}; }
  // The normal must have unit length, though either facing gives the same result. (1,-1) against
  // (0,1) has a dot product of -1 and becomes (1,1).
  static constexpr Vector2 Reflect(Vector2 dir, Vector2 normal) { return dir - 2.0f * Dot(normal, dir) * normal; }
  // Quarter turn counter-clockwise with x right and y up: (1,0) becomes (0,1). The length is
  // unchanged.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    // The square root is taken only when the vector is too long, which also rules out a zero
    // divisor. (6,8) limited to 5 has length 10 and becomes (3,4).
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
  }
  // currentVelocity is both input and output: keep one variable per smoothed value and pass it
  // back on each step. A deltaTime that is not positive returns current and leaves the velocity
  // alone.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

// ---------------------------------------------------------------------------------------------------------------
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // Explicit, so a 2D value never turns into a 3D one unnoticed in an expression.
  explicit constexpr Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
  /// Drops w.
  explicit constexpr Vector3(const Vector4& v);

  static const Vector3 zero, one, up, down, left, right, forward, back;

  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    // With asserts disabled, an index outside 0 to 2 selects z.
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  /// Unit-length copy, or zero if the length is below 1e-5.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
  }
  void Normalize() { *this = normalized(); }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  constexpr Vector3& operator+=(Vector3 b) { return *this = *this + b; }
  constexpr Vector3& operator-=(Vector3 b) { return *this = *this - b; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr Vector3& operator/=(float s) { return *this = *this / s; }
  // Same 1e-5 distance as Vector2, measured over the three axes together rather than per
  // component.
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// Standard cross product; in this left-handed frame Cross(up, forward) == right.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    // Order matters: swapping a and b negates the result. Cross(right, up) is (0,0,1), which is
    // forward. Parallel or zero inputs give zero, so check the length before normalising the
    // result as an axis.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, MathF::Clamp01(t)); }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sq = d.sqrMagnitude();
    // Arriving returns target itself, so repeated calls end exactly on it rather than hovering
    // within rounding error.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
  }
  /// Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
  static float Angle(Vector3 from, Vector3 to);
  /// Angle in degrees, positive when rotating `from` towards `to` is a positive rotation about `axis`
  /// (SignedAngle(forward, right, up) == 90).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  /// Projection of v onto the line of onNormal (any length); zero if onNormal is zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    const float sq = Dot(onNormal, onNormal);
    if (sq < 1e-30f) return Vector3();
    // Dividing by the squared length makes up for onNormal not being unit length. For v = (3,4,0)
    // and onNormal = (2,0,0) the factor is 6 / 4 = 1.5, giving (3,0,0).
    return onNormal * (Dot(v, onNormal) / sq);
  }
  // Removes the part of v along the normal, which may have any length. A zero normal projects to
  // zero, so v comes back unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
  /// Mirrors dir on the plane with the given unit normal.
  static constexpr Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - 2.0f * Dot(normal, dir) * normal; }
  // Vector3 has no vector-by-vector operator*, unlike Vector2, so component-wise products go
  // through here.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Works per component, so the result can be neither input: (1,5,0) and (2,3,0) give (1,3,0).
  // With Max this yields the corners of a bounding box.
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {MathF::Min(a.x, b.x), MathF::Min(a.y, b.y), MathF::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {MathF::Max(a.x, b.x), MathF::Max(a.y, b.y), MathF::Max(a.z, b.z)};
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    // Keeps the direction and shortens only the length; vectors within the limit are returned
    // untouched.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
  }
  // Returns a copy, whereas the member Normalize() without arguments modifies its object.
  static Vector3 Normalize(Vector3 v) { return v.normalized(); }
  /// Critically damped spring (see MathF::SmoothDamp); never overshoots, speed limited to about maxSpeed.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  /// Rotates the direction of a towards b spherically and interpolates the length linearly; t clamped.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, MathF::Clamp01(t)); }
  // t outside [0, 1] carries on turning past a or b and extrapolates the length too. If either
  // vector is shorter than 1e-6 it has no usable direction, and the blend is a straight line.
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
};

// ---------------------------------------------------------------------------------------------------------------
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // w defaults to 0; pass 1 explicitly where the value is to serve as a homogeneous point that a
  // translation should move.
  explicit constexpr Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  explicit constexpr Vector4(Vector2 v, float z_ = 0.0f, float w_ = 0.0f) : x(v.x), y(v.y), z(z_), w(w_) {}

  static const Vector4 zero, one;

  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  // w counts like the other components here, and so also in magnitude, normalisation and equality;
  // this is not a homogeneous divide.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
  }
  void Normalize() { *this = normalized(); }

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
  constexpr Vector4& operator+=(Vector4 b) { return *this = *this + b; }
  constexpr Vector4& operator-=(Vector4 b) { return *this = *this - b; }
  constexpr Vector4& operator*=(float s) { return *this = *this * s; }
  constexpr Vector4& operator/=(float s) { return *this = *this / s; }
  friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }
  friend constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, MathF::Clamp01(t)); }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sq = d.sqrMagnitude();
    // Same rules as the smaller types: arrive exactly when within reach, and never divide by a
    // zero distance.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
  }
  static Vector4 Project(Vector4 v, Vector4 onNormal) {
    const float sq = Dot(onNormal, onNormal);
    // A squared length under 1e-30 counts as no direction, which avoids dividing by zero.
    if (sq < 1e-30f) return Vector4();
    return onNormal * (Dot(v, onNormal) / sq);
  }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {MathF::Min(a.x, b.x), MathF::Min(a.y, b.y), MathF::Min(a.z, b.z), MathF::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {MathF::Max(a.x, b.x), MathF::Max(a.y, b.y), MathF::Max(a.z, b.z), MathF::Max(a.w, b.w)};
  }
};

// ---------------------------------------------------------------------------------------------------------------
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
// Has to stay below Vector4, because it reads members of the complete type.
constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

/// Vector2 (x, y) -> Vector3 (x, y, 0).
constexpr Vector3 ToVector3(Vector2 v, float z = 0.0f) { return Vector3(v, z); }
/// Vector3 (x, y, z) -> Vector2 (x, y).
constexpr Vector2 ToVector2(Vector3 v) { return Vector2(v); }

// Being inline, these can sit in a header included by many source files and still be one object
// each; constexpr lets them appear in constant expressions.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
// Forward is +z, in line with the left-handed frame; the quaternion code builds its default look
// direction and fallback axes from these constants.
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace engine
