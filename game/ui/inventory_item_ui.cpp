/*
 * Runs an inventory card from its set-up to the item standing in the level. Init gives the button
 * one of two paths: spawn at once, or buy through the shop first. Building records go to the
 * building placer, while the others pass through Spawn, which creates the object and leaves its
 * placement to a routine at the end of the frame. Spawn and SetPosition are static and work from a
 * record or an object, so they can finish without the card.
 */
#include "game/ui/inventory_item_ui.h"

#include <cctype>

#include "engine/app/screen.h"
#include "engine/kits/building/building_placer.h"
#include "engine/kits/building/mobile_build_controls.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/services/f_analytics.h"
#include "game/ui/inventory_view.h"
#include "game/ui/shop_view.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

// The cast to unsigned char is required because toupper is undefined for negative char values.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}

/// Spawns a record's item and closes the inventory of `view`.
void SpawnFrom(const std::shared_ptr<EquipmentPassport>& pass, InventoryView* view) {
  // Used for a grant that arrives after the purchase call has returned. Building records are not
  // spawned here; for them only the panel closes.
  if (pass->equipmentCategory != EquipmentCategory::Building) InventoryItemUI::Spawn(pass, view);
  if (view)
    if (UIView* v = view->uiView.Get()) v->HideView(EquipViewTypes::Inventory);
}

}  // namespace

void InventoryItemUI::Init(PassportPtr _passport, std::shared_ptr<Sprite> _bg, bool doHave) {
  passport = std::move(_passport);
  DoHave = doHave;
  if (!passport) return;
  if (Image* i = image.Get()) {
    if (std::shared_ptr<Sprite> icon = passport->icon.Get())
      i->SetSprite(std::move(icon));
    else
      Log::Warning("{}", ToString(passport->equipmentType));
  }
  if (Image* b = bg.Get()) b->SetSprite(std::move(_bg));
  Button* b = button.Get();
  // Old listeners go before either path is chosen, so a card set up again never both buys and
  // spawns on one tap.
  if (b) b->onClick.RemoveAllListeners();
  // A record with neither price counts as free and behaves like an owned one. The return leaves
  // the price group as the template has it.
  if (DoHave || (passport->priceGems <= 0 && passport->priceGold <= 0)) {
    if (b) b->onClick.AddListener([this] { SpawnAndClose(); }, this);
    return;
  }
  SetActive(priceGO, true);
  if (Text* t = price.Get()) t->SetText(passport->priceGems > 0 ? "1" : std::to_string(passport->priceGold));
  SetActive(icoGold, passport->priceGems <= 0);
  SetActive(icoGems, passport->priceGems > 0);
  if (b) b->onClick.AddListener([this] { BuyItem(); }, this);
}

// The spawn or part selection comes before HideView, while the panel is still open. The passport
// must be set, which holds for taps because Init installs no listener without one.
void InventoryItemUI::SpawnAndClose() {
  if (passport->equipmentCategory == EquipmentCategory::Building)
    SelectBuildingPart(std::string(ToString(passport->equipmentType)));
  else
    CreateItem();
  if (InventoryView* view = inventoryView.Get())
    if (UIView* v = view->uiView.Get()) v->HideView(EquipViewTypes::Inventory);
}

void InventoryItemUI::BuyItem() {
  InventoryView* view = inventoryView.Get();
  // The shop is reached through the card's panel and that panel's UIView; a gap at any step ends
  // in the error below, and nothing is bought.
  UIView* views = view ? view->uiView.Get() : nullptr;
  ShopView* shop = views ? views->FindView<ShopView>(EquipViewTypes::Shop) : nullptr;
  if (!shop) {
    Log::Error("InventoryItemUI: no shop to buy {} from", ToString(passport->equipmentType));
    return;
  }
  // A grant that comes later (an advert's reward) must not need this card: a rebuild may have
  // destroyed it. The callback holds the record and the panel only.
  Ref<InventoryView> panel = view;
  // Tells an immediate grant from a late one. While shop->BuyItem is still running the flag is
  // true and the callback does nothing, since the return value is handled below. Once it is false,
  // a grant spawns the item from the callback. The flag is shared because the callback may outlive
  // this function's locals.
  auto inCall = std::make_shared<bool>(true);
  const bool granted = shop->BuyItem(passport, [panel, inCall](const PassportPtr& pass) {
    if (!*inCall) SpawnFrom(pass, panel.Get());
  });
  *inCall = false;
  if (granted && passport->priceGold > 0) BuyConfirm();
}

// The click is replaced as well as the price hidden, so the next tap on this card spawns again
// without another purchase.
void InventoryItemUI::BuyConfirm() {
  SetActive(priceGO, false);
  DoHave = true;
  if (Button* b = button.Get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { SpawnAndClose(); }, this);
  }
  SpawnAndClose();
}

void InventoryItemUI::CreateItem() { Spawn(passport, inventoryView.Get()); }

GameObject* InventoryItemUI::Spawn(const PassportPtr& pass, Behaviour* host) {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  // Each link may be absent, for example when no level is loaded; the chain then ends in a null
  // container and nothing is created or counted.
  LoaderEquipment* loader = eq ? eq->loaderEquipment.Get() : nullptr;
  GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
  if (!pass || !container) {
    Log::Error("InventoryItemUI: no level to spawn into");
    return nullptr;
  }
  GameObject* virtualGo = loader->CreateEquipment(pass, true, container->transform(), true);
  Equipment* item = virtualGo ? virtualGo->GetComponent<Equipment>() : nullptr;
  // CreateEquipment hands back an object carrying an Equipment component; the object to name and
  // place is the one its record points to through gO.
  GameObject* real = item && item->equipment ? item->equipment->gO.Get() : nullptr;
  const std::string name(ToString(pass->equipmentType));
  if (!real) {
    Log::Warning("InventoryItemUI: {} has no object in this scene; not placed", name);
  } else {
    real->SetName(name);
    IEqInit* init = real->GetComponent<IEqInit>();
    // An NPC with sounds of its own speaks through its IEqInit; whatever fails one of the three
    // tests gets the shared appear sound. The NPC's controls stay hidden while the player is
    // already steering one.
    if (!pass->Sounds.empty() && pass->equipmentCategory == EquipmentCategory::NPC && init) {
      init->PlayRandomSound(SoundsTitles::appear);
      if (!GameManager::isUnderControl) init->ShowUIControls(true);
    } else {
      SoundManager::PlaySound(SoundsTitles::appear);
    }
  }
  if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEventOnce("SPAWN_ITEM", "title", Upper(name));
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  if (PlayerInfo* player = sdk ? sdk->PlayerInfo.get() : nullptr) {
    // The event carries the total from before this spawn: with 7 stored, it logs 7 and 8 is
    // stored.
    const int n = player->totalItemSpaw();
    player->SetTotalItemSpaw(n + 1);
    if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEvent("SPAWN_TOTAL", "count", static_cast<int64_t>(n));
  }
  // Without a host there is nothing to run the routine on, and the object stays where it was
  // created.
  if (real && host) host->StartCoroutine(SetPosition(real));
  return real;
}

Routine InventoryItemUI::SetPosition(Ref<GameObject> passGo) {
  // The object is held by Ref across the wait and looked up again afterwards, because it may be
  // destroyed before the frame ends. The camera is likewise fetched only now.
  co_await WaitForEndOfFrame{};
  GameObject* go = passGo.Get();
  Camera* cam = Camera::main();
  if (!go || !cam) co_return;
  const Ray ray = cam->ScreenPointToRay(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0.0f));
  RaycastHit hit;
  if (Physics::Raycast(ray, hit, kPlacementReach, LayerMask::GetMask({"Default"})))
    go->transform()->SetPosition(hit.point + Vector3(0.0f, kDropHeight, 0.0f));
  else
    Log::Warning("InventoryItemUI: nothing on \"Default\" within {} of the screen centre; {} stays where it is",
                 kPlacementReach, go->name());
}

// Steering an NPC is ended first, then the part is selected, and only a successful selection
// switches to Place mode. A name the placer refuses therefore leaves its mode untouched.
void InventoryItemUI::SelectBuildingPart(const std::string& buildingName) {
  GameManager* hub = GameManager::Instance.Get();
  if (!hub) return;
  if (GameManager::isUnderControl)
    if (UICanvasControllerInp* c = hub->uiCanvasControllerInp.Get()) c->SetControlNPC(false);
  // The hub stores the controls as a plain Component. The placer is looked up on the same object,
  // and the on-screen buttons are shown only if the controls are the mobile kind.
  Component* controls = hub->buildControls.Get();
  BuildingPlacer* placer = controls ? controls->gameObject()->GetComponent<BuildingPlacer>() : nullptr;
  if (!placer) {
    Log::Error("InventoryItemUI: no building placer for {}", buildingName);
    return;
  }
  if (!placer->SelectPart(buildingName)) return;
  placer->SetMode(BuildMode::Place);
  if (auto* mobile = dynamic_cast<MobileBuildControls*>(controls)) mobile->Show();
}

void InventoryItemUI::SelectDestroyMode() {
  GameManager* hub = GameManager::Instance.Get();
  Component* controls = hub ? hub->buildControls.Get() : nullptr;
  // No part needs to be selected for this mode, and a missing hub or placer makes the call do
  // nothing.
  if (BuildingPlacer* placer = controls ? controls->gameObject()->GetComponent<BuildingPlacer>() : nullptr)
    placer->SetMode(BuildMode::Destroy);
}

// The passport and inventoryView are not registered: they are set in code for each card, by Init
// and by the panel that builds it.
void InventoryItemUI::Reflect(TypeBuilder<InventoryItemUI>& t) {
  using I = InventoryItemUI;
  t.Field("image", &I::image)
      .Field("bg", &I::bg)
      .Field("icoGold", &I::icoGold)
      .Field("icoGems", &I::icoGems)
      .Field("button", &I::button)
      .Field("price", &I::price)
      .Field("priceGO", &I::priceGO)
      .Field("DoHave", &I::DoHave);
}

}  // namespace game
