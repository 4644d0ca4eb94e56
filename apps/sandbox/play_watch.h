#pragma once

#include <optional>

#include "engine/math/math.h"

namespace sandbox {

/// Tells what the player does with the quick-bar and the camera: the bar opening and folding, the weapon it
/// selects, each burst fired from the camera, and where the swiped or pinched camera comes to rest.
class PlayWatch {
 public:
  PlayWatch();
  ~PlayWatch();
  PlayWatch(const PlayWatch&) = delete;
  PlayWatch& operator=(const PlayWatch&) = delete;

  /// Looks at the bar and the camera once a frame; the runner calls it after each frame.
  void Look();

 private:
  int showToken_ = 0;
  int selectToken_ = 0;
  std::optional<bool> lastShown_;
  float lastFireDelay_ = 0;
  /// Where the camera rig was last told to be, and where it stood a frame ago.
  std::optional<engine::Vector3> told_;
  std::optional<engine::Vector3> previous_;
};

}  // namespace sandbox
