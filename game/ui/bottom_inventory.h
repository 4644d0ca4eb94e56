#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/ui/ui_view.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Sprite;
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class BottomInventoryItemUI;
class EquipmentPassport;

/// The quick-bar at the bottom of the screen: the bare hand and the ranged weapons the player may
/// use, a large active button that folds the strip in and out, and fire controls that send a burst
/// from the camera's fire point toward what the screen centre looks at.
class BottomInventory : public engine::Behaviour, public iSimpleView {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The bar object.
  engine::Ref<engine::GameObject> content;
  /// The fire controls, shown only while a weapon other than the hand is selected.
  engine::Ref<engine::GameObject> controls;
  /// The button template (a BottomInventoryItemUI).
  engine::AssetRef<engine::Template> itemPref;
  engine::Ref<engine::Transform> itemsParent;
  /// Button backgrounds, taken in rotation.
  std::vector<engine::AssetRef<engine::Sprite>> bgIcons;
  /// Picture and button of the active (selected-weapon) button.
  engine::Ref<engine::Image> activeIcon;
  engine::Ref<engine::Button> activeBtn;
  /// The live buttons, in bar order.
  std::vector<engine::Ref<BottomInventoryItemUI>> itemsList;
  /// The catalogue record of the bare hand, found on the first show.
  PassportPtr hand;
  engine::Ref<UIView> uiView;
  /// The bar's rectangle, taken from content at Init.
  engine::Ref<engine::RectTransform> rectTransform;
  float fadeTime = 0.2f;
  float initPos = 205;
  float shakeSize = 0.5f;
  /// Vertical anchored position when open; folded it is startPos - initPos.
  float startPos = 97.8f;
  /// True on opening, false on folding.
  static inline engine::Event<bool> onBottomInventoryShow;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onBottomInventoryShow.Clear(); }
  bool isShowing = false;
  /// The selected record: the hand or a weapon.
  PassportPtr currentEquipment;
  /// Game time before which no new burst starts.
  float fireDelay = 0;
  float fireDelayTime = 1;
  /// Item categories on the bar, in order.
  std::vector<EquipmentCategory> categories{EquipmentCategory::MagicStaff, EquipmentCategory::Bows,
                                            EquipmentCategory::FireArms};

  /// Reach of the aiming ray from the screen centre.
  static constexpr float kAimReach = 100;
  /// Seconds between the shots of a burst.
  static constexpr float kShotInterval = 0.1f;
  /// Push of a record whose itemSpeed is 0.
  static constexpr float kDefaultSpeed = 1000;

  void OnEnable() override;
  void OnDisable() override;

  void Init(UIView* _uiView) override;
  /// A toggle: opens a folded bar, folds an open one.
  void Show() override;
  /// Folds the bar; the buttons stay.
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::BottomInventory; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// The fire button: starts a burst unless the hand is selected or the cool-down runs.
  void FireCameraPressed();
  /// A record was changed; the bar is rebuilt when it belongs to one of its categories.
  void OnEquipmentChange(PassportPtr pass);
  /// A button was chosen (nothing changes in the crystal-defence scene).
  void SetCurrentBottomEquipment(PassportPtr pass);
  /// The bar disappears while the player steers an NPC, and the hand is selected.
  void IsUnderControl(bool isUnderControl);

  void LoadItems();
  void LoadItemsCategory(EquipmentCategory category);
  void UnloadItems();

  static void Reflect(engine::TypeBuilder<BottomInventory>& t);

 private:
  engine::Routine ShowRoutine();
  engine::Routine FireRoutine();
  /// One shot of `weapon` toward `target`; false (logged) when no projectile template matches.
  bool Fire(const PassportPtr& weapon, engine::Vector3 target);
  /// Tweens (or puts) the bar's vertical anchored position.
  void MoveTo(float y, bool animated);
  float foldedPos() const { return startPos - initPos; }
  /// The hand's catalogue record, looked up once it exists.
  const PassportPtr& Hand();
  /// Appends a button for `record` with background sprite `bgIndex`; false when the template fails.
  bool AddButton(const PassportPtr& record, size_t bgIndex);
};

}  // namespace game
