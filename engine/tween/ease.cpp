/*
 * Maps a tween's linear progress to a curved one with closed formulas that keep no state.
 * EaseValue clamps its input once and picks the curve; the longer bounce and elastic curves sit in
 * helpers that rely on that clamp.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {
namespace {

constexpr float kBack = 1.70158f;
constexpr float kElasticPeriod = 0.3f;  // amplitude 1, so the phase shift is a quarter period

float OutBounce(float t) {
  // Four parabolas share one steepness and meet at height 1: at t = 1/d the first gives n/d² = 1,
  // and the second gives 0.25 + 0.75 = 1.
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InElastic(float t) {
  // The formula misses the start slightly, giving about -0.0005 at t = 0, so both ends are
  // returned exactly.
  if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
  const float s = kElasticPeriod / 4.0f;
  const float u = t - 1.0f;
  return -std::exp2(10.0f * u) * std::sin((u - s) * 2.0f * MathF::PI / kElasticPeriod);
}

float OutElastic(float t) {
  if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
  const float s = kElasticPeriod / 4.0f;
  return std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * MathF::PI / kElasticPeriod) + 1.0f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = MathF::Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * MathF::PI / 2.0f);
    case Ease::OutSine:
      return std::sin(t * MathF::PI / 2.0f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(MathF::PI * t) - 1.0f);
    case Ease::InBack:
      // Dips below zero first, to about -0.1 near t = 0.42.
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
    }
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return OutElastic(t);
    case Ease::InOutElastic:
      // Each half runs a whole curve at double speed and half height; both give 0.5 at the middle.
      return t < 0.5f ? 0.5f * InElastic(2.0f * t) : 0.5f * OutElastic(2.0f * t - 1.0f) + 0.5f;
    case Ease::OutBounce:
      return OutBounce(t);
  }
  // Reached only by a value outside the enum, which then acts as Linear.
  return t;
}

}  // namespace engine
