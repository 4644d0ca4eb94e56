// Ease curves: every curve pins its ends, a few known interior values, and clamping outside [0, 1].
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

using namespace engine;

namespace {

// The list is kept by hand, so the checks on ends and clamping reach only the curves named here; a
// new curve needs an entry to be covered.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,
                         Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,    Ease::OutSine,      Ease::InOutSine,
                         Ease::InBack,    Ease::OutBack,    Ease::InElastic, Ease::OutElastic,   Ease::InOutElastic,
                         Ease::OutBounce};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClamps) {
  for (Ease e : kAll) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    // The start must be exact, while the end may be off by up to 1e-6, which leaves room for
    // rounding in the formulas.
    EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f);
    // Clamping is compared with the curve's own result at that end, so a curve that lands a
    // rounding error away from 1 still passes.
    EXPECT_EQ(EaseValue(e, -0.5f), EaseValue(e, 0.0f));
    EXPECT_EQ(EaseValue(e, 1.5f), EaseValue(e, 1.0f));
  }
}

TEST(EaseTest, KnownValuesInside) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // The expected numbers can be worked by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and
  // at 0.75 it is the mirror image, 1 - 0.125 = 0.875.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f},   // dips below the start
      {Ease::OutBack, 0.5f, 1.0876975f},   // overshoots the end
      {Ease::InElastic, 0.5f, -0.015625f},  // amplitude 1, period 0.3
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InOutElastic, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // first touch down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << "t=" << c.t;
  }
}

}  // namespace
