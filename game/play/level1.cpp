/*
 * Listens to the victory view's two claim events while enabled and opens what comes next. OnStart
 * makes the handlers live and EndLevel silences them, so a click outside that span does nothing
 * even though the events are still bound.
 */
#include "game/play/level1.h"

#include "engine/reflect/type_builder.h"
#include "game/equipment/game_manager.h"
#include "game/services/ads_manager.h"
#include "game/ui/lucky_spin_view.h"
#include "game/ui/victory_view.h"

namespace game {

void Level1::OnEnable() {
  VictoryView::OnFirstBtnClick.Add(this, &Level1::OnFirstBtnClick);
  VictoryView::OnSecondBtnClick.Add(this, &Level1::OnSecondBtnClick);
}

void Level1::OnDisable() {
  VictoryView::OnFirstBtnClick.Remove(this, &Level1::OnFirstBtnClick);
  VictoryView::OnSecondBtnClick.Remove(this, &Level1::OnSecondBtnClick);
}

void Level1::OnStart() {
  if (GameManager* hub = GameManager::Instance.Get()) uiView = hub->UiView;
  isInit = true;
}

void Level1::OnFirstBtnClick(EquipViewTypes type) {
  (void)type;
  if (!isInit) return;
  UIView* views = uiView.Get();
  LuckySpinView* spin = views ? views->FindView<LuckySpinView>(EquipViewTypes::LuckySpin) : nullptr;
  // The spin wins over the ad: when it can show, the method returns before the ad service is
  // asked. Otherwise a ready interstitial is still held back if a rewarded ad has just been shown.
  if (spin && spin->CanShow()) {
    views->ShowView(EquipViewTypes::LuckySpin);
    return;
  }
  AdsManager* ads = AdsManager::instance.Get();
  if (ads && ads->isInterstitialReady() && !ads->isRewardedShownJustNow()) ads->ShowInterstitial("");
}

void Level1::OnSecondBtnClick(EquipViewTypes type) {
  (void)type;
  if (!isInit) return;
  if (UIView* views = uiView.Get()) views->ShowView(EquipViewTypes::LuckySpin);
}

void Level1::Reflect(engine::TypeBuilder<Level1>& t) { t.Field("uiView", &Level1::uiView); }

}  // namespace game
