#pragma once

#include <cstdint>
#include <vector>

#include "game/services/popup_base.h"

namespace engine {
class ContentSizeFitter;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A notice at the top of the screen, played by its animator; it closes after five seconds of
/// wall-clock time.
class TopPopup : public PopUpBase {
 public:
  /// Wall-clock seconds the notice stays.
  static constexpr double kShowSeconds = 5;

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> txtMessage;
  engine::Ref<engine::Image> imgIcon;
  engine::Ref<engine::ContentSizeFitter> fitter;
  std::vector<engine::Ref<engine::Button>> buttons;
  std::vector<engine::Ref<engine::Text>> buttonTexts;
  /// Wall-clock milliseconds when it opened.
  int64_t openTime = 0;
  bool isActive = false;

  PopupType GetPopupType() override { return PopupType::TopPopup; }
  void Open(const PopUpInfo& info) override;
  void Close() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<TopPopup>& t);

 private:
  engine::Routine RefreshLayout();
};

/// A teaser played by its animator; it reports closed three seconds (game time) after it opened.
class TeasingPopup : public PopUpBase {
 public:
  static constexpr float kShowSeconds = 3;

  engine::Ref<engine::Text> teasingTitle, count;
  engine::Ref<engine::GameObject> content;
  /// Game time when it hides; 0 when it is not showing.
  float openTime = 0;

  PopupType GetPopupType() override { return PopupType::TeasingPopup; }
  void Open(const PopUpInfo& info) override;
  /// Hides it now, as the timer would.
  void Close() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<TeasingPopup>& t);
};

/// Turns an icon in fixed steps (a spinner in popup content).
class SimpleRotation : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> _mainIcon;
  float _timeStep = 0.05f;
  float _oneStepAngle = 36;
  float _startTime = 0;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<SimpleRotation>& t);
};

}  // namespace game
