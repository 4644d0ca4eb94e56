/*
 * Pins down the scalar maths helpers: rounding, clamping, interpolation, angle wrapping and damped
 * motion. Most checks are tables of inputs and expected results, and edge values such as exact
 * halves, half turns, negative inputs and equal end points fix the conventions. The damping tests
 * instead run a simulation, feeding position and velocity back into the next call, and check
 * limits at each step as well as the end state.
 */
#include <cmath>

#include "tests/support/test_util.h"

namespace {

using engine::MathF;

TEST(MathF, RoundHalfToEven) {
  struct Case { float in; float out; };
  // Exact halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The value 8388607.5
  // lies just under 2^23, where floats stop having fractions, and its even neighbour is 8388608.
  const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
                        {-3.5f, -4}, {2.4999f, 2}, {2.5001f, 3}, {-2.5001f, -3}, {0.0f, 0}, {7.0f, 7},
                        {1e9f, 1e9f}, {8388607.5f, 8388608.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(MathF::Round(c.in), c.out) << c.in;
    EXPECT_EQ(MathF::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
  }
  EXPECT_EQ(MathF::RoundToInt(2.5f), 2);
  EXPECT_EQ(MathF::RoundToInt(3.5f), 4);
  EXPECT_EQ(MathF::RoundToInt(-2.5f), -2);
}

TEST(MathF, FloorCeilSignClamp) {
  EXPECT_EQ(MathF::FloorToInt(-1.5f), -2);
  EXPECT_EQ(MathF::CeilToInt(-1.5f), -1);
  EXPECT_EQ(MathF::FloorToInt(1.5f), 1);
  EXPECT_EQ(MathF::CeilToInt(1.2f), 2);
  // Zero of either sign counts as positive, so Sign never yields 0 here.
  EXPECT_EQ(MathF::Sign(0.0f), 1.0f);
  EXPECT_EQ(MathF::Sign(-0.0f), 1.0f);
  EXPECT_EQ(MathF::Sign(-3.0f), -1.0f);
  EXPECT_EQ(MathF::Clamp(5, 0, 3), 3);
  EXPECT_EQ(MathF::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(MathF::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(MathF::Lerp(0, 10, 2), 10.0f);
  EXPECT_EQ(MathF::Lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(MathF::LerpUnclamped(0, 10, 2), 20.0f);
  EXPECT_EQ(MathF::InverseLerp(10, 20, 15), 0.5f);
  // Equal end points would mean dividing by zero; the agreed result is 0.
  EXPECT_EQ(MathF::InverseLerp(10, 10, 15), 0.0f);
  EXPECT_TRUE(MathF::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(MathF::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(MathF::Approximately(0.0f, 0.0f));
  EXPECT_NEAR(MathF::PI * MathF::Rad2Deg, 180.0f, 1e-4f);
  EXPECT_NEAR(90.0f * MathF::Deg2Rad, MathF::PI / 2, 1e-6f);
  EXPECT_TRUE(std::isinf(MathF::Infinity) && MathF::Infinity > 0);
  EXPECT_TRUE(std::isinf(MathF::NegativeInfinity) && MathF::NegativeInfinity < 0);
  EXPECT_GT(MathF::Epsilon, 0.0f);
}

TEST(MathF, DeltaAngle) {
  struct Case { float a, b, out; };
  // The result is the shortest signed turn from a to b: 350 to 10 is -340, which wraps to 20. An
  // exact half turn comes out as +180 in both directions, which is why the range excludes -180 and
  // includes 180.
  const Case cases[] = {{0, 90, 90},     {0, 270, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
                        {180, 0, 180},   {0, -180, 180}, {0, 540, 180},  {720, 0, 0},    {-90, 90, 180},
                        {45, 45, 0},     {0, 181, -179}, {0, 179, 179},  {1080, 1, 1}};
  for (const Case& c : cases) {
    const float d = MathF::DeltaAngle(c.a, c.b);
    EXPECT_NEAR(d, c.out, 1e-4f) << c.a << " -> " << c.b;
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathF, RepeatAndPingPong) {
  struct Case { float t, len, repeat, pingpong; };
  // Negative t continues the same pattern. For t = -4 and length 3, Repeat adds 6 and gives 2;
  // PingPong has period 6, so -4 matches 2 on the rising half.
  const Case cases[] = {{0, 3, 0, 0},      {1, 3, 1, 1},     {3, 3, 0, 3},       {4, 3, 1, 2},
                        {5.5f, 3, 2.5f, 0.5f}, {6, 3, 0, 0}, {-1, 3, 2, 1},      {-4, 3, 2, 2},
                        {7, 3, 1, 1},      {2.5f, 1, 0.5f, 0.5f}, {-0.5f, 1, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(MathF::Repeat(c.t, c.len), c.repeat, 1e-5f) << "Repeat(" << c.t << ", " << c.len << ")";
    EXPECT_NEAR(MathF::PingPong(c.t, c.len), c.pingpong, 1e-5f) << "PingPong(" << c.t << ", " << c.len << ")";
  }
}

TEST(MathF, AnglesAndMoveTowards) {
  // The result is not wrapped: 350 plus half of the 20 degree turn is 360, not 0.
  EXPECT_NEAR(MathF::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(MathF::LerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
  EXPECT_NEAR(MathF::LerpAngle(0, 90, 2.0f), 90.0f, 1e-4f);
  EXPECT_EQ(MathF::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(MathF::MoveTowards(0, -10, 3), -3.0f);
  EXPECT_EQ(MathF::MoveTowards(0, 2, 3), 2.0f);
  EXPECT_NEAR(MathF::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
  // When the step covers the remaining turn, the result is the target as given, 10 and not 370.
  EXPECT_NEAR(MathF::MoveTowardsAngle(350, 10, 50), 10.0f, 1e-4f);
  EXPECT_EQ(MathF::SmoothStep(0, 10, 0.5f), 5.0f);
  EXPECT_EQ(MathF::SmoothStep(0, 10, 2.0f), 10.0f);
  // The curve is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(MathF::SmoothStep(0, 1, 0.25f), 0.15625f, 1e-6f);
}

TEST(MathF, SmoothDampConvergesWithoutOvershoot) {
  struct Case { float from, to, smoothTime, maxSpeed, dt; };
  // The fourth row uses a time step ten times the smoothing time, where a careless integrator
  // would overshoot or blow up.
  const Case cases[] = {{0, 10, 0.3f, MathF::Infinity, 1 / 60.0f}, {10, -5, 0.1f, MathF::Infinity, 1 / 30.0f},
                        {0, 100, 0.5f, 20.0f, 1 / 60.0f},           {0, 1, 0.01f, MathF::Infinity, 0.1f},
                        {5, 5, 0.2f, MathF::Infinity, 1 / 60.0f},    {0, -50, 1.0f, 5.0f, 1 / 50.0f}};
  for (const Case& c : cases) {
    float x = c.from, v = 0.0f;
    // Multiplying by the direction of travel lets the same two inequalities cover rising and
    // falling targets.
    const float dir = c.to >= c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 3000; ++i) {
      const float prev = x;
      x = MathF::SmoothDamp(x, c.to, v, c.smoothTime, c.maxSpeed, c.dt);
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(v));
      EXPECT_LE((x - c.to) * dir, 1e-5f) << "overshoot at step " << i;
      EXPECT_GE((x - prev) * dir, -1e-6f) << "moved backwards at step " << i;
      EXPECT_LE(std::abs(x - prev), c.maxSpeed * c.dt * 1.001f + 1e-6f) << "too fast at step " << i;
    }
    EXPECT_NEAR(x, c.to, 1e-3f);
  }
  // Zero delta time leaves the state alone.
  float v = 2.0f;
  EXPECT_EQ(MathF::SmoothDamp(1.0f, 5.0f, v, 0.3f, MathF::Infinity, 0.0f), 1.0f);
  EXPECT_EQ(v, 2.0f);
}

TEST(MathF, SmoothDampMaxSpeedReached) {
  // Far from the target the speed rises to just under maxSpeed (the discrete spring settles a few % below).
  float x = 0.0f, v = 0.0f;
  // Two seconds at no more than 10 units per second cover at most about 20 of the 1000 units, so
  // braking near the target plays no part.
  for (int i = 0; i < 120; ++i) {
    const float prev = x;
    x = MathF::SmoothDamp(x, 1000.0f, v, 0.2f, 10.0f, 1 / 60.0f);
    EXPECT_LE(v, 10.0f);
    EXPECT_LE((x - prev) * 60.0f, 10.0f * 1.001f);
  }
  EXPECT_GT(v, 9.0f);
}

TEST(MathF, SmoothDampAngleTakesShortWay) {
  float a = 350.0f, v = 0.0f;
  for (int i = 0; i < 600; ++i) {
    a = MathF::SmoothDampAngle(a, 10.0f, v, 0.2f, MathF::Infinity, 1 / 60.0f);
    ASSERT_GE(a, 349.99f);  // goes up through 360, never back down
  }
  EXPECT_NEAR(MathF::DeltaAngle(a, 10.0f), 0.0f, 1e-3f);
  // The angle keeps counting past 360, so it settles at 370, which is the same direction as 10.
  EXPECT_NEAR(a, 370.0f, 1e-3f);
}

}  // namespace
