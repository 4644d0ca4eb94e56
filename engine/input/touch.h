#pragma once

#include "engine/math/vector.h"

namespace engine {

/// What a finger did this frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen as seen this frame; positions in pixels, bottom-left origin.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  /// Movement since the last frame (zero on the frame the finger began).
  Vector2 deltaPosition;
  /// Seconds since the touch last changed before this frame (0 on the frame it began).
  float deltaTime = 0.0f;
  /// 1 for a single tap, 2 for a double tap, ...
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
