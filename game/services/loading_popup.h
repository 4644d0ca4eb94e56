#pragma once

#include "game/services/popup_base.h"

namespace engine {
class RichText;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The "loading" notice: slides up and stays until its close button or the manager closes it.
class LoadingPopup : public PopUpBase {
 public:
  static constexpr float fadeTime = 1;
  static constexpr float delay = 5;
  static constexpr float initPos = 700;
  static constexpr float shakeSize = 2;

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::RichText> title, body;
  engine::Ref<engine::Button> close;
  /// Taken from `content` at onStart.
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::RectTransform> rectTransform;
  float startPos = 0;

  PopupType GetPopupType() override { return PopupType::LoadingPopup; }
  void onStart() override;
  void Open(const PopUpInfo& info) override;
  void Close() override;

  static void Reflect(engine::TypeBuilder<LoadingPopup>& t);
};

}  // namespace game
