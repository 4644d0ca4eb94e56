#pragma once

#include "engine/core/component.h"

namespace engine {

/// The ears of the scene; the pause switch and master volume are shared by the whole world.
class AudioListener : public ToggleableComponent {
 public:
  /// Whether listener pause is on: sources that do not ignore it hold their place.
  static bool pause();
  static void SetPause(bool value);
  /// Master volume 0..1, applied at the output.
  static float volume();
  static void SetVolume(float value);
};

}  // namespace engine
