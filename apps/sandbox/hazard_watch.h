#pragma once

#include <map>
#include <string>

namespace sandbox {

/// Tells what the level's hazards do, one line per change: a bomb's fuse lit and its blast with the NPCs
/// it caught, a guillotine taking an NPC onto its bench, its blade dropping and rising again.
class HazardWatch {
 public:
  /// Looks at every live bomb and guillotine once; the runner calls it after each frame.
  void Look();

 private:
  /// Last state told, by item id: a bomb's 0 armed, 1 fuse burning, 2 blasted; a guillotine's state.
  std::map<std::string, int> told_;
};

}  // namespace sandbox
