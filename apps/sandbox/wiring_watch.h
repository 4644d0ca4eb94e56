#pragma once

#include <string>

namespace sandbox {

/// Tells what the scene-wiring pieces of a level's "WiringArea" do: the door opening on its timer, the lamp
/// changing colour, the spawner putting out a crate, the crate teleported onto the pad and the sign turning.
class WiringWatch {
 public:
  /// Looks at the area once a frame; the runner calls it after each frame.
  void Look();

 private:
  bool seen_ = false;
  bool doorShut_ = true;
  bool lampLit_ = false;
  int spawned_ = 0;
  bool onPad_ = false;
  std::string sign_;
};

}  // namespace sandbox
