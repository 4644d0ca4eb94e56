#pragma once

#include <string>
#include <vector>

namespace engine {

/// One sound the headless mixer is playing.
struct PlayingSound {
  std::string objectName;
  std::string clipName;
  /// volume × (mute ? 0 : 1) × group gain (× volumeScale for a one-shot).
  float volume = 0;
  /// Playback position in seconds.
  float time = 0;
  bool oneShot = false;
  /// Actually producing samples: delay over, not held by the listener pause, clip data loaded.
  bool audible = false;
};

/// What the current world's sources play, for tests and the runner's log.
class AudioMixerReport {
 public:
  /// Every playing main clip and one-shot of enabled sources, in the order sources were enabled.
  static std::vector<PlayingSound> Playing();
  /// One line per playing sound: "object: clip t=1.25 vol=0.80".
  static std::string Describe();
};

}  // namespace engine
