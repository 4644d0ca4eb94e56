/*
 * Fixes the rotation conventions and checks quaternion operations where they are numerically
 * delicate. The first tests settle the turning directions and the Euler order, and later ones use
 * Euler and AngleAxis as the reference for look, from-to and interpolated rotations. Comparisons
 * go mostly through SameRotation or through rotated vectors, because a quaternion and its negation
 * describe the same rotation. Large tables and nested loops cover gimbal lock, parallel and
 * opposite vectors, and inputs that are not unit length.
 */
#include <cmath>
#include <vector>

#include "tests/support/test_util.h"

namespace {

using namespace engine;
using mt::Near;
using mt::SameRotation;

// Positive yaw turns forward to the right, positive pitch turns forward down, and positive roll
// turns right up. The other tests rely on these signs.
TEST(Quaternion, EulerConventions) {
  EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
  EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
  EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
  EXPECT_TRUE(Near(Quaternion::Euler(0, -90, 0) * Vector3::forward, Vector3::left));
  EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
  EXPECT_TRUE(Near(Quaternion::Euler(Vector3(0, 180, 0)) * Vector3::forward, Vector3::back));
  EXPECT_EQ(Quaternion::Euler(0, 0, 0), Quaternion::identity);
  EXPECT_TRUE(Near(Quaternion::identity * Vector3(1, 2, 3), Vector3(1, 2, 3)));
}

TEST(Quaternion, EulerOrderIsZThenXThenY) {
  const float angles[][3] = {{30, 40, 50}, {-20, 170, 5}, {89, 10, -60}, {120, -45, 200}, {0, 0, 33}};
  for (const auto& a : angles) {
    const Quaternion qx = Quaternion::AngleAxis(a[0], Vector3::right);
    const Quaternion qy = Quaternion::AngleAxis(a[1], Vector3::up);
    const Quaternion qz = Quaternion::AngleAxis(a[2], Vector3::forward);
    const Quaternion q = Quaternion::Euler(a[0], a[1], a[2]);
    // In a product the right factor acts first, so qz is applied before qx and qy.
    EXPECT_TRUE(SameRotation(q, qy * qx * qz)) << a[0] << " " << a[1] << " " << a[2];
    // Applying one at a time: z first, then x, then y.
    const Vector3 v(0.3f, -0.7f, 0.5f);
    EXPECT_TRUE(Near(q * v, qy * (qx * (qz * v))));
    // The {0, 0, 33} row turns about z alone, where the order makes no difference, so expecting a
    // different rotation would fail there.
    if (a[0] != 0 && a[2] != 0) {
      EXPECT_FALSE(SameRotation(q, qz * qx * qy));
    }
  }
}

// Compares rotations and not angles, because several triples can name one rotation: (180, 0, 0)
// equals (0, 180, 180). At a pitch of 90 just the difference between y and z counts, so (90, 30,
// 40) may come back as (90, 350, 0). The table therefore crowds values around 90 and -90, where
// extraction is most sensitive.
TEST(Quaternion, EulerRoundTrip) {
  std::vector<Vector3> table = {
      {0, 0, 0},       {10, 20, 30},     {-10, -20, -30},  {45, 45, 45},   {0, 90, 0},     {0, 0, 90},
      {180, 0, 0},     {0, 180, 0},      {0, 0, 180},      {170, 350, 10}, {359, 1, 359},  {90, 0, 0},
      {-90, 0, 0},     {90, 30, 0},      {90, 30, 40},     {-90, 30, 40},  {270, 10, 10},  {89, 10, 20},
      {89.9f, 50, 70}, {89.99f, 50, 70}, {89.999f, -50, 20}, {-89.9f, 120, 30}, {-89.999f, 10, 300},
      {90.01f, 20, 30}, {91, 20, 30},    {179.9f, 0.1f, 0.2f}, {360, 720, -360}, {1000, -1000, 45}};
  // Adds a coarse grid of 9 x 7 x 5 = 315 triples, which includes pitches of exactly 90 and -90.
  for (int x = -180; x <= 180; x += 45)
    for (int y = -180; y <= 180; y += 60)
      for (int z = -180; z <= 180; z += 75) table.push_back(Vector3(float(x), float(y), float(z)));
  for (const Vector3& e : table) {
    const Quaternion q = Quaternion::Euler(e);
    const Vector3 back = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Angles are reported from 0 up to but not including 360, so -10 comes back as 350.
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 0.02f))
        << "euler " << ::testing::PrintToString(e) << " -> " << ::testing::PrintToString(back);
  }
  // Away from gimbal lock the angles themselves come back (modulo 360).
  const Vector3 e = Quaternion::Euler(10, 200, 300).eulerAngles();
  EXPECT_TRUE(Near(e, Vector3(10, 200, 300), 1e-3f)) << ::testing::PrintToString(e);
  EXPECT_TRUE(Near(Quaternion::Euler(-10, -20, -30).eulerAngles(), Vector3(350, 340, 330), 1e-3f));
}

TEST(Quaternion, LookRotation) {
  // Zero forward: identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero, Vector3::right), Quaternion::identity);
  // Neither list is normalised. Some pairs are parallel, opposite or nearly so, such as (1, 2, 3)
  // with (2, 4, 6.00001), and one up is zero; the result must still be a finite unit rotation that
  // faces d.
  const Vector3 dirs[] = {Vector3::forward, Vector3::back,   Vector3::right,     Vector3::left,
                          Vector3::up,      Vector3::down,   Vector3(1, 2, 3),   Vector3(-4, 0.5f, -1),
                          Vector3(0, 1e-3f, 1), Vector3(1e-4f, 1, 0), Vector3(0, -5, 1e-6f)};
  const Vector3 ups[] = {Vector3::up, Vector3::right, Vector3::zero, Vector3(0, 2, 0), Vector3::down,
                         Vector3(1e-5f, 1, 0), Vector3(2, 4, 6.00001f)};
  for (const Vector3& d : dirs)
    for (const Vector3& up : ups) {
      const Quaternion q = Quaternion::LookRotation(d, up);
      ASSERT_TRUE(mt::Finite(q)) << ::testing::PrintToString(d);
      EXPECT_TRUE(mt::Unit(q));
      EXPECT_TRUE(Near(q * Vector3::forward, d.normalized())) << ::testing::PrintToString(d) << " up "
                                                              << ::testing::PrintToString(up);
      // The rotated up lies in the plane of forward and the requested up, on its side.
      const Vector3 side = Vector3::Cross(up, d);
      // The cross product's length is |up| |d| sin(angle), so this skips pairs within about 0.06
      // degrees of parallel or opposite, and the zero up. For those the requested up does not
      // settle the roll, and the side vector is too short to test against.
      if (side.magnitude() > 1e-3f * up.magnitude() * d.magnitude()) {
        const Vector3 u = q * Vector3::up;
        // The side vector is perpendicular to both d and up, so having no part along it keeps u in
        // their plane. The next check rules out the upside-down solution.
        EXPECT_NEAR(Vector3::Dot(u, side.normalized()), 0.0f, 1e-4f);
        EXPECT_GT(Vector3::Dot(u, up), 0.0f);
      }
    }
  // Default up, plain cases.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down, Vector3::forward), Quaternion::Euler(90, 0, 0)));
}

TEST(Quaternion, FromToRotation) {
  // The pairs include exact opposites, where infinitely many axes would do, a near opposite of
  // forward, and a vector of length 7 to show that length does not matter.
  const Vector3 vs[] = {Vector3::forward, Vector3::back,     Vector3::up,          Vector3::down,
                        Vector3::right,   Vector3(1, 2, 3),  Vector3(-1, -2, -3),  Vector3(0.001f, 0, -1),
                        Vector3(0, 0, 7)};
  for (const Vector3& a : vs)
    for (const Vector3& b : vs) {
      const Quaternion q = Quaternion::FromToRotation(a, b);
      ASSERT_TRUE(mt::Finite(q));
      EXPECT_TRUE(mt::Unit(q));
      EXPECT_TRUE(Near(q * a.normalized(), b.normalized(), 2e-4f))
          << ::testing::PrintToString(a) << " -> " << ::testing::PrintToString(b);
      // The rotation must turn no further than the angle between the vectors, which rules out
      // extra twist about the target.
      EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(a, b), 0.02f);
    }
  // A zero vector has no direction, so no turn is made.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 90, 0)));
}

TEST(Quaternion, SlerpLerpClampedAndUnclamped) {
  const Quaternion a = Quaternion::identity;
  const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.5f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -0.5f), a));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::AngleAxis(135, Vector3::up)));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::AngleAxis(-45, Vector3::up)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
  // Half-way, normalised linear blending and slerp agree by symmetry.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up)));
  // Extending the straight line to 2b - a gives a turn of about 147 degrees, so it must differ
  // from b if t is really left unclamped.
  EXPECT_FALSE(SameRotation(Quaternion::LerpUnclamped(a, b, 2.0f), b));
  // Short way round even when the inputs are in opposite hemispheres.
  const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  // The dot product of a and negB is negative. Without flipping one sign, the half-way point would
  // be a turn of -135 degrees and not 45.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::up)));
  // At a thousandth of a degree the dot product rounds to 1 in float, so the plain slerp formula
  // would divide by a zero sine.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::AngleAxis(1e-3f, Vector3::up), 0.5f),
                           Quaternion::AngleAxis(5e-4f, Vector3::up), 1e-4f));
}

TEST(Quaternion, AngleInverseRotateTowardsAngleAxis) {
  const Quaternion q = Quaternion::Euler(30, 60, 90);
  EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(70, Vector3(1, 1, 0))), 70.0f, 1e-3f);
  // Angle measures the shorter way round, so a turn of 270 counts as 90.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(270, Vector3::up)), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);

  const Quaternion to = Quaternion::AngleAxis(90, Vector3::right);
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, to, 30), Quaternion::AngleAxis(30, Vector3::right)));
  // A step longer than the remaining 90 degrees stops at the target.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, to, 200), to));

  float angle = 0.0f;
  Vector3 axis;
  // The axis goes in with length 2 and must come out as a unit vector.
  Quaternion::AngleAxis(50, Vector3(0, 0, 2)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 50.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3::forward));
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  // No turn has no natural axis, yet callers still get one of unit length.
  EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);

  EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
  // The squared length is 1 + 4 + 9 + 16 = 30.
  EXPECT_NEAR(Quaternion(1, 2, 3, 4).normalized().w, 4.0f / std::sqrt(30.0f), 1e-6f);
  EXPECT_EQ(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1));  // same rotation
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity);
}

}  // namespace
