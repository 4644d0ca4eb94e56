#pragma once

#include <map>
#include <optional>
#include <string>

namespace sandbox {

/// Tells what the HUD shows as it changes: the tutorial hand coming and going, the NPC list's rows, the
/// money display's gold and gems, and each climb a steered NPC makes (its move and where it ends up).
class HudWatch {
 public:
  /// Looks once a frame; the runner calls it after each frame.
  void Look();

 private:
  void LookAtClimbers();
  bool handShown_ = false;
  /// When the hand last went out of sight; a gap shorter than kHandGap is not a going.
  std::optional<float> goneSince_;
  static constexpr float kHandGap = 0.5f;
  std::string rows_ = "none";
  std::string money_;
  /// Per NPC item id: the move it is climbing, empty when it is not.
  std::map<std::string, std::string> climbing_;
};

}  // namespace sandbox
