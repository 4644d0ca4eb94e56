/*
 * Slides the inventory panel in and out and fills it with tabs and cards. Show starts a routine
 * that moves the panel, builds the tabs once and rebuilds the cards for the current tab. A tab
 * click comes back through ChangeCategory, which swaps the cards or, for None, leads to the shop.
 * Init has to run first, since MoveTo does nothing until the panel's rectangle is known.
 */
#include "game/ui/inventory_view.h"

#include <algorithm>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/ui/inventory_category_btn.h"
#include "game/ui/inventory_item_ui.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

using C = EquipmentCategory;

// Null until the equipment system and its extensions exist; callers must check.
EquipmentControllerExtensions* Items() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  return eq ? eq->equipmentControllerExt.Get() : nullptr;
}

// The index wraps, so a short list is reused: with 3 sprites, card 5 takes sprite 2. The empty
// check also prevents a modulo by zero.
template <class T>
std::shared_ptr<T> Nth(const std::vector<AssetRef<T>>& list, size_t i) {
  return list.empty() ? nullptr : list[i % list.size()].Get();
}

}  // namespace

// The order here is the order of the tabs and of their icons. A tab may gather several categories:
// the SteelArms tab also lists staffs and bows, which have no tab of their own.
InventoryView::InventoryView()
    : categoriesDict{{C::NPC, {C::NPC}},
                     {C::SteelArms, {C::SteelArms, C::MagicStaff, C::Bows}},
                     {C::FireArms, {C::FireArms, C::Explosives}},
                     {C::Building, {C::Building}}} {}

const std::vector<EquipmentCategory>& InventoryView::CategoriesOf(EquipmentCategory tab) const {
  // Static because a reference is returned; a local list would be gone by the time the caller
  // reads it.
  static const std::vector<EquipmentCategory> none;
  for (const auto& [cat, list] : categoriesDict)
    if (cat == tab) return list;
  return none;
}

void InventoryView::Init(UIView* _uiView) {
  uiView = _uiView;
  GameObject* panel = content.Get();
  if (!panel) {
    Log::Error("InventoryView: no content panel");
    return;
  }
  canvasGroup = panel->GetComponent<CanvasGroup>();
  rectTransform = RectTransform::Of(panel);
  // The panel is made active but put at its hidden position without a tween, so it does not appear
  // on screen before the first Show.
  panel->SetActive(true);
  MoveTo(hiddenPos(), false);
}

void InventoryView::MoveTo(float x, bool animated) {
  RectTransform* rt = rectTransform.Get();
  if (!rt) return;
  // Starting from the current position keeps y as it is; only x is changed.
  Vector2 to = rt->anchoredPosition();
  to.x = x;
  if (!animated) {
    rt->SetAnchoredPosition(to);
    return;
  }
  Tweens::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, to, fadeTime)
      .SetEase(Ease::Linear)
      .SetTarget(rt);
}

void InventoryView::Show() {
  if (GameObject* panel = content.Get()) panel->SetActive(true);
  onInventoryShow.Invoke(true);
  if (GameObject* g = icoClose.Get()) g->SetActive(true);
  if (GameObject* g = icoEquip.Get()) g->SetActive(false);
  StartCoroutine(ShowRoutine());
}

Routine InventoryView::ShowRoutine() {
  // The jump to the hidden position gives the slide the same starting point even if the panel is
  // already open or half-way out.
  MoveTo(hiddenPos(), false);
  MoveTo(startPos, true);
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  // LoadCats appends to itemsList, so the old cards must go first or they would be listed twice.
  UnloadItems();
  LoadCategoriesBtn();
  LoadCats(CategoriesOf(currentCat));
  co_await WaitForSeconds(0.5f);
}

// The panel stays active so that the slide out can be seen; switching it off is left to CloseView.
void InventoryView::Hide() {
  onInventoryShow.Invoke(false);
  MoveTo(hiddenPos(), true);
  if (GameObject* g = icoClose.Get()) g->SetActive(false);
  if (GameObject* g = icoEquip.Get()) g->SetActive(true);
}

void InventoryView::CloseView() {
  if (GameObject* panel = content.Get()) panel->SetActive(false);
}

void InventoryView::LoadCategoriesBtn() {
  if (isCatsLoaded) return;
  std::shared_ptr<Template> tabTemplate = categoriesPref.Get();
  if (!tabTemplate) Log::Error("InventoryView: no tab template");
  // The tab callbacks hold a Ref instead of a bare pointer, so a click after the view is gone is
  // ignored.
  Ref<InventoryView> self = this;
  for (size_t i = 0; i < categoriesDict.size() && tabTemplate; ++i) {
    GameObject* go = Instantiate(tabTemplate, categoriesParent.Get());
    InventoryCategoryBtn* tab = go ? go->GetComponent<InventoryCategoryBtn>() : nullptr;
    if (!tab) {
      Log::Error("InventoryView: the tab template has no InventoryCategoryBtn");
      if (go) Object::Destroy(go);
      break;
    }
    // The first tab starts highlighted; later highlights are set by ChangeCategory.
    tab->Init(categoriesDict[i].first, i == 0, Nth(categoriesIcons, i), [self](EquipmentCategory c) {
      if (InventoryView* v = self.Get()) v->ChangeCategory(c);
    });
    categoriesList.emplace_back(tab);
    // Separators go between tabs and not after the last: four tabs get three.
    if (i + 1 < categoriesDict.size())
      if (std::shared_ptr<Template> sep = categoriesSeparator.Get()) Instantiate(sep, categoriesParent.Get());
  }
  isCatsLoaded = true;
}

// None is the way to the shop. It returns before currentCat is written, so the next Show still
// opens the last real category.
void InventoryView::ChangeCategory(EquipmentCategory category) {
  if (category == EquipmentCategory::None) {
    if (UIView* v = uiView.Get()) {
      v->HideView(EquipViewTypes::Inventory);
      v->ShowView(EquipViewTypes::Shop);
    }
    return;
  }
  currentCat = category;
  for (const auto& tab : categoriesList)
    if (InventoryCategoryBtn* t = tab.Get()) t->SetActive(t->category == category);
  UnloadItems();
  LoadCats(CategoriesOf(category));
}

void InventoryView::UnloadItems() {
  for (const auto& card : itemsList)
    if (InventoryItemUI* c = card.Get()) {
      // Out of the grid at once; the object goes at the end of the frame.
      c->gameObject()->SetActive(false);
      Object::Destroy(c->gameObject());
    }
  itemsList.clear();
}

void InventoryView::UnloadCats() {
  for (const auto& tab : categoriesList)
    if (InventoryCategoryBtn* t = tab.Get()) Object::Destroy(t->gameObject());
  categoriesList.clear();
}

// Gathers the records of all given categories, then orders the whole set by price and not category
// by category. Gold 300, gold 100, 5 gems and a free record come out as free, 100, 300, 5 gems.
void InventoryView::LoadCats(const std::vector<EquipmentCategory>& cats) {
  EquipmentControllerExtensions* items = Items();
  if (!items) return;
  std::vector<std::shared_ptr<EquipmentPassport>> records;
  for (EquipmentCategory cat : cats)
    if (const auto* types = EquipmentData::TypesOf(cat))
      for (EquipmentType type : *types)
        if (auto record = items->GetEquipmentByType(type)) records.push_back(std::move(record));

  // Free first in collection order, then gold ascending, then gems ascending; a record with
  // both prices is listed once, with the gold group.
  std::vector<std::shared_ptr<EquipmentPassport>> free, gold, gems;
  for (auto& r : records) {
    if (r->priceGold > 0)
      gold.push_back(r);
    else if (r->priceGems > 0)
      gems.push_back(r);
    else
      free.push_back(r);
  }
  // The stable sort keeps records of equal price in collection order, so cards do not trade places
  // between rebuilds.
  std::stable_sort(gold.begin(), gold.end(), [](const auto& a, const auto& b) { return a->priceGold < b->priceGold; });
  std::stable_sort(gems.begin(), gems.end(), [](const auto& a, const auto& b) { return a->priceGems < b->priceGems; });
  // From here on, free holds the complete display list and not just the free records.
  free.insert(free.end(), gold.begin(), gold.end());
  free.insert(free.end(), gems.begin(), gems.end());

  std::shared_ptr<Template> cardTemplate = itemPref.Get();
  if (!cardTemplate) {
    if (!free.empty()) Log::Error("InventoryView: no card template");
    return;
  }
  // Ownership is read once for the whole build; a purchase made later reaches a card through its
  // own BuyConfirm or the next rebuild.
  const auto owned = items->GetAllPlayerEquipments();
  for (size_t i = 0; i < free.size(); ++i) {
    const auto& record = free[i];
    GameObject* go = Instantiate(cardTemplate, itemsParent.Get());
    InventoryItemUI* card = go ? go->GetComponent<InventoryItemUI>() : nullptr;
    if (!card) {
      Log::Error("InventoryView: the card template has no InventoryItemUI");
      if (go) Object::Destroy(go);
      return;
    }
    // Ownership is matched by equipment type, so the player's record need not be the same object
    // as the catalogue's.
    const bool doHave = std::any_of(owned.begin(), owned.end(), [&](const auto& p) {
      return p && p->equipmentType == record->equipmentType;
    });
    // Taps need this link: the card reaches both the shop and HideView through its panel.
    card->inventoryView = this;
    card->Init(record, Nth(bgIcons, i), doHave);
    itemsList.emplace_back(card);
  }
}

void InventoryView::Reflect(TypeBuilder<InventoryView>& t) {
  using V = InventoryView;
  t.Field("content", &V::content)
      .Field("icoClose", &V::icoClose)
      .Field("icoEquip", &V::icoEquip)
      .Field("categoriesPref", &V::categoriesPref)
      .Field("itemPref", &V::itemPref)
      .Field("categoriesSeparator", &V::categoriesSeparator)
      .Field("categoriesParent", &V::categoriesParent)
      .Field("itemsParent", &V::itemsParent)
      .Field("categoriesIcons", &V::categoriesIcons)
      .Field("bgIcons", &V::bgIcons)
      .Field("fadeTime", &V::fadeTime)
      .Field("initPos", &V::initPos)
      .Field("shakeSize", &V::shakeSize)
      .Field("startPos", &V::startPos);
}

}  // namespace game
