#pragma once

#include "game/services/popup_base.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A short tip in the middle of the screen; the queue moves on as soon as it shows, and it leaves
/// by itself after a few seconds.
class MiddleTipsPopup : public PopUpBase {
 public:
  static constexpr float fadeTime = 1;
  static constexpr float delay = 5;
  static constexpr float initPos = 700;
  static constexpr float shakeSize = 2;
  /// Seconds the tip stays after it has grown to full size.
  static constexpr float kStay = 4;

  engine::Ref<engine::Text> message;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  /// Taken from the canvas group's object at onStart.
  engine::Ref<engine::RectTransform> rectTransform;
  float startPos = 0;

  PopupType GetPopupType() override { return PopupType::MiddleTip; }
  void onStart() override;
  void Open(const PopUpInfo& info) override;
  void Close() override;

  static void Reflect(engine::TypeBuilder<MiddleTipsPopup>& t);

 private:
  engine::Routine Show(std::string text);
};

}  // namespace game
