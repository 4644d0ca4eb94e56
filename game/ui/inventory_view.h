#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/ui/ui_view.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Sprite;
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class InventoryCategoryBtn;
class InventoryItemUI;

/// The inventory panel: category tabs and a grid of item cards, one per item type of the tab.
class InventoryView : public engine::Behaviour, public iSimpleView {
 public:
  using Tabs = std::vector<std::pair<EquipmentCategory, std::vector<EquipmentCategory>>>;

  engine::Ref<engine::GameObject> content;
  /// Icons of the inventory toggle: close while the panel is in, equip while it is out.
  engine::Ref<engine::GameObject> icoClose, icoEquip;
  engine::AssetRef<engine::Template> categoriesPref;
  std::vector<engine::Ref<InventoryCategoryBtn>> categoriesList;
  engine::AssetRef<engine::Template> itemPref;
  std::vector<engine::Ref<InventoryItemUI>> itemsList;
  engine::AssetRef<engine::Template> categoriesSeparator;
  engine::Ref<engine::Transform> categoriesParent, itemsParent;
  /// One icon a tab, in tab order.
  std::vector<engine::AssetRef<engine::Sprite>> categoriesIcons;
  /// Card backgrounds used in rotation.
  std::vector<engine::AssetRef<engine::Sprite>> bgIcons;
  /// Tab category and the item categories it lists, in tab order.
  Tabs categoriesDict;
  engine::Ref<UIView> uiView;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::RectTransform> rectTransform;
  float fadeTime = 0.2f;
  float initPos = 826.1f;
  float shakeSize = 0.5f;
  /// Horizontal anchored position when shown; hidden it is startPos - initPos.
  float startPos = 413.05f;
  /// True when the panel shows, false when it hides.
  static inline engine::Event<bool> onInventoryShow;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onInventoryShow.Clear(); }
  bool isCatsLoaded = false;
  EquipmentCategory currentCat = EquipmentCategory::NPC;

  InventoryView();

  void Init(UIView* _uiView) override;
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::Inventory; }
  engine::GameObject* GetGameObject() override { return gameObject(); }
  /// Deactivates the panel (outside the sandbox scenes); no event, no tween.
  void CloseView();
  /// A tab's click; None opens the shop instead.
  void ChangeCategory(EquipmentCategory category);
  /// Builds the cards of the item categories: free, then gold ascending, then gems ascending.
  void LoadCats(const std::vector<EquipmentCategory>& cats);
  /// Builds the tabs once.
  void LoadCategoriesBtn();
  void UnloadItems();
  void UnloadCats();

  /// The item categories a tab lists (none for an unknown tab).
  const std::vector<EquipmentCategory>& CategoriesOf(EquipmentCategory tab) const;

  static void Reflect(engine::TypeBuilder<InventoryView>& t);

 private:
  engine::Routine ShowRoutine();
  void MoveTo(float x, bool animated);
  float hiddenPos() const { return startPos - initPos; }
};

}  // namespace game
