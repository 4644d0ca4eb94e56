/*
 * Checks the 4x4 matrix against the vector and quaternion types it has to agree with. Shared
 * position, rotation and scale cases are built into matrices, which are then compared with
 * separate products, inverted, and taken apart and rebuilt. Smaller tests fix the element layout,
 * the results for singular matrices and the division by w.
 */
#include <cmath>

#include "tests/support/test_util.h"

namespace {

using namespace engine;
using mt::Near;
using mt::SameRotation;

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
  // Compares elements with an absolute tolerance and reports the first mismatch, going row by row.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::abs(a(r, c) - b(r, c)) > tol)
        return ::testing::AssertionFailure() << "element (" << r << "," << c << ") " << a(r, c) << " vs " << b(r, c);
  return ::testing::AssertionSuccess();
}

struct TrsCase {
  Vector3 pos;
  Vector3 euler;
  Vector3 scale;
};

// The fourth case pitches to 89.9 degrees, close to gimbal lock, and the last one mirrors x with a
// negative scale.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},        {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 7}, {30, 60, 90}, {2, 3, 4}}, {{10, -20, 30}, {89.9f, 10, 20}, {0.5f, 0.5f, 0.5f}},
    {{0, 1, 0}, {-45, 200, 10}, {1, 2, 0.25f}}, {{3, 3, 3}, {10, 20, 30}, {-1, 2, 3}},
};

TEST(Matrix4x4, Layout) {
  Matrix4x4 m = Matrix4x4::Translate(Vector3(1, 2, 3));
  EXPECT_EQ(m.m[12], 1.0f);  // column-major: translation in elements 12..14
  EXPECT_EQ(m(0, 3), 1.0f);
  EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
  // The last entry of row 0 is the x translation.
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 1));
  EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));
  m.SetColumn(0, Vector4(5, 6, 7, 8));
  EXPECT_EQ(m(2, 0), 7.0f);
  m.SetRow(1, Vector4(9, 9, 9, 9));
  EXPECT_EQ(m(1, 3), 9.0f);
  // A default matrix is filled with zeros, so it is not the identity.
  EXPECT_EQ(Matrix4x4().m[0], 0.0f);
  EXPECT_EQ(Matrix4x4::identity * Matrix4x4::identity, Matrix4x4::identity);
  EXPECT_EQ(Matrix4x4::identity.transpose(), Matrix4x4::identity);
  EXPECT_EQ(Matrix4x4::Translate(Vector3(1, 2, 3)).transpose().GetRow(3), Vector4(1, 2, 3, 1));
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
  // A matrix without an inverse yields the zero matrix; flattening just one axis is enough, as the
  // next check shows.
  EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4, TrsMatchesRotationScaleTranslation) {
  for (const TrsCase& c : kTrsCases) {
    const Quaternion q = Quaternion::Euler(c.euler);
    const Matrix4x4 m = Matrix4x4::TRS(c.pos, q, c.scale);
    // The rightmost factor acts first: scale, then rotate, then translate.
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(c.pos) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.scale)));
    const Vector3 pts[] = {Vector3::zero, Vector3(1, 2, 3), Vector3(-4, 0.5f, 9)};
    for (const Vector3& p : pts) {
      const Vector3 expected = q * Vector3::Scale(c.scale, p) + c.pos;
      EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
      // Directions are scaled and rotated but not translated.
      EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p), 1e-4f));
      const Vector4 h = m * Vector4(p, 1.0f);
      EXPECT_TRUE(Near(Vector3(h), expected, 1e-4f));
    }
    EXPECT_TRUE(Near(m.GetPosition(), c.pos));
    // Rotation and translation leave the determinant alone, so it is the product of the scales, -6
    // for the mirrored case.
    EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-3f);
  }
}

TEST(Matrix4x4, InverseRoundTrip) {
  for (const TrsCase& c : kTrsCases) {
    const Matrix4x4 m = Matrix4x4::TRS(c.pos, Quaternion::Euler(c.euler), c.scale);
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::identity));
    EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::identity));
    // Two inversions add up rounding errors, hence the wider tolerance.
    EXPECT_TRUE(NearMatrix(inv.inverse(), m, 1e-3f));
    const Vector3 p(1.5f, -2, 0.25f);
    EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
  }
}

TEST(Matrix4x4, DecomposeRotationAndScale) {
  for (const TrsCase& c : kTrsCases) {
    const Quaternion q = Quaternion::Euler(c.euler);
    const Matrix4x4 m = Matrix4x4::TRS(c.pos, q, c.scale);
    const Matrix4x4 rebuilt = Matrix4x4::TRS(m.GetPosition(), m.rotation(), m.lossyScale());
    EXPECT_TRUE(NearMatrix(rebuilt, m, 1e-4f));
    EXPECT_TRUE(m.ValidTRS());
    // A mirrored matrix does not tell which axis was flipped, since another axis with a different
    // rotation gives the same matrix. For that case the rebuilt matrix must match, but not the
    // separate parts.
    if (c.scale.x > 0) {
      EXPECT_TRUE(SameRotation(m.rotation(), q, 0.02f));
      EXPECT_TRUE(Near(m.lossyScale(), c.scale));
    }
  }
  // The zero matrix has no axes to read a rotation from.
  EXPECT_EQ(Matrix4x4::zero.rotation(), Quaternion::identity);
}

TEST(Matrix4x4, MultiplyPointPerspectiveDivide) {
  Matrix4x4 m = Matrix4x4::identity;
  m(3, 3) = 2.0f;  // w' = 2
  EXPECT_TRUE(Near(m.MultiplyPoint(Vector3(2, 4, 6)), Vector3(1, 2, 3)));
  // The 3x4 variant ignores the bottom row, so nothing is halved.
  EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3(2, 4, 6)), Vector3(2, 4, 6)));
  Matrix4x4 p = Matrix4x4::identity;
  p(3, 2) = 1.0f;  // w' = z + 1
  p(3, 3) = 1.0f;
  // Here w' = 1 + 1 = 2, so (2, 2, 1) becomes (1, 1, 0.5).
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(2, 2, 1)), Vector3(1, 1, 0.5f)));
}

}  // namespace
