#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {
class EquipmentPassport;
class PopUpInfo;
}

namespace sandbox {

/// Tells what the player sees of the views, popups and new items: each view opened or closed, each popup
/// asked for with its title and buttons, each popup shown (with how many wait behind it) and closed, and where each
/// item put into the level came to rest at the end of the frame it was made in, with its height above the
/// ground below it.
class UiWatch {
 public:
  UiWatch();
  ~UiWatch();
  UiWatch(const UiWatch&) = delete;
  UiWatch& operator=(const UiWatch&) = delete;

  /// Reports the items made during the frame that just ran; the runner calls it after each frame.
  void AfterFrame();

 private:
  void OnViewOpened(bool opened);

  int viewToken_ = 0;
  int itemToken_ = 0;
  int popupToken_ = 0;
  int popupOpenToken_ = 0;
  /// The view last opened, named in the next close.
  std::string lastOpened_;
  /// The popup request last told as shown.
  const game::PopUpInfo* announced_ = nullptr;
  std::vector<std::shared_ptr<game::EquipmentPassport>> made_;
};

}  // namespace sandbox
