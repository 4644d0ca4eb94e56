#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_view.h"

namespace engine {
class Button;
class RectTransform;
class RichText;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class SpinItemUI;

/// The prize wheel: eight slots filled afresh at every show; each spin costs one rewarded advert,
/// turns the wheel for 8 s and offers the slot under the pointer in a popup that pays it out.
class LuckySpinView : public engine::Behaviour, public iSimpleView {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;
  using PassportList = std::vector<PassportPtr>;

  engine::Ref<engine::Text> title;
  /// The counter text on the spin button.
  engine::Ref<engine::RichText> btnDailySpin;
  engine::Ref<engine::GameObject> content;
  /// The spin button.
  engine::Ref<engine::Button> btnRoulet;
  /// The close button; held off while the wheel turns.
  engine::Ref<engine::Button> btnClose;
  /// The wheel, turned about its local z axis.
  engine::Ref<engine::RectTransform> spin;
  /// The eight slots in wheel order: slot i sits at 45 * i degrees.
  std::vector<engine::Ref<SpinItemUI>> itemList;
  engine::Ref<UIView> uiView;
  /// Slide values of the panel; not used by code.
  float fadeTime = 0.2f;
  float initPos = 826.1f;
  float shakeSize = 0.5f;
  float startPos = 413.05f;

  /// Spins made since the program started (not saved; the base scene lives as long as the program).
  int rouletCnt = 0;

  /// Spins after which CanShow says no.
  static constexpr int kMaxSpins = 8;
  /// Fewest gold candidates for which CanShow offers the wheel.
  static constexpr int kMinGoldCandidates = 6;
  static constexpr int kSlots = 8;
  static constexpr float kSpinSeconds = 8.0f;

  void Init(UIView* view) override;
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::LuckySpin; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// Whether the wheel may be offered now: spins left, enough gold candidates and an advert ready.
  bool CanShow();
  /// Draws a fresh prize set into the slots.
  void FillSpin();
  /// Catalogue records priced in gold, buildings left out.
  PassportList GetAvailiableItemsGold() const;
  /// Catalogue records priced in gems, gem packs left out.
  PassportList GetAvailiableItemsGems() const;
  /// The spin button: asks for a rewarded advert whose reward turns the wheel.
  void StartSpin();
  /// Turns the wheel by a random 720 to 1439 degrees over 8 s; then GetWinner.
  void StartSpinAfterRewarded();
  /// Offers the slot under the pointer in a popup that pays it on any close.
  void GetWinner();
  /// Pays out the prize of slot `index`; false (with a tip saying why) when nothing was paid.
  bool GetEquipment(int index);

  /// The slot a wheel angle (degrees, any turn) stops on.
  static int WinnerIndex(float zDegrees);
  /// Whether the wheel is turning now.
  bool isSpinning() const { return turn_.IsActive(); }

  static void Reflect(engine::TypeBuilder<LuckySpinView>& t);

 private:
  void UpdateCounter();
  void SetSpinControls(bool on);
  /// The slot to award for a landing on `index`: itself, else the nearest filled one before it.
  int FilledSlotFrom(int index) const;
  /// Whether an item prize of `pass` would find room in the player's inventory.
  static bool HasRoomFor(const PassportPtr& pass);

  engine::Tween turn_;
};

}  // namespace game
