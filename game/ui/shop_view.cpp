#include "game/ui/shop_view.h"

#include "engine/kits/ads/ads_provider.h"
#include "engine/render/sprite.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/not_built.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

PlayerInfo* Player() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk ? sdk->PlayerInfo.get() : nullptr;
}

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

/// Listens to the next rewarded advert only: its reward runs `onReward`; a close or a failed show
/// ends the listening.
void OnNextReward(AdsProvider& ads, std::function<void()> onReward) {
  struct Tokens {
    int rewarded = 0, closed = 0, failed = 0;
  };
  auto tokens = std::make_shared<Tokens>();
  auto stop = [&ads, tokens] {
    ads.onRewardedVideoRewarded.RemoveListener(tokens->rewarded);
    ads.onRewardedVideoClosed.RemoveListener(tokens->closed);
    ads.onRewardedVideoShowFailed.RemoveListener(tokens->failed);
  };
  tokens->rewarded = ads.onRewardedVideoRewarded.AddListener([stop, onReward = std::move(onReward)](const AdPlacement&) {
    stop();
    onReward();
  });
  tokens->closed = ads.onRewardedVideoClosed.AddListener(stop);
  tokens->failed = ads.onRewardedVideoShowFailed.AddListener([stop](const AdsError&) { stop(); });
}

}  // namespace

void ShopView::Show() {
  if (GameObject* c = content.Get()) c->SetActive(true);
  NotBuilt("ShopView::DrawStoreOffers");
}

void ShopView::Hide() {
  if (GameObject* c = content.Get()) c->SetActive(false);
}

bool ShopView::BuyItem(const PassportPtr& pass, Granted granted) {
  if (!pass) return false;
  PlayerInfo* player = Player();
  if (pass->priceGold > 0 && player && player->Gold() >= pass->priceGold) {
    BuyConfirm(pass);
    if (granted) granted(pass);
    return true;
  }
  if (pass->priceGems <= 0) {
    Popup(PopupType::Simple, LocalizationManager::Localize("Insufficient funds"), pass->icon.Get(),
          LocalizationManager::Localize("You do not have enough gold coins"), true);
    SoundManager::PlaySound(SoundsTitles::wrong);
    return false;
  }
  AdsProvider& ads = AdsService::Current().provider();
  if (!ads.IsRewardedVideoAvailable()) {
    SoundManager::PlaySound(SoundsTitles::wrong);
    return false;
  }
  // The reward holds the record and this view's handle, never a card that a rebuild may destroy.
  Ref<ShopView> self = this;
  OnNextReward(ads, [self, pass, granted = std::move(granted)] {
    if (ShopView* shop = self.Get()) shop->BuyConfirm(pass);
    if (granted) granted(pass);
  });
  ads.ShowRewardedVideo("Shop");
  return false;
}

void ShopView::BuyConfirm(const PassportPtr& pass) {
  PlayerInfo* player = Player();
  if (pass->priceGold > 0 && player) player->SetGold(player->Gold() - pass->priceGold);
  if (pass->equipmentCategory == EquipmentCategory::Gems) {
    if (player) player->AddGold(pass->eqSer.amount);
  } else if (EquipmentSystem* eq = EquipmentSystem::Instance.Get()) {
    LoaderEquipment* loader = eq->loaderEquipment.Get();
    EquipmentControllerExtensions* ext = eq->equipmentControllerExt.Get();
    GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
    GameObject* virtualGo = container ? loader->CreateEquipment(pass, false, container->transform(), true) : nullptr;
    Equipment* item = virtualGo ? virtualGo->GetComponent<Equipment>() : nullptr;
    if (item && ext)
      ext->PickUpEquipment(item->equipment);
    else
      Log::Error("ShopView: {} could not be put into the inventory", ToString(pass->equipmentType));
  }
  if (FAnalytics* a = FAnalytics::Instance.Get())
    a->SpendVirtualCurrency("coins", static_cast<int64_t>(pass->priceGold));
  Popup(PopupType::Congratulation, pass->GetName(), pass->icon.Get(), std::to_string(pass->eqSer.amount), false);
  SoundManager::PlaySound(SoundsTitles::congrat);
}

void ShopView::Reflect(TypeBuilder<ShopView>& t) { t.Field("content", &ShopView::content); }

}  // namespace game
