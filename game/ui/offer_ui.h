#pragma once

#include <cstdint>
#include <string>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_view.h"

namespace engine {
class RectTransform;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The offer panel with its 20-minute countdown; it slides up into place and back down. No code
/// shows it; at most three showings a program run, at least 120 s apart.
class OfferUI : public engine::Behaviour, public iSimpleView {
 public:
  engine::Ref<engine::GameObject> content;
  /// The countdown, "mm:ss".
  engine::Ref<engine::Text> timer;
  /// The panel's rectangle, slid vertically.
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<UIView> uiView;
  float fadeTime = 0.2f;
  /// How far below its resting place the panel waits.
  float initPos = 1350.0f;
  /// Not used by code.
  float shakeSize = 0.5f;
  /// The panel's resting vertical position, read at the first Init.
  float startPos = 0.0f;
  /// When the offer ends (local wall clock, milliseconds since 1970).
  int64_t startTime = 0;
  /// Seconds left at the last countdown step.
  double remainingTime = 0;
  bool isShowing = false;
  int offerShownCnt = 0;
  /// Game time before which the offer may not show again.
  float lastTimerShown = 0;
  float delayOfferShownTimer = 120.0f;

  /// How long an offer runs.
  static constexpr int64_t kOfferMilliseconds = 20 * 60 * 1000;
  /// Showings after which CanShow says no.
  static constexpr int kMaxShows = 3;

  void Init(UIView* _uiView) override;
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::Offer; }
  engine::GameObject* GetGameObject() override { return gameObject(); }
  void Update() override;

  /// Whether the offer may show now: fewer than three showings and the pause after the last one over.
  bool CanShow();
  /// The countdown text of `milliseconds` left: whole minutes of the hour and seconds, "mm:ss".
  static std::string FormatRemaining(int64_t milliseconds);

  static void Reflect(engine::TypeBuilder<OfferUI>& t);

 private:
  void SetPanelY(float y);
  /// Slides the panel to `y` over fadeTime, linear.
  engine::Tween Slide(float y);

  bool startPosRead_ = false;
  engine::Tween slide_;
};

}  // namespace game
