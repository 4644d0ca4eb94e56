#pragma once

#include <memory>

#include "engine/input/input_source.h"

namespace engine {

/// Drives Input: pulls each frame's events from the current source and works out what Input reports.
class InputSystem {
 public:
  /// Called once per frame at the input-poll step, before game code reads Input.
  static void BeginFrame(int frame, float unscaledDeltaTime);
  /// Replaces the event source (null: no input).
  static void SetSource(std::shared_ptr<InputSource> source);
  static std::shared_ptr<InputSource> source();
  /// Frame number of the last BeginFrame (-1 before the first).
  static int frame();
  /// Clears all input state, settings, source and logged names (for tests).
  static void Reset();
};

}  // namespace engine
