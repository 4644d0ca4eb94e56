#pragma once

#include <vector>

#include "game/services/popup_base.h"

namespace engine {
class RichText;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The popups that slide in from the side, shake their parts and close by themselves after a delay.
class SidePopup : public PopUpBase {
 public:
  static constexpr float fadeTime = 1;

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::RectTransform> rectTransform;

  void onStart() override;

 protected:
  /// Slide in, fade in, shake `parts`, stay `delay` seconds, close.
  engine::Routine Show(std::vector<engine::Transform*> parts, float initPos, float delay, float shakeSize);
  /// The slide out without a close report.
  void Hide(float initPos);
  float HalfWidth() const;
};

/// A message with a picture that shows for a while; answers Simple when it comes first among the views.
class DialogPopup : public SidePopup {
 public:
  static constexpr float delay = 10;
  static constexpr float initPos = 500;
  static constexpr float shakeSize = 0.1f;

  engine::Ref<engine::RichText> title, body;
  engine::Ref<engine::Image> pic;

  PopupType GetPopupType() override { return PopupType::Simple; }
  void Open(const PopUpInfo& info) override;
  void Close() override;

  static void Reflect(engine::TypeBuilder<DialogPopup>& t);
};

/// The congratulation on a new item: lets the queue move on as soon as it shows.
class Congrat : public SidePopup {
 public:
  static constexpr float delay = 5;
  static constexpr float initPos = 500;
  static constexpr float shakeSize = 0.2f;

  engine::Ref<engine::Text> fishTitle, fishWeight, expTxt;
  engine::Ref<engine::Image> fishPic;
  std::vector<engine::Ref<engine::Image>> stars;
  engine::Ref<engine::GameObject> experincePanel;

  PopupType GetPopupType() override { return PopupType::Congratulation; }
  void Open(const PopUpInfo& info) override;
  void Close() override;

  static void Reflect(engine::TypeBuilder<Congrat>& t);
};

}  // namespace game
