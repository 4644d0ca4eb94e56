#pragma once

#include <vector>

#include "game/services/popup_base.h"

namespace engine {
class RichText;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The popup with a title, a message, an icon and up to as many buttons as the content gives; it
/// slides up from below and stays until a button or the close button closes it.
class SimplePopup : public PopUpBase {
 public:
  static constexpr float fadeTime = 1;
  static constexpr float delay = 5;
  static constexpr float initPos = 700;
  static constexpr float shakeSize = 2;

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::RichText> Title, Message;
  engine::Ref<engine::Image> ImgIcon;
  engine::Ref<engine::Button> close;
  std::vector<engine::Ref<engine::Button>> buttons;
  std::vector<engine::Ref<engine::RichText>> buttonTexts;
  engine::Ref<engine::RectTransform> rectTransform;
  /// Taken at onStart from `content`.
  engine::Ref<engine::CanvasGroup> canvasGroup;
  /// Resting anchored y.
  float startPos = 0;

  PopupType GetPopupType() override { return PopupType::Simple; }
  void onStart() override;
  void Open(const PopUpInfo& info) override;
  void Close() override;

  static void Reflect(engine::TypeBuilder<SimplePopup>& t);

 private:
  engine::Routine Show();
};

}  // namespace game
