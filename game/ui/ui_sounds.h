#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "game/services/sounds_titles.h"

namespace game {

/// The views' clicks and cues: clips "Sounds/<name>" played as one-shots on the view registry's
/// audio source. A clip that does not load is logged once by name and stays silent.
class UiSounds {
 public:
  /// The source every cue plays on (the registry's); none keeps the cues silent.
  static inline engine::Ref<engine::AudioSource> source;
  /// Back to the start-up statics (game::ResetGameState calls it through UIView).
  static void ResetStatics() {
    source.Reset();
    missing().clear();
  }

  static void PlayClip(std::string_view name);
  /// The clip named after the title ("appear", "clickSilent", "wrong").
  static void PlaySound(SoundsTitles title);
  static std::string_view NameOf(SoundsTitles title);

 private:
  static std::set<std::string, std::less<>>& missing() {
    static std::set<std::string, std::less<>> names;
    return names;
  }
};

}  // namespace game
