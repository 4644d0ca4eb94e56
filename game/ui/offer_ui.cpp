/*
 * Runs the offer's countdown and slides its panel between the resting place and a spot initPos
 * below it. Init must come first: it reads the resting position and starts the 20-minute clock,
 * which runs whether or not the panel is showing. Show and Hide share one tween, and Update
 * refreshes the countdown only while isShowing is set, closing the panel when time runs out.
 */
#include "game/ui/offer_ui.h"

#include <fmt/format.h>

#include "engine/core/wall_clock.h"
#include "engine/reflect/type_builder.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

int64_t NowMilliseconds() { return WallClock::Now().ToUnixMilliseconds(); }

}  // namespace

void OfferUI::Init(UIView* _uiView) {
  uiView = _uiView;
  RectTransform* rect = rectTransform.Get();
  // Read once: a later Init finds the panel already moved out of place.
  if (rect && !startPosRead_) {
    startPos = rect->anchoredPosition().y;
    startPosRead_ = true;
  }
  // Stops a slide still running, which would otherwise go on overwriting the height set below.
  slide_.Kill();
  SetPanelY(startPos - initPos);
  startTime = NowMilliseconds() + kOfferMilliseconds;
}

void OfferUI::SetPanelY(float y) {
  if (RectTransform* rect = rectTransform.Get()) rect->SetAnchoredPosition(Vector2(rect->anchoredPosition().x, y));
}

// The steps go through handles checked on use, so the panel or its rectangle may be destroyed
// mid-slide. With no rectangle it returns an empty tween, which Hide tests for.
Tween OfferUI::Slide(float y) {
  slide_.Kill();
  Ref<RectTransform> rect = rectTransform;
  if (!rect) return {};
  Ref<OfferUI> self = this;
  slide_ = Tweens::To([rect] { return rect.Get() ? rect.Get()->anchoredPosition().y : 0.0f; },
                      [self](float v) {
                        if (OfferUI* o = self.Get()) o->SetPanelY(v);
                      }, y, fadeTime)
               .SetEase(Ease::Linear)
               .SetTarget(rect.Get());
  return slide_;
}

// Show does not check this itself, so a caller must ask first. After a showing at 50 s, the
// default pause makes it say no up to and including 170 s.
bool OfferUI::CanShow() {
  if (offerShownCnt >= kMaxShows) return false;
  return Time::time() > lastTimerShown;
}

void OfferUI::Show() {
  if (GameObject* c = content.Get()) c->SetActive(true);
  SetPanelY(startPos - initPos);
  Slide(startPos);
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  isShowing = true;
  ++offerShownCnt;
  lastTimerShown = Time::time() + delayOfferShownTimer;
}

void OfferUI::Hide() {
  isShowing = false;
  Tween out = Slide(startPos - initPos);
  Ref<GameObject> panel = content;
  // The content stays active until it has slid out; with no tween to wait for, it is switched off
  // at once.
  if (out.IsValid())
    out.OnComplete([panel] {
      if (GameObject* c = panel.Get()) c->SetActive(false);
    });
  else if (GameObject* c = panel.Get())
    c->SetActive(false);
}

std::string OfferUI::FormatRemaining(int64_t milliseconds) {
  if (milliseconds <= 0) return "00:00";
  // 1,199,500 ms gives 1199 s and "19:59"; a full hour would wrap round to "00:00".
  const int64_t seconds = milliseconds / 1000;
  return fmt::format("{:02}:{:02}", (seconds / 60) % 60, seconds % 60);
}

void OfferUI::Update() {
  if (!isShowing) return;
  const int64_t left = startTime - NowMilliseconds();
  remainingTime = left > 0 ? static_cast<double>(left) / 1000.0 : 0.0;
  if (Text* t = timer.Get()) t->SetText(FormatRemaining(left));
  if (left > 0) return;
  // The offer is over: the countdown stays at 00:00 and the panel goes.
  if (UIView* v = uiView.Get())
    v->HideView(EquipViewTypes::Offer);
  else
    Hide();
}

void OfferUI::Reflect(TypeBuilder<OfferUI>& t) {
  t.Field("content", &OfferUI::content)
      .Field("timer", &OfferUI::timer)
      .Field("rectTransform", &OfferUI::rectTransform)
      .Field("fadeTime", &OfferUI::fadeTime)
      .Field("initPos", &OfferUI::initPos)
      .Field("shakeSize", &OfferUI::shakeSize)
      .Field("delayOfferShownTimer", &OfferUI::delayOfferShownTimer);
}

}  // namespace game
