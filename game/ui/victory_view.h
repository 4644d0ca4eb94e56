#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_view.h"

namespace engine {
class Button;
class RectTransform;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The victory or the defeat panel (by its configured type): shows the pending gold and pays it
/// into the player record on a claim, or twice after a rewarded advert.
class VictoryView : public engine::Behaviour, public iSimpleView {
 public:
  /// The view type this panel answers: Victory or Defeat.
  EquipViewTypes type = EquipViewTypes::Victory;
  /// The amount text.
  engine::Ref<engine::Text> moneyCount;
  engine::Ref<engine::GameObject> content;
  /// Decorations, not used by code.
  engine::Ref<engine::GameObject> moneyIco, crown;
  engine::Ref<engine::Button> btnClaim, btnX2Claim;
  engine::Ref<UIView> uiView;
  /// Slide in on show: Frame horizontally, Crown vertically.
  engine::Ref<engine::RectTransform> Frame, Crown;
  /// Spins behind the panel while it shows.
  engine::Ref<engine::RectTransform> ImageEffect;
  float fadeTime = 0.5f;
  /// How far Frame and Crown start from their resting places.
  float initPos = 1600;
  /// Not used.
  float shakeSize = 0.5f;
  /// Resting horizontal position of Frame and vertical position of Crown, read at Init.
  float startPosFrame = 0, startPosCrown = 0;
  /// The amount the last claim paid (reported with the earn event).
  int prevMoneyVal = 0;

  /// Raised after the plain claim and after the double claim, with the panel's own type.
  static inline engine::Event<EquipViewTypes> OnFirstBtnClick;
  static inline engine::Event<EquipViewTypes> OnSecondBtnClick;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    OnFirstBtnClick.Clear();
    OnSecondBtnClick.Clear();
  }

  /// Seconds one turn of the spin takes.
  static constexpr float kSpinSeconds = 8.0f;
  /// Seconds before the amount is written.
  static constexpr float kAmountDelay = 0.5f;
  /// Least pending gold a show offers.
  static constexpr int kMinGold = 10;

  void Init(UIView* view) override;
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return type; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// The plain claim: pays the pending gold.
  void BtnClaim();
  /// The double claim: asks for a rewarded advert whose reward pays twice the pending gold.
  void btnClaimX2();
  /// The double payment, run by the advert's reward.
  void AddGoldAfterRewarded();
  /// Writes the pending gold into the amount text ("+1,250").
  void UpdateMoney();

  /// The running spin (empty or dead when none).
  const engine::Tween& spin() const { return spin_; }

  static void Reflect(engine::TypeBuilder<VictoryView>& t);

 private:
  engine::Routine ShowRoutine();
  /// Pays `amount` into the player record and reports it.
  void Pay(int amount);
  void StopAnimations();

  engine::Tween spin_, frameSlide_, crownSlide_;
  engine::Coroutine showRoutine_;
};

}  // namespace game
