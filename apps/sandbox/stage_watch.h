#pragma once

#include <map>
#include <string>

namespace sandbox {

/// Tells what the player sees of a stage and its rewards, one line per change: the loading screen and its
/// texts, each zombie wave with what it brought, the crystal's health, the stage won or lost, and gold paid into the player record.
class StageWatch {
 public:
  /// Looks at the waves, the crystal and the player record once; the runner calls it after each frame.
  void Look();

 private:
  int waveCount_ = 0;
  bool playing_ = false;
  /// Crystal health last told, by item id.
  std::map<std::string, int> crystals_;
  int gold_ = -1;
  /// The loading screen: shown since when, and the text last told.
  bool loading_ = false;
  float loadingSince_ = 0;
  std::string loadingText_;
};

}  // namespace sandbox
