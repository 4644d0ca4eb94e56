/*
 * Fills the shop with page buttons and offer cards, and carries out purchases. currentPage indexes
 * both categoriesDict and leftButtonsUis, so the two must keep the same order. Show and SelectPage
 * redraw the cards from the list Offers builds. A card's tap goes to BuyItem, which chooses
 * between gold and an advert; BuyConfirm then checks again, delivers the goods and takes any gold.
 * An advert purchase ends later, in the reward callback, so managers are looked up afresh at each
 * stage.
 */
#include "game/ui/shop_view.h"

#include <algorithm>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/sound_manager.h"
#include "game/ui/shop_left_button_ui.h"

namespace game {

using namespace engine;

namespace {

using C = EquipmentCategory;

// Null when there is no platform object, so callers test the result before touching the balance.
PlayerInfo* Player() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk ? sdk->PlayerInfo.get() : nullptr;
}

EquipmentControllerExtensions* Items() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  return eq ? eq->equipmentControllerExt.Get() : nullptr;
}

// Without a hub or a popup manager the message is dropped, and the purchase code carries on with
// the same result.
void Popup(PopupType type, const std::string& title, const std::shared_ptr<Sprite>& icon, const std::string& body,
           bool withClose) {
  GameManager* hub = GameManager::Instance.Get();
  PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
  if (!popups) return;
  auto info = popups->Build(type);
  info->AddTitle(title).AddImage(icon).AddBody(body);
  if (withClose) info->AddButton(LocalizationManager::Localize("Close"), nullptr, true);
  popups->Add(info);
}

}  // namespace

// Each page pairs the category that names its button with the categories whose records it lists.
// Offers walks that list in order, which also settles ties in price.
ShopView::ShopView()
    : categoriesDict{{C::NPC, {C::NPC}},
                     {C::SteelArms, {C::SteelArms, C::MagicStaff, C::Bows, C::Building}},
                     {C::FireArms, {C::FireArms, C::Explosives}},
                     // The gold packs, last so that ShowGemsPage opens them.
                     {C::Gems, {C::Gems}}} {}

void ShopView::Show() {
  if (Text* t = title.Get()) t->SetText(LocalizationManager::Localize(std::string(ToString(EquipViewTypes::Shop))));
  if (GameObject* c = content.Get()) c->SetActive(true);
  // Cards can be drawn before the buttons exist because they depend on currentPage alone. The
  // buttons are made once and kept through Hide, so later calls only set the highlight again.
  DrawStoreOffers();
  if (leftButtonsUis.empty()) LoadLeftButtons();
  if (currentPage >= 0 && currentPage < static_cast<int>(leftButtonsUis.size()))
    if (ShopLeftButtonUI* b = leftButtonsUis[currentPage].Get()) b->HighLight(true);
}

void ShopView::Hide() {
  ClearView();
  if (GameObject* c = content.Get()) c->SetActive(false);
}

void ShopView::ShowGemsPage() {
  // The old highlight goes before currentPage changes: Show only lights the new button and would
  // leave two lit.
  if (currentPage >= 0 && currentPage < static_cast<int>(leftButtonsUis.size()))
    if (ShopLeftButtonUI* b = leftButtonsUis[currentPage].Get()) b->HighLight(false);
  currentPage = static_cast<int>(categoriesDict.size()) - 1;
  // Through the registry when there is one, so it knows the shop is open.
  GameManager* hub = GameManager::Instance.Get();
  UIView* views = hub ? hub->UiView.Get() : nullptr;
  // The comparison matters: if another view were registered as the shop, the registry would open
  // that one instead of this.
  if (views && views->Find(EquipViewTypes::Shop) == this)
    views->ShowView(EquipViewTypes::Shop);
  else
    Show();
}

void ShopView::LoadLeftButtons() {
  std::shared_ptr<Template> pref = leftBtnPref.Get();
  if (!pref) {
    Log::Error("ShopView: no page button template");
    return;
  }
  // One button is added per page, in page order, so a button's place in leftButtonsUis is its page
  // index. SelectPage relies on this.
  for (size_t i = 0; i < categoriesDict.size(); ++i) {
    GameObject* go = Instantiate(pref, leftBtnContainer.Get());
    ShopLeftButtonUI* button = go ? go->GetComponent<ShopLeftButtonUI>() : nullptr;
    if (!button) {
      Log::Error("ShopView: the page button template has no ShopLeftButtonUI");
      if (go) Object::Destroy(go);
      return;
    }
    // There may be fewer icons than pages; the remaining buttons get a null sprite.
    std::shared_ptr<Sprite> icon = i < leftBtnIcons.size() ? leftBtnIcons[i].Get() : nullptr;
    const std::string page(ToString(categoriesDict[i].first));
    go->SetName("Page_" + page);
    button->Init(LocalizationManager::Localize(page), std::move(icon));
    button->HighLight(false);
    Ref<ShopView> self = this;
    Ref<ShopLeftButtonUI> me = button;
    button->OnClick([self, me] {
      if (ShopView* shop = self.Get()) shop->SelectPage(me.Get());
    });
    leftButtonsUis.emplace_back(button);
  }
}

void ShopView::SelectPage(ShopLeftButtonUI* button) {
  auto it = std::find_if(leftButtonsUis.begin(), leftButtonsUis.end(),
                         [button](const Ref<ShopLeftButtonUI>& b) { return b.Get() == button; });
  // A null button is refused even when the search found a match, since it would match a handle
  // whose button is gone.
  if (!button || it == leftButtonsUis.end()) return;
  if (currentPage >= 0 && currentPage < static_cast<int>(leftButtonsUis.size()))
    if (ShopLeftButtonUI* b = leftButtonsUis[currentPage].Get()) b->HighLight(false);
  button->HighLight(true);
  currentPage = static_cast<int>(it - leftButtonsUis.begin());
  DrawStoreOffers();
}

// Gold offers come first, then advert offers, each group cheapest first. Records at 300 gold, at
// 100 gold with 5 gems, and at 2 gems give cards for 100 gold, 300 gold, the 2-gem advert and the
// 5-gem advert.
std::vector<std::pair<ShopView::PassportPtr, ShopPrice>> ShopView::Offers() const {
  std::vector<std::pair<PassportPtr, ShopPrice>> out;
  EquipmentControllerExtensions* items = Items();
  if (!items || currentPage < 0 || currentPage >= static_cast<int>(categoriesDict.size())) return out;
  std::vector<PassportPtr> gold, gems;
  for (EquipmentCategory cat : categoriesDict[currentPage].second)
    if (const auto* types = EquipmentData::TypesOf(cat))
      for (EquipmentType type : *types)
        if (PassportPtr record = items->GetEquipmentByType(type)) {
          // A record priced both ways is offered once for each price; a free one not at all.
          if (record->priceGold > 0) gold.push_back(record);
          if (record->priceGems > 0) gems.push_back(record);
        }
  // Stable, so records of equal price keep the page's order and do not change places between
  // redraws.
  std::stable_sort(gold.begin(), gold.end(), [](const auto& a, const auto& b) { return a->priceGold < b->priceGold; });
  std::stable_sort(gems.begin(), gems.end(), [](const auto& a, const auto& b) { return a->priceGems < b->priceGems; });
  for (auto& r : gold) out.emplace_back(std::move(r), ShopPrice::Gold);
  for (auto& r : gems) out.emplace_back(std::move(r), ShopPrice::Advert);
  return out;
}

void ShopView::DrawStoreOffers() {
  // Runs before the template check, so the previous page's cards go even when no new ones can be
  // made.
  ClearView();
  const auto offers = Offers();
  std::shared_ptr<Template> pref = shopItemPref.Get();
  if (!pref) {
    if (!offers.empty()) Log::Error("ShopView: no card template");
    return;
  }
  Ref<ShopView> self = this;
  for (const auto& [record, price] : offers) {
    GameObject* go = Instantiate(pref, storeItemsContainer.Get() ? storeItemsContainer->transform() : nullptr);
    ShopItemUI* card = go ? go->GetComponent<ShopItemUI>() : nullptr;
    if (!card) {
      Log::Error("ShopView: the card template has no ShopItemUI");
      if (go) Object::Destroy(go);
      return;
    }
    // Named for what it offers, so a scripted tap can find it.
    go->SetName("Offer_" + std::string(ToString(record->equipmentType)) + (price == ShopPrice::Advert ? "_Advert" : "_Gold"));
    card->Init(record, price);
    // The click holds the record and this view, never the card, which a redraw destroys.
    card->OnClick([self, record = record, price = price] {
      if (ShopView* shop = self.Get()) shop->BuyItem(record, {}, price);
    });
    itemUis.emplace_back(card);
  }
  UpdateFitter();
}

void ShopView::ClearView() {
  for (const auto& card : itemUis)
    if (ShopItemUI* c = card.Get()) {
      // Out of the grid at once; the object goes at the end of the frame.
      c->gameObject()->SetActive(false);
      Object::Destroy(c->gameObject());
    }
  itemUis.clear();
}

void ShopView::UpdateFitter() {
  // The cards have just changed, so the grid is laid out now; the height read below could
  // otherwise be out of date.
  if (RectTransform* grid = storeItemsContainer.Get()) LayoutPass::RebuildNow(grid);
  ContentSizeFitter* fitter = upperContentSizeFitter.Get();
  if (!fitter) return;
  if (RectTransform* rt = RectTransform::Of(fitter->gameObject())) {
    Vector2 at = rt->anchoredPosition();
    // A height of 800 gives -400, which with a centred pivot puts the top edge at the anchor.
    at.y = -0.5f * rt->rect().height;
    rt->SetAnchoredPosition(at);
  }
  // An inactive view stops here with the fitter still as it was, because switching it off relies
  // on the coroutine to switch it on again.
  if (!gameObject()->activeInHierarchy()) return;
  fitter->SetEnabled(false);
  StartCoroutine(ResumeFitter());
}

Routine ShopView::ResumeFitter() {
  // Held as a handle across the pause and checked afterwards, as the fitter may be destroyed in
  // between.
  Ref<ContentSizeFitter> fitter = upperContentSizeFitter;
  co_await WaitForSeconds(kFitterPause);
  if (ContentSizeFitter* f = fitter.Get()) f->SetEnabled(true);
}

// Needs a non-null record. Gold packs pass at once because they add to the balance and take no
// slot. With no item controller, other records are refused as if the player were full.
bool ShopView::HasRoomFor(const PassportPtr& pass) {
  if (pass->equipmentCategory == EquipmentCategory::Gems) return true;
  EquipmentControllerExtensions* items = Items();
  if (items && items->CanPickUpEquipment(pass)) return true;
  Log::Warning("ShopView: no free slot or stack for {}; nothing bought", ToString(pass->equipmentType));
  Popup(PopupType::Simple, LocalizationManager::Localize("No room"), pass->icon.Get(),
        LocalizationManager::Localize("Your pocket and backpack are full"), true);
  SoundManager::PlaySound(SoundsTitles::wrong);
  return false;
}

// True means bought on the spot with gold. An advert purchase returns false even when the advert
// starts, and reports success only through granted, so callers must not read false as a final
// refusal.
bool ShopView::BuyItem(const PassportPtr& pass, Granted granted, ShopPrice offer) {
  if (!pass) return false;
  if (!HasRoomFor(pass)) return false;
  PlayerInfo* player = Player();
  // Take a record at 300 gold and 5 gems. With 200 gold in hand, Any falls through to the advert
  // while Gold ends in the refusal below; with 300 or more, both pay gold.
  if (offer != ShopPrice::Advert && pass->priceGold > 0 && player && player->Gold() >= pass->priceGold) {
    const bool done = BuyConfirm(pass, ShopPrice::Gold);
    if (done && granted) granted(pass);
    return done;
  }
  // A record with no price at all also ends here, so it is not given away.
  if (offer == ShopPrice::Gold || pass->priceGems <= 0) {
    Popup(PopupType::Simple, LocalizationManager::Localize("Insufficient funds"), pass->icon.Get(),
          LocalizationManager::Localize("You do not have enough gold coins"), true);
    SoundManager::PlaySound(SoundsTitles::wrong);
    return false;
  }
  AdsManager* ads = AdsManager::instance.Get();
  if (!ads || !ads->isRewardedReady()) {
    SoundManager::PlaySound(SoundsTitles::wrong);
    return false;
  }
  // The reward holds the record and this view's handle, never a card that a redraw may destroy.
  Ref<ShopView> self = this;
  ads->ShowRewarded([self, pass, granted = std::move(granted)] {
    ShopView* shop = self.Get();
    if (shop && shop->BuyConfirm(pass, ShopPrice::Advert) && granted) granted(pass);
  });
  return false;
}

// Every failure returns before gold is taken, so false means the balance is unchanged. New checks
// must keep to that order.
bool ShopView::BuyConfirm(const PassportPtr& pass, ShopPrice paid) {
  if (!pass) return false;
  PlayerInfo* player = Player();
  const bool byGold = paid != ShopPrice::Advert && pass->priceGold > 0;
  // The balance is read again instead of relying on BuyItem's test. Past this point byGold implies
  // a player, which lets the charges below use the pointer unchecked.
  if (byGold && (!player || player->Gold() < pass->priceGold)) {
    Log::Warning("ShopView: {} costs {} gold, more than the player has; nothing bought", ToString(pass->equipmentType),
                 pass->priceGold);
    return false;
  }
  // Checked again here: an advert's reward comes long after the tap.
  if (!HasRoomFor(pass)) return false;

  if (pass->equipmentCategory == EquipmentCategory::Gems) {
    // A pack costing 100 gold with an amount of 500 takes a balance of 1000 to 900, then to 1400.
    if (byGold) player->SetGold(player->Gold() - pass->priceGold);
    if (player) player->AddGold(pass->eqSer.amount);
  } else {
    EquipmentSystem* eq = EquipmentSystem::Instance.Get();
    LoaderEquipment* loader = eq ? eq->loaderEquipment.Get() : nullptr;
    EquipmentControllerExtensions* ext = eq ? eq->equipmentControllerExt.Get() : nullptr;
    // New items are made under the level's container, so without one only gold packs can be
    // bought.
    GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
    if (!ext || !container) {
      Log::Error("ShopView: no level inventory to put {} into; nothing bought", ToString(pass->equipmentType));
      return false;
    }
    // Paid only once the item exists, so a failed creation costs nothing.
    GameObject* virtualGo = loader->CreateEquipment(pass, false, container->transform(), true);
    Equipment* item = virtualGo ? virtualGo->GetComponent<Equipment>() : nullptr;
    // An object without a usable item is destroyed here, so a failed creation leaves nothing
    // behind in the level.
    if (!item || !item->equipment) {
      Log::Error("ShopView: {} could not be made; nothing bought", ToString(pass->equipmentType));
      if (virtualGo) Object::Destroy(virtualGo);
      return false;
    }
    if (byGold) player->SetGold(player->Gold() - pass->priceGold);
    // The pick-up writes the player's tree at once.
    ext->PickUpEquipment(item->equipment);
  }
  if (byGold)
    Log::Info("ShopView: bought {} for {} gold", ToString(pass->equipmentType), pass->priceGold);
  else
    Log::Info("ShopView: bought {} for an advert", ToString(pass->equipmentType));
  // Advert purchases are reported too, with an amount of 0.
  if (FAnalytics* a = FAnalytics::Instance.Get())
    a->SpendVirtualCurrency("coins", static_cast<int64_t>(byGold ? pass->priceGold : 0));
  Popup(PopupType::Congratulation, pass->GetName(), pass->icon.Get(), std::to_string(pass->eqSer.amount), false);
  SoundManager::PlaySound(SoundsTitles::congrat);
  return true;
}

// ShowGemsPage is registered along with the fields so that it can be reached by name; renaming it
// means changing whatever uses that name.
void ShopView::Reflect(TypeBuilder<ShopView>& t) {
  using S = ShopView;
  t.Field("content", &S::content)
      .Field("title", &S::title)
      .Field("shopItemPref", &S::shopItemPref)
      .Field("leftBtnPref", &S::leftBtnPref)
      .Field("storeItemsContainer", &S::storeItemsContainer)
      .Field("upperContentSizeFitter", &S::upperContentSizeFitter)
      .Field("leftBtnContainer", &S::leftBtnContainer)
      .Field("leftBtnIcons", &S::leftBtnIcons)
      .Field("currentPage", &S::currentPage)
      .Method("ShowGemsPage", &S::ShowGemsPage);
}

}  // namespace game
