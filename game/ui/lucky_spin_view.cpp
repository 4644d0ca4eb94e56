/*
 * Runs a prize wheel from filling its slots to paying the winner. Show draws a prize set, and
 * StartSpin asks for a rewarded advert whose callback starts the turn. When the tween completes,
 * GetWinner turns the wheel's final angle into a slot index and builds a popup, whose closing
 * calls GetEquipment with that index. The slots themselves carry the prize and its quantity
 * between these steps, so they must not be refilled while the wheel turns. Gems and gold go to the
 * player record, other prizes into the inventory tree, which is then saved.
 */
#include "game/ui/lucky_spin_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/counters.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/equipment/saver_equipment.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/popup_manager.h"
#include "game/ui/inventory_view.h"
#include "game/ui/spin_item_ui.h"
#include "game/ui/ui_controller.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

// Null when the platform object or its record is missing, so callers need a single test. The
// pointer is borrowed from the SDK object and is fetched anew for each use instead of being kept.
PlayerInfo* Player() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk ? sdk->PlayerInfo.get() : nullptr;
}

LoaderEquipment* Loader() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  return eq ? eq->loaderEquipment.Get() : nullptr;
}

EquipmentControllerExtensions* Extensions() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  return eq ? eq->equipmentControllerExt.Get() : nullptr;
}

PopupManager* Popups() {
  GameManager* hub = GameManager::Instance.Get();
  return hub ? hub->popupManager.Get() : nullptr;
}

/// The first catalogue record of `type`, or none.
LuckySpinView::PassportPtr FirstOfType(EquipmentType type) {
  // Catalogue order decides between several records of one type. The result shares the catalogue's
  // own record and is not a copy; FillSpin accepts null here and makes up for it with gold items.
  if (LoaderEquipment* loader = Loader())
    for (const auto& p : loader->eqRes)
      if (p && p->equipmentType == type) return p;
  return nullptr;
}

/// The records in a random order: each gets a fresh random key and the list is sorted by it.
LuckySpinView::PassportList Shuffled(const LuckySpinView::PassportList& list) {
  // Keys are drawn before the sort, because a comparator that drew random numbers while sorting
  // would give inconsistent answers, which std::stable_sort does not allow.
  std::vector<std::pair<float, LuckySpinView::PassportPtr>> keyed;
  keyed.reserve(list.size());
  for (const auto& p : list) keyed.emplace_back(Random::value(), p);
  // Only the keys are compared; the default pair comparison would fall back to the pointers on a
  // tie. Equal keys keep their catalogue order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  LuckySpinView::PassportList out;
  out.reserve(keyed.size());
  for (auto& [key, p] : keyed) out.push_back(std::move(p));
  return out;
}

/// The quantity a slot of this record pays: a random pack size, 0 for an item prize.
int QuantityOf(EquipmentType type) {
  switch (type) {
    // The upper bound is exclusive: 1 or 2 here, and 50 to 200 for gold below.
    case EquipmentType::Gems1: return Random::Range(1, 3);
    case EquipmentType::Gold1: return Random::Range(50, 201);
    case EquipmentType::SkipRewarded: return Random::Range(1, 3);
    default: return 0;
  }
}

// Must name the same types that QuantityOf gives a random size; a type added to one belongs in the
// other too.
bool IsPack(EquipmentType type) {
  return type == EquipmentType::Gems1 || type == EquipmentType::Gold1 || type == EquipmentType::SkipRewarded;
}

/// Writes the player's owned tree now, so a prize survives the process being killed.
void SaveOwnedTree() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  if (SaverEquipment* saver = eq ? eq->saverEquipment.Get() : nullptr)
    saver->SaveStruct();
  else
    Log::Error("LuckySpinView: no item saver; the prize is kept only until the next save");
}

/// Makes an item of the record and puts it into the player's inventory tree, without a real object.
LuckySpinView::PassportPtr GrantItem(const LuckySpinView::PassportPtr& record) {
  LoaderEquipment* loader = Loader();
  EquipmentControllerExtensions* ext = Extensions();
  GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
  // The virtual object is made under the loader's scene container, and only once the loader,
  // container and extensions are all present, so a failed grant leaves no stray object behind from
  // this step.
  GameObject* vo = container && ext ? loader->CreateEquipment(record, false, container->transform(), true) : nullptr;
  Equipment* item = vo ? vo->GetComponent<Equipment>() : nullptr;
  if (!item || !item->equipment) {
    Log::Error("LuckySpinView: {} could not be made into an item", ToString(record->equipmentType));
    return nullptr;
  }
  ext->PickUpEquipment(item->equipment);
  return item->equipment;
}

}  // namespace

void LuckySpinView::Init(UIView* view) {
  uiView = view;
  if (Text* t = title.Get()) t->SetText(LocalizationManager::Localize(std::string(ToString(GetType()))));
  if (Button* b = btnRoulet.Get()) {
    Ref<LuckySpinView> self = this;
    // Old listeners go first, so a second Init does not make one tap start two spins. The listener
    // holds a Ref and checks it before use, as the view may be gone by then.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self] { if (LuckySpinView* v = self.Get()) v->StartSpin(); }, this);
  } else {
    Log::Error("LuckySpinView {}: no spin button", gameObject()->name());
  }
}

void LuckySpinView::Show() {
  // Content is activated before the slots are filled. The order below matters as well: the prizes
  // are settled before the counter and the buttons are brought up to date.
  if (GameObject* c = content.Get()) c->SetActive(true);
  // A show during a turn keeps the prizes under the turning wheel.
  if (!isSpinning()) FillSpin();
  if (PlayerInfo* player = Player()) {
    const int n = player->spinCnt();
    // The count stops at the largest int, since adding one more would be signed overflow. The
    // analytics event carries n, the number of shows before this one, so a first show with a
    // stored 0 reports 0.
    player->SetSpinCnt(n < std::numeric_limits<int>::max() ? n + 1 : n);
    if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEvent("SHOW_SPIN", "count", static_cast<int64_t>(n));
  }
  UpdateCounter();
  // A show during a turn leaves that turn to finish and pay; otherwise the wheel starts upright.
  if (!isSpinning()) {
    // Putting the wheel upright sets slot 0 back to angle zero. Turns are relative, so without
    // this a new show would begin at the angle where the last turn ended.
    if (RectTransform* w = spin.Get()) w->transform()->SetLocalRotation(Quaternion::identity);
    SetSpinControls(true);
  }
}

void LuckySpinView::Hide() {
  if (GameObject* c = content.Get()) c->SetActive(false);
  UI_Controller::victoryLastShowTime = Time::time() + UI_Controller::kVictoryPause;
  AdsManager* ads = AdsManager::instance.Get();
  if (ads && ads->isInterstitialReady()) ads->ShowInterstitial("");
}

void LuckySpinView::UpdateCounter() {
  // After three spins the second line reads 3/8. The limit is literal text here and has the same
  // value as kMaxSpins.
  if (RichText* t = btnDailySpin.Get())
    t->SetText(fmt::format("{0}<br><#ffffff><size=120%>{1}/8", LocalizationManager::Localize("Daily Spin"),
                           rouletCnt));
}

void LuckySpinView::SetSpinControls(bool on) {
  if (Button* b = btnRoulet.Get()) b->SetInteractable(on);
  if (Button* b = btnClose.Get()) b->SetInteractable(on);
}

bool LuckySpinView::CanShow() {
  if (rouletCnt > kMaxSpins) return false;
  // Six gold records and the two fixed prizes make eight, enough for all slots in the commonest
  // draw of FillSpin.
  if (static_cast<int>(GetAvailiableItemsGold().size()) < kMinGoldCandidates) return false;
  AdsManager* ads = AdsManager::instance.Get();
  return ads && ads->isRewardedReady();
}

LuckySpinView::PassportList LuckySpinView::GetAvailiableItemsGold() const {
  PassportList out;
  if (LoaderEquipment* loader = Loader())
    for (const auto& p : loader->eqRes)
      if (p && p->priceGold > 0 && p->equipmentCategory != EquipmentCategory::Building) out.push_back(p);
  return out;
}

LuckySpinView::PassportList LuckySpinView::GetAvailiableItemsGems() const {
  PassportList out;
  if (LoaderEquipment* loader = Loader())
    for (const auto& p : loader->eqRes)
      if (p && p->priceGems > 0 && p->equipmentCategory != EquipmentCategory::Gems) out.push_back(p);
  return out;
}

void LuckySpinView::FillSpin() {
  // Either entry may be null when the catalogue lacks that type; nulls are counted and removed
  // further down, once the optional third prize has been chosen.
  PassportList prizes{FirstOfType(EquipmentType::SkipRewarded), FirstOfType(EquipmentType::Gold1)};
  // r runs from 0 to 9: 0 to 2 add a gem pack (30%), 3 adds one random gem-priced record (10%),
  // and the other six values leave the set to gold-priced items. The base set of two plus n = 6,
  // or three plus n = 5, gives eight prizes.
  const int r = Random::Range(0, 10);
  int n = 6;
  if (r < 3) {
    prizes.push_back(FirstOfType(EquipmentType::Gems1));
    n = 5;
  } else if (r == 3) {
    PassportList gems = Shuffled(GetAvailiableItemsGems());
    prizes.push_back(gems.empty() ? nullptr : gems.front());
    n = 5;
  }
  // The count has to be taken before the erase, as afterwards nothing tells how many prizes were
  // lost.
  const auto missing = std::count(prizes.begin(), prizes.end(), nullptr);
  prizes.erase(std::remove(prizes.begin(), prizes.end(), nullptr), prizes.end());
  const PassportList gold = Shuffled(GetAvailiableItemsGold());
  // Each missing prize is replaced by one more gold item. With r = 7 and no SkipRewarded record,
  // one fixed prize stays and 6 + 1 gold items are taken, again eight. A short gold list caps the
  // number, so the range below cannot run past its end.
  const size_t take = std::min(gold.size(), static_cast<size_t>(n + missing));
  prizes.insert(prizes.end(), gold.begin(), gold.begin() + static_cast<std::ptrdiff_t>(take));
  if (prizes.size() < itemList.size())
    Log::Warning("LuckySpinView: only {} prizes for {} slots; the rest stay empty", prizes.size(), itemList.size());

  // A slot left without a prize is hidden, so the wheel never offers what it cannot pay.
  for (size_t i = 0; i < itemList.size(); ++i) {
    SpinItemUI* slot = itemList[i].Get();
    if (!slot) continue;
    if (i < prizes.size())
      slot->Init(prizes[i], QuantityOf(prizes[i]->equipmentType));
    else
      slot->Clear();
    slot->gameObject()->SetActive(i < prizes.size());
  }
}

void LuckySpinView::StartSpin() {
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  if (isSpinning()) return;
  AdsManager* ads = AdsManager::instance.Get();
  if (!ads) {
    Log::Error("LuckySpinView: no advert service; no spin");
    return;
  }
  Ref<LuckySpinView> self = this;
  // The reward may arrive long after the tap, when this view may have been destroyed, so the
  // callback goes through a Ref instead of a bare this.
  ads->ShowRewarded([self] {
    if (LuckySpinView* v = self.Get()) v->StartSpinAfterRewarded();
  });
}

void LuckySpinView::StartSpinAfterRewarded() {
  RectTransform* wheel = spin.Get();
  if (!wheel) {
    Log::Error("LuckySpinView: no wheel to turn");
    return;
  }
  // Checked again because StartSpin made its test before the advert, and another reward could have
  // started a turn meanwhile. This and the wheel test stand before the increment, so a turn that
  // cannot start is not counted.
  if (isSpinning()) return;
  ++rouletCnt;
  UpdateCounter();
  const int angle = Random::Range(720, 1440);
  SetSpinControls(false);
  Ref<LuckySpinView> self = this;
  // The angle is added to the current rotation, giving at least two full turns. From upright, 800
  // degrees ends at 80, which WinnerIndex maps to slot 2. The handle is kept in turn_, which
  // isSpinning reads.
  turn_ = TweenLocalRotate(wheel->transform(), Vector3(0, 0, static_cast<float>(angle)), kSpinSeconds)
              .SetRelative()
              .SetEase(Ease::InElastic)
              .OnComplete([self] {
                if (LuckySpinView* v = self.Get()) {
                  v->SetSpinControls(true);
                  v->GetWinner();
                }
              });
}

int LuckySpinView::WinnerIndex(float zDegrees) {
  // fmod keeps the sign of its input, so negative angles are lifted into range: -90 becomes 270,
  // which gives slot 6.
  float z = std::fmod(zDegrees, 360.0f);
  if (z < 0) z += 360.0f;
  // Slots are 45 degrees apart and centred on their angles, so about half a slot is added before
  // dividing. At 80 degrees, 102.56 / 45 gives 2. At 350 the result is 8, which is slot 0 again
  // after a full circle.
  const int index = static_cast<int>(std::floor((z + 22.56f) / 45.0f));
  return index >= kSlots ? 0 : index;
}

int LuckySpinView::FilledSlotFrom(int index) const {
  // FillSpin fills from the front, so walking down reaches a prize: with five prizes in slots 0 to
  // 4, a landing on 7 yields 4. Indexes beyond the list are passed over, and -1 means no slot
  // holds anything.
  for (int i = index; i >= 0; --i)
    if (i < static_cast<int>(itemList.size()))
      if (SpinItemUI* s = itemList[static_cast<size_t>(i)].Get(); s && s->passport) return i;
  return -1;
}

bool LuckySpinView::HasRoomFor(const PassportPtr& pass) {
  EquipmentControllerExtensions* ext = Extensions();
  if (!ext) return false;
  // An owned SkipRewarded record takes the quantity into its amount in GetEquipment, so it needs
  // no free place.
  if (pass->equipmentType == EquipmentType::SkipRewarded)
    for (const auto& owned : ext->GetAllPlayerEquipments())
      if (owned && owned->equipmentType == EquipmentType::SkipRewarded) return true;
  return ext->CanPickUpEquipment(pass);
}

void LuckySpinView::GetWinner() {
  const RectTransform* wheel = spin.Get();
  const int landed = WinnerIndex(wheel ? wheel->transform()->localEulerAngles().z : 0.0f);
  const int index = FilledSlotFrom(landed);
  if (index < 0) {
    Log::Error("LuckySpinView: the wheel has no prize to give");
    return;
  }
  if (index != landed) Log::Info("LuckySpinView: slot {} is empty; slot {} is given", landed, index);
  // Safe to dereference, as FilledSlotFrom returns an index only for a live slot with a passport.
  const SpinItemUI& slot = *itemList[static_cast<size_t>(index)].Get();
  const PassportPtr& prize = slot.passport;
  PopupManager* popups = Popups();
  if (!popups) {
    Log::Error("LuckySpinView: no popups; the prize is paid at once");
    GetEquipment(index);
    return;
  }
  // Amounts to every type except Gems1 and Gold1, which are added to the player record and take no
  // inventory space.
  if (!IsPack(prize->equipmentType) || prize->equipmentType == EquipmentType::SkipRewarded)
    if (!HasRoomFor(prize)) {
      // Nothing to congratulate on: say why instead of offering a prize that cannot be taken.
      SoundManager::PlaySound(SoundsTitles::wrong);
      auto info = popups->Build(PopupType::Simple);
      info->AddTitle(LocalizationManager::Localize("6")).AddImage(prize->icon.Get());
      info->AddButton(LocalizationManager::Localize("Close"), nullptr, true);
      popups->Add(info);
      return;
    }

  const std::string suffix =
      slot.countVal > 0 ? fmt::format(" {0} {1}", slot.countVal, LocalizationManager::Localize("pcs")) : std::string();
  SoundManager::PlaySound(SoundsTitles::showVictory);
  std::string body = LocalizationManager::Localize("You won the");
  body += "<br><#5285B8><size=120%>\"";
  body += prize->GetName();
  body += '"';
  body += suffix;
  body += '.';

  // The Claim button and the close button both pay, and only the first of them does.
  auto paid = std::make_shared<bool>(false);
  Ref<LuckySpinView> self = this;
  auto payOnce = [self, index, paid] {
    if (*paid) return;
    *paid = true;
    if (LuckySpinView* v = self.Get()) {
      v->GetEquipment(index);
      if (UIView* views = v->uiView.Get()) views->HideView(EquipViewTypes::LuckySpin);
    }
  };
  auto info = popups->Build(PopupType::Simple);
  info->AddTitle(LocalizationManager::Localize("Congratulations")).AddBody(std::move(body)).AddImage(prize->icon.Get());
  info->AddButton(LocalizationManager::Localize("Claim"), payOnce, true);
  info->AddDismiss(payOnce);
  popups->Add(info);
}

bool LuckySpinView::GetEquipment(int index) {
  if (index < 0 || index >= static_cast<int>(itemList.size())) {
    Log::Error("LuckySpinView: no slot {}", index);
    return false;
  }
  SpinItemUI* slot = itemList[static_cast<size_t>(index)].Get();
  const PassportPtr prize = slot ? slot->passport : nullptr;
  if (!prize) {
    Log::Error("LuckySpinView: slot {} holds no prize", index);
    return false;
  }
  // Read from the slot, so the player gets the number the popup announced and not a new draw.
  const int quantity = slot->countVal;
  PlayerInfo* player = Player();
  switch (prize->equipmentType) {
    case EquipmentType::Gems1:
      if (!player) return false;
      player->AddGems(quantity);
      return true;
    case EquipmentType::Gold1:
      if (!player) return false;
      player->AddGold(quantity);
      return true;
    default: break;
  }

  EquipmentControllerExtensions* ext = Extensions();
  if (!ext) {
    Log::Error("LuckySpinView: no inventory; {} not given", ToString(prize->equipmentType));
    return false;
  }
  PassportPtr granted;
  if (prize->equipmentType == EquipmentType::SkipRewarded) {
    for (const auto& owned : ext->GetAllPlayerEquipments())
      if (owned && owned->equipmentType == EquipmentType::SkipRewarded) {
        granted = owned;
        break;
      }
    if (granted) {
      // The existing record grows and no second item is made. A set granted also skips the whole
      // pickup branch below.
      granted->eqSer.amount = AddSaturating(granted->eqSer.amount, quantity);
      SaveOwnedTree();
    }
  }
  if (!granted) {
    // Tested again at payout, since the inventory may have changed while the popup was open, and
    // because the path without popups comes here directly.
    if (!ext->CanPickUpEquipment(prize)) {
      Log::Info("LuckySpinView: no room for {}; nothing given", ToString(prize->equipmentType));
      if (PopupManager* popups = Popups()) {
        auto tip = popups->Build(PopupType::MiddleTip);
        tip->AddTitle(LocalizationManager::Localize("6"));
        popups->Add(tip);
      }
      return false;
    }
    granted = GrantItem(prize);
    if (!granted) return false;
    if (prize->equipmentType == EquipmentType::SkipRewarded)
      granted->eqSer.amount = AddSaturating(granted->eqSer.amount, quantity);
    // A prize merged into a stack is gone already; the stack it topped up is what the write stores.
    const GameObject* vo = granted->virtualGO.Get();
    // Announced after the amount is raised, so listeners see the final value, and saved last for
    // the same reason.
    if (vo && !vo->isDestroyRequested()) EquipmentControllerExtensions::onEquipmentChange.Invoke(granted);
    SaveOwnedTree();
  }
  if (UIView* views = uiView.Get())
    if (InventoryView* inventory = views->FindView<InventoryView>(EquipViewTypes::Inventory))
      inventory->ChangeCategory(EquipmentCategory::NPC);
  return true;
}

void LuckySpinView::Reflect(TypeBuilder<LuckySpinView>& t) {
  using V = LuckySpinView;
  t.Field("title", &V::title)
      .Field("btnDailySpin", &V::btnDailySpin)
      .Field("content", &V::content)
      .Field("btnRoulet", &V::btnRoulet)
      .Field("btnClose", &V::btnClose)
      .Field("spin", &V::spin)
      .Field("itemList", &V::itemList)
      .Field("fadeTime", &V::fadeTime)
      .Field("initPos", &V::initPos)
      .Field("shakeSize", &V::shakeSize)
      .Field("startPos", &V::startPos);
}

}  // namespace game
