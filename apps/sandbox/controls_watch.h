#pragma once

#include <string>

#include "engine/core/core.h"

namespace sandbox {

/// Tells what happens on the input and camera kit's course: which device drives the hero, where she
/// walks, how far the camera hangs behind and when a wall pulls it in, when she leaves the ground and
/// lands, what she looks at, when she sits in the cart and gets out, and what she picks up.
class ControlsWatch {
 public:
  /// Looks at the course once a frame; the runner calls it after each frame.
  void Look();

 private:
  bool seen_ = false;
  engine::Ref<engine::GameObject> hero_;
  engine::Ref<engine::GameObject> cart_;
  engine::Ref<engine::GameObject> crate_;
  std::string driven_;
  std::string mode_;
  std::string device_;
  std::string prompts_;
  std::string focus_;
  std::string heroParent_;
  std::string crateParent_;
  bool grounded_ = false;
  bool pulledIn_ = false;
  bool easingOut_ = false;
  float closest_ = 0;
  // The camera has hung at its full distance since the avatar was taken.
  bool reachedFull_ = false;
  engine::Vector3 lastReport_;
  int sinceReport_ = 0;
};

}  // namespace sandbox
