/*
 * Drives one end-of-round panel from its first binding to the payout. Init wires the buttons and
 * records the resting positions; Show then starts ShowRoutine, which slides the parts in, waits,
 * and writes the amount. Both claims end in Pay and work on GoldManager::lastGoldValue, the shared
 * pending amount, which they set to zero once it is paid. The double claim goes through an advert
 * callback, so its payment arrives later than the click. Init has to run before Show, because the
 * slides are measured from the positions it stores.
 */
#include "game/ui/victory_view.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/l10n/number_format.h"
#include "engine/reflect/type_builder.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/ui/gold_manager.h"
#include "game/ui/ui_controller.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

// Null when either the platform object or its player record is absent, so callers test one pointer
// instead of two.
PlayerInfo* Player() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk ? sdk->PlayerInfo.get() : nullptr;
}

/// Tweens one axis (0 x, 1 y) of a rect's anchored position from `from` to `to`, linear.
Tween Slide(RectTransform* rt, int axis, float from, float to, float seconds) {
  // Both ends begin as copies of the current position, so the axis that is not animated keeps its
  // value.
  Vector2 start = rt->anchoredPosition();
  Vector2 end = start;
  (axis == 0 ? start.x : start.y) = from;
  (axis == 0 ? end.x : end.y) = to;
  // Moves the rect to its starting point at once, so it is not seen at rest before the tween's
  // first step.
  rt->SetAnchoredPosition(start);
  return Tweens::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, end,
                    seconds)
      .SetEase(Ease::Linear)
      .SetTarget(rt);
}

}  // namespace

// Old listeners are removed before new ones are added, so a second Init does not make one click
// pay twice. The callbacks hold a Ref and test it, because a click may find the panel gone.
void VictoryView::Init(UIView* view) {
  uiView = view;
  Ref<VictoryView> self = this;
  if (Button* b = btnClaim.Get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self] { if (VictoryView* v = self.Get()) v->BtnClaim(); }, this);
  } else {
    Log::Error("VictoryView {}: no claim button", gameObject()->name());
  }
  if (Button* b = btnX2Claim.Get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self] { if (VictoryView* v = self.Get()) v->btnClaimX2(); }, this);
  } else {
    Log::Error("VictoryView {}: no double-claim button", gameObject()->name());
  }
  // The resting places must be read while nothing is sliding; a position taken in mid-slide would
  // become the new resting place.
  if (RectTransform* f = Frame.Get()) startPosFrame = f->anchoredPosition().x;
  if (RectTransform* c = Crown.Get()) startPosCrown = c->anchoredPosition().y;
}

void VictoryView::Show() {
  if (PlayerInfo* player = Player()) {
    // The event carries the count before this show: a stored 4 is reported as 4 and saved as 5. At
    // the largest int the counter stays put instead of overflowing.
    const int n = player->victoryCnt();
    player->SetVictoryCnt(n < std::numeric_limits<int>::max() ? n + 1 : n);
    if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEvent("SHOW_VICTORY", "count", static_cast<int64_t>(n));
  }
  if (GameObject* c = content.Get()) c->SetActive(true);
  if (Button* x2 = btnX2Claim.Get()) {
    AdsManager* ads = AdsManager::instance.Get();
    // The double claim is offered only when a rewarded advert is ready at this moment; a missing
    // advert service hides the button too.
    x2->gameObject()->SetActive(ads && ads->isRewardedReady());
  }
  // A show over a show starts the slides and the wait again instead of running two of each.
  if (showRoutine_.IsRunning()) StopCoroutine(showRoutine_);
  showRoutine_ = StartCoroutine(ShowRoutine());
  SoundManager::PlaySound(type == EquipViewTypes::Victory ? SoundsTitles::showVictory : SoundsTitles::death);
}

Routine VictoryView::ShowRoutine() {
  // Tweens from an earlier show are ended first, otherwise two of them would write the same
  // position.
  StopAnimations();
  // With a resting x of 40 and an initPos of 1600, the frame starts at -1560 and reaches 40 after
  // fadeTime seconds.
  if (RectTransform* f = Frame.Get()) frameSlide_ = Slide(f, 0, startPosFrame - initPos, startPosFrame, fadeTime);
  if (RectTransform* c = Crown.Get()) crownSlide_ = Slide(c, 1, startPosCrown - initPos, startPosCrown, fadeTime);
  // A relative full turn ends at the angle it began with, so the restart of the endless loop shows
  // no jump.
  if (RectTransform* e = ImageEffect.Get())
    spin_ = TweenLocalRotate(e->transform(), Vector3(0, 0, 360), kSpinSeconds)
                .SetRelative()
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Restart);
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  co_await WaitForSeconds(kAmountDelay);
  // The minimum is checked after the wait, so gold that became pending during the delay still
  // counts, and UpdateMoney then writes the final figure.
  if (GoldManager::lastGoldValue < kMinGold) GoldManager::AddPending(kMinGold);
  UpdateMoney();
}

void VictoryView::StopAnimations() {
  spin_.Kill();
  frameSlide_.Kill();
  crownSlide_.Kill();
}

void VictoryView::Hide() {
  if (GameObject* c = content.Get()) c->SetActive(false);
  UI_Controller::victoryLastShowTime = Time::time() + UI_Controller::kVictoryPause;
  // An endless spin left running would pile up one more tween with every show.
  spin_.Kill();
}

void VictoryView::Pay(int amount) {
  prevMoneyVal = amount;
  if (PlayerInfo* player = Player())
    player->AddGold(amount);
  else
    Log::Error("VictoryView: no player record; {} gold not paid", amount);
  if (FAnalytics* a = FAnalytics::Instance.Get())
    a->EarnVirtualCurrency("GOLD", static_cast<int64_t>(amount));
}

void VictoryView::BtnClaim() {
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  // The pending amount must be read here, before it is cleared below; after that a repeated click
  // pays 0.
  Pay(GoldManager::lastGoldValue);
  if (UIView* v = uiView.Get())
    v->HideView(type);
  else
    Hide();
  GoldManager::lastGoldValue = 0;
  // Raised last, so listeners already find the pending gold at zero.
  OnFirstBtnClick.Invoke(type);
}

void VictoryView::btnClaimX2() {
  if (UIView* v = uiView.Get()) v->HideView(EquipViewTypes::Victory);
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  AdsManager* ads = AdsManager::instance.Get();
  if (!ads) {
    Log::Error("VictoryView: no advert service; the double claim pays nothing");
    return;
  }
  // The advert can outlast the panel, so the reward callback checks the Ref before it touches any
  // member.
  Ref<VictoryView> self = this;
  ads->ShowRewarded([self] {
    if (VictoryView* v = self.Get()) v->AddGoldAfterRewarded();
  });
}

void VictoryView::AddGoldAfterRewarded() {
  // Doubling is done in 64 bits and then capped: 1,500,000,000 pending gives 3,000,000,000, which
  // is paid as 2,147,483,647 rather than wrapping to a negative amount.
  const int64_t doubled = 2 * static_cast<int64_t>(GoldManager::lastGoldValue);
  Pay(static_cast<int>(std::min<int64_t>(doubled, std::numeric_limits<int>::max())));
  GoldManager::lastGoldValue = 0;
  if (UIView* v = uiView.Get())
    v->HideView(type);
  else
    Hide();
  OnSecondBtnClick.Invoke(type);
}

void VictoryView::UpdateMoney() {
  Text* t = moneyCount.Get();
  if (!t) return;
  std::string amount = "+";
  amount += FormatNumber(GoldManager::lastGoldValue, "N0");
  t->SetText(std::move(amount));
}

// Names are case-sensitive here: "crown" is a decoration object and "Crown" the rect that slides.
// Values set at run time, such as uiView and the resting positions, are not registered.
void VictoryView::Reflect(TypeBuilder<VictoryView>& t) {
  using V = VictoryView;
  t.Field("type", &V::type)
      .Field("moneyCount", &V::moneyCount)
      .Field("content", &V::content)
      .Field("moneyIco", &V::moneyIco)
      .Field("crown", &V::crown)
      .Field("btnClaim", &V::btnClaim)
      .Field("btnX2Claim", &V::btnX2Claim)
      .Field("Frame", &V::Frame)
      .Field("Crown", &V::Crown)
      .Field("ImageEffect", &V::ImageEffect)
      .Field("fadeTime", &V::fadeTime)
      .Field("initPos", &V::initPos)
      .Field("shakeSize", &V::shakeSize);
}

}  // namespace game
