#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;

namespace detail {

/// Per-world audio state: the enabled sources, the listener switches and the background load queue.
/// Each frame at the animation step it loads one queued clip, then advances every source.
class AudioSystem final : public WorldModule {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// The current world's audio system (made on first use), or null without a world.
  static AudioSystem* Current();

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  const std::vector<AudioSource*>& sources() const { return sources_; }

  bool paused = false;
  float volume = 1.0f;
  AudioLoadQueue loads;

 private:
  void Tick();

  World& world_;
  int hook_ = 0;
  std::vector<AudioSource*> sources_;
};

}  // namespace detail
}  // namespace engine
