#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/math/math.h"

namespace sandbox {

/// Tells what the player does with the quick-bar and the camera: the bar opening and folding, the weapon it
/// selects, each burst fired from the camera, where the swiped or pinched camera comes to rest, and each target
/// a toilet creature walks up to and opens fire on.
class PlayWatch {
 public:
  PlayWatch();
  ~PlayWatch();
  PlayWatch(const PlayWatch&) = delete;
  PlayWatch& operator=(const PlayWatch&) = delete;

  /// Looks at the bar and the camera once a frame; the runner calls it after each frame.
  void Look();

 private:
  void LookAtToilets();
  int showToken_ = 0;
  int selectToken_ = 0;
  std::optional<bool> lastShown_;
  float lastFireDelay_ = 0;
  /// Where the camera rig was last told to be, and where it stood a frame ago.
  std::optional<engine::Vector3> told_;
  std::optional<engine::Vector3> previous_;
  /// Frames the rig has stood still; it has come to rest after kRestFrames.
  int stillFrames_ = 0;
  static constexpr int kRestFrames = 10;
  /// What was last told of each toilet creature, by item id: its target and whether it was firing.
  std::map<std::string, std::pair<std::string, bool>> toilets_;
};

}  // namespace sandbox
