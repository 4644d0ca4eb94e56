/*
 * Computes vector angles, spherical interpolation and spring smoothing. Both SmoothDamp methods
 * share one template, whose only lasting state is the velocity the caller passes by reference and
 * must keep between steps. Angles come from atan2 rather than normalised inputs, so vector length
 * does not matter beyond the near-zero checks.
 */
#include "engine/math/vector.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// MathF::SmoothDamp for vectors: the spring acts on the offset, whose length is clamped to maxSpeed * smoothTime.
template <class V>
V SmoothDampImpl(V current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.3683, against a true
  // 0.3679.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const V originalTarget = target;
  V change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float sq = V::Dot(change, change);
  if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
  target = current - change;
  const V temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  V output = target + (change + temp) * decay;
  // Never overshoot the real target: if we passed it, stop there.
  if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // Leftover speed would carry the next step past the target.
    velocity = V();
  }
  return output;
}

}  // namespace

float Vector2::Angle(Vector2 from, Vector2 to) { return std::abs(SignedAngle(from, to)); }

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  const float cross = from.x * to.y - from.y * to.x;
  const float dot = Dot(from, to);
  // These are squared lengths, so the cutoff is a length of 1e-15.
  if (from.sqrMagnitude() < 1e-30f || to.sqrMagnitude() < 1e-30f) return 0.0f;
  return std::atan2(cross, dot) * MathF::Rad2Deg;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  if (from.sqrMagnitude() < 1e-30f || to.sqrMagnitude() < 1e-30f) return 0.0f;
  // atan2 of |cross| and dot stays accurate for small and near-180 angles, unlike acos.
  return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * MathF::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  const float angle = Angle(from, to);
  // Only the sign of the axis product counts, so axis may have any length; a zero product keeps
  // the angle positive.
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float lenA = a.magnitude();
  const float lenB = b.magnitude();
  if (lenA < 1e-6f || lenB < 1e-6f) return LerpUnclamped(a, b, t);
  const Vector3 dirA = a / lenA;
  const Vector3 dirB = b / lenB;
  const float dot = MathF::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  const float length = MathF::LerpUnclamped(lenA, lenB, t);
  if (dot > 0.9999995f) return LerpUnclamped(dirA, dirB, t).normalized() * length;
  // Unit vector perpendicular to dirA in the plane towards dirB (any perpendicular if opposite).
  Vector3 perp = dirB - dirA * dot;
  // Near-parallel directions returned above, so a tiny perp means nearly opposite ones. Testing
  // dirA.x avoids crossing with an almost parallel axis.
  if (perp.sqrMagnitude() < 1e-10f) {
    perp = Cross(dirA, std::abs(dirA.x) < 0.9f ? Vector3::right : Vector3::up);
  }
  perp = perp.normalized();
  const float theta = std::atan2(Cross(dirA, dirB).magnitude(), dot) * t;
  // For a = (2,0,0), b = (0,4,0), t = 0.5, theta is 45 degrees and length 3, giving about (2.12,
  // 2.12, 0).
  return (dirA * std::cos(theta) + perp * std::sin(theta)) * length;
}

}  // namespace engine
