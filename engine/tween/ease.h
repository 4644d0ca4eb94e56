#pragma once

namespace engine {

/// Shape of a tween's progress over time.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  OutBounce,
};

/// Eased progress for `t` in [0, 1] (clamped); 0 maps to 0 and 1 to 1, back and elastic curves overshoot between.
float EaseValue(Ease ease, float t);

}  // namespace engine
