/*
 * Checks the vector types from basic arithmetic up to interpolation and damping, and their
 * agreement with quaternions, matrices and GLM. A few facts are asserted at compile time, which
 * also requires those operations to be usable in constant expressions. Degenerate inputs such as
 * zero-length vectors and exact opposites have agreed results here. The damping test carries
 * position and velocity from one step to the next and checks the limits along the way.
 */
#include <cmath>

#include "tests/support/test_util.h"

namespace {

using namespace engine;
using mt::Near;

static_assert(Vector3::forward.z == 1.0f && Vector3(1, 2, 3)[2] == 3.0f);
static_assert(Vector3::Cross(Vector3::up, Vector3::forward) == Vector3::right);  // left-handed basis
static_assert(Vector2::right + Vector2::up == Vector2(1, 1));

TEST(Vector, BasicsAndEquality) {
  Vector3 a(1, 2, 3);
  a += Vector3::one;
  a *= 2.0f;
  // Adding one comes before doubling: (1 + 1) * 2 = 4.
  EXPECT_EQ(a, Vector3(4, 6, 8));
  EXPECT_EQ(-a / 2.0f, Vector3(-2, -3, -4));
  EXPECT_EQ(2.0f * Vector3::one, Vector3(2, 2, 2));
  // Equality is tolerant: a difference of about 1e-6 is ignored, while 1e-3 on the next line is
  // not.
  EXPECT_TRUE(Vector3(1, 1, 1) == Vector3(1, 1, 1.000001f));
  EXPECT_TRUE(Vector3(1, 1, 1) != Vector3(1, 1, 1.001f));
  a[1] = 7.0f;
  EXPECT_EQ(a.y, 7.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).sqrMagnitude(), 25.0f);
  EXPECT_EQ(Vector3(0, 0, 5).normalized(), Vector3::forward);
  // A vector this short is treated as having no direction and becomes zero, so it is not blown up
  // to unit length.
  EXPECT_EQ(Vector3(0, 0, 1e-7f).normalized(), Vector3::zero);
  Vector3 n(0, 3, 0);
  n.Normalize();
  EXPECT_EQ(n, Vector3::up);
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(1, 3, 3));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(2, 5, 4));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3::zero, Vector3(0, 3, 4)), 5.0f);
  EXPECT_EQ(Vector3(Vector2(1, 2), 3.0f), Vector3(1, 2, 3));
  EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
  EXPECT_EQ(ToVector3(Vector2(1, 2)), Vector3(1, 2, 0));
  EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
}

TEST(Vector, LerpMoveClamp) {
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, 2.0f), Vector3::one);
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, -1.0f), Vector3::zero);
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 2.0f), Vector3(2, 2, 2));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
  // A step longer than the remaining distance lands on the target and does not pass it.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(1, 0, 0), 3.0f), Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2.0f), Vector3(0, 2, 0));
  // Vectors already under the limit keep their length; they are not stretched to it.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2.0f), Vector3(0, 1, 0));
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, Vector2(0, 10), 4.0f), Vector2(0, 4));
}

TEST(Vector, AnglesAndSignedAngles) {
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(0, 1, 1)), 45.0f, 1e-4f);
  // The angle to a zero vector is defined as 0.
  EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0.0f);
  // An offset of 0.001 radians is about 0.0573 degrees. Its cosine is roughly 1 - 5e-7, a handful
  // of float steps below 1, so an arccosine in plain float would be too coarse for this tolerance.
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(0, 0.001f, 1)), 0.0572958f, 1e-5f);
  struct Case { Vector3 from, to, axis; float expected; };
  // The axis decides the sign: forward to right is +90 about up and -90 about down.
  const Case cases[] = {
      {Vector3::forward, Vector3::right, Vector3::up, 90.0f},    // +90 about up turns forward to right
      {Vector3::forward, Vector3::left, Vector3::up, -90.0f},
      {Vector3::forward, Vector3::right, Vector3::down, -90.0f},
      {Vector3::forward, Vector3::down, Vector3::right, 90.0f},  // +90 about right pitches forward down
      {Vector3::up, Vector3::forward, Vector3::right, 90.0f},
      {Vector3::right, Vector3::up, Vector3::forward, 90.0f},
      {Vector3::forward, Vector3(1, 0, 1), Vector3::up, 45.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f)
        << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to);
    // Consistent with AngleAxis: rotating `from` by the signed angle about the axis reaches `to`'s direction.
    if (Vector3::Dot(c.axis, c.from) == 0.0f && Vector3::Dot(c.axis, c.to) == 0.0f) {
      // Turning about an axis can carry one vector onto the other's direction like this when both
      // are perpendicular to that axis, hence the guard. The exact comparison with 0 works because
      // the inputs are simple whole numbers.
      EXPECT_TRUE(Near(Quaternion::AngleAxis(c.expected, c.axis) * c.from, c.to.normalized()));
    }
  }
  // In 2D, counter-clockwise is positive.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle(Vector2::up, Vector2::right), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle(Vector2::up, Vector2::down), 180.0f, 1e-4f);
}

TEST(Vector, ProjectReflect) {
  // The direction need not be unit length: 10 / 25 * 5 gives 2.
  EXPECT_EQ(Vector3::Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0));
  EXPECT_EQ(Vector3::Project(Vector3(1, 2, 3), Vector3::zero), Vector3::zero);
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3));
  // Reflect computes v - 2 (v . n) n. With v . n = -1, this adds 2 to y.
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));
}

TEST(Vector, Slerp) {
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f), Vector3(1, 0, 1).normalized()));
  // Direction and length are interpolated separately, so lengths 1 and 3 give 2 half-way.
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f), Vector3(1, 0, 1).normalized() * 2.0f));
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right));
  // Twice the 90 degree arc from forward through right ends at back.
  EXPECT_TRUE(Near(Vector3::SlerpUnclamped(Vector3::forward, Vector3::right, 2.0f), Vector3::back));
  // Opposite vectors: a valid half-way direction of unit length perpendicular to both.
  const Vector3 h = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
  EXPECT_NEAR(h.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(h, Vector3::forward), 0.0f, 1e-5f);
}

TEST(Vector, SmoothDamp) {
  const Vector3 target(10, -4, 3);
  Vector3 x = Vector3::zero, v = Vector3::zero;
  const float maxSpeed = 5.0f, dt = 1 / 60.0f;
  float prevDist = Vector3::Distance(x, target);
  for (int i = 0; i < 1200; ++i) {
    const Vector3 prev = x;
    x = Vector3::SmoothDamp(x, target, v, 0.3f, maxSpeed, dt);
    const float dist = Vector3::Distance(x, target);
    EXPECT_LE(dist, prevDist + 1e-5f) << i;
    // The speed limit applies to the length of the whole step, not to each axis on its own.
    EXPECT_LE(Vector3::Distance(prev, x), maxSpeed * dt * 1.001f) << i;
    // The path starts at the origin, so the remaining offset begins along target. A negative dot
    // product would mean the point has gone past it.
    EXPECT_GE(Vector3::Dot(target - x, target), -1e-5f) << "overshoot at " << i;
    prevDist = dist;
  }
  EXPECT_TRUE(Near(x, target, 1e-3f));
  Vector2 p = Vector2::zero, pv = Vector2::zero;
  // Ten seconds of simulated time is fifty times the smoothing time, long enough to settle.
  for (int i = 0; i < 600; ++i) p = Vector2::SmoothDamp(p, Vector2(3, 4), pv, 0.2f, MathF::Infinity, dt);
  EXPECT_EQ(p, Vector2(3, 4));
}

TEST(Vector, GlmRoundTrip) {
  const Vector3 v(1, 2, 3);
  EXPECT_EQ(FromGlm(ToGlm(v)), v);
  EXPECT_EQ(FromGlm(ToGlm(Vector2(4, 5))), Vector2(4, 5));
  EXPECT_EQ(FromGlm(ToGlm(Vector4(1, 2, 3, 4))), Vector4(1, 2, 3, 4));
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  EXPECT_EQ(FromGlm(ToGlm(q)), q);
  // Round trips alone would miss components swapped the same way in both directions, so this also
  // uses the converted values in GLM's own arithmetic.
  EXPECT_TRUE(Near(FromGlm(ToGlm(q) * ToGlm(v)), q * v));  // GLM rotates the same way
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), q, Vector3(2, 3, 4));
  EXPECT_EQ(FromGlm(ToGlm(m)), m);
  // The w of 1 makes GLM apply the translation, as MultiplyPoint3x4 does.
  EXPECT_TRUE(Near(FromGlm(glm::vec3(ToGlm(m) * glm::vec4(ToGlm(v), 1.0f))), m.MultiplyPoint3x4(v)));
}

}  // namespace
