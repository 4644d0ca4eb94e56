#pragma once

#include <map>
#include <string>

#include "game/services/sound_manager.h"

namespace game {

/// Counts the sounds the game asks the sound service for, by clip name. Listen after the game state
/// has been reset (the reset clears the service's listeners).
class SoundTrace {
 public:
  ~SoundTrace() { Stop(); }
  void Listen() {
    Stop();
    token_ = SoundManager::onPlayRequested.AddListener([this](std::string name) { ++counts_[name]; });
  }
  int Count(const std::string& name) const {
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
  }
  int Count(SoundsTitles title) const {
    auto clip = SoundList::ClipOf(title);
    return clip ? Count(*clip) : 0;
  }

 private:
  void Stop() {
    if (token_ >= 0) SoundManager::onPlayRequested.RemoveListener(token_);
    token_ = -1;
  }
  std::map<std::string, int> counts_;
  int token_ = -1;
};

}  // namespace game
