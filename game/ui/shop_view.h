#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/ui/shop_item_ui.h"
#include "game/ui/ui_view.h"

namespace engine {
class ContentSizeFitter;
class RectTransform;
class Sprite;
class Template;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class ShopLeftButtonUI;

/// The shop: page buttons on the left and a scrolling grid of the page's offers, each a record
/// priced in gold or one rewarded advert. The purchase rules are shared with the inventory's
/// priced cards.
class ShopView : public engine::Behaviour, public iSimpleView {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;
  /// Runs once an item has been granted, with the catalogue record bought.
  using Granted = std::function<void(const PassportPtr&)>;
  using Pages = std::vector<std::pair<EquipmentCategory, std::vector<EquipmentCategory>>>;

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> title;
  engine::AssetRef<engine::Template> shopItemPref, leftBtnPref;
  /// The cards' container.
  engine::Ref<engine::RectTransform> storeItemsContainer;
  /// The size fitter of the scrolling content the cards sit in.
  engine::Ref<engine::ContentSizeFitter> upperContentSizeFitter;
  engine::Ref<engine::Transform> leftBtnContainer;
  /// One icon a page, in page order.
  std::vector<engine::AssetRef<engine::Sprite>> leftBtnIcons;
  /// Page category and the item categories it lists, in page order.
  Pages categoriesDict;
  std::vector<engine::Ref<ShopItemUI>> itemUis;
  /// In page order.
  std::vector<engine::Ref<ShopLeftButtonUI>> leftButtonsUis;
  int currentPage = 0;

  /// Seconds the size fitter stays off after a redraw, so the grid settles first.
  static constexpr float kFitterPause = 0.01f;

  ShopView();

  void Init(UIView* uiView) override { (void)uiView; }
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::Shop; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// The purchase rules: enough gold pays at once; a gem price is one rewarded advert whose reward
  /// grants the item; otherwise a popup or the `wrong` sound. An item that would find no free slot
  /// or stack is refused before anything is paid. `offer` limits the rules to one price (the
  /// shop's cards); `granted` runs after each grant. Returns whether the item was granted at once.
  bool BuyItem(const PassportPtr& pass, Granted granted = {}, ShopPrice offer = ShopPrice::Any);
  /// Pays (`paid` says how: Advert never charges gold) and puts the item into the player's
  /// inventory (gold packs add gold). Refuses, charging and granting nothing, when gold falls
  /// short or there is no room. Returns whether the item was granted.
  bool BuyConfirm(const PassportPtr& pass, ShopPrice paid = ShopPrice::Gold);
  /// Selects the last page and shows the shop.
  void ShowGemsPage();

  /// The offers of the current page in card order, each with the price its card asks for.
  std::vector<std::pair<PassportPtr, ShopPrice>> Offers() const;

  static void Reflect(engine::TypeBuilder<ShopView>& t);

 private:
  void DrawStoreOffers();
  void LoadLeftButtons();
  void ClearView();
  void UpdateFitter();
  void SelectPage(ShopLeftButtonUI* button);
  engine::Routine ResumeFitter();
  /// Whether the record's item finds a stack or a free slot; says why not in a popup when not.
  static bool HasRoomFor(const PassportPtr& pass);
};

}  // namespace game
