/*
 * Writes the player's gold and gems into two text fields. One money event drives both, since
 * UpdateMoney ends by calling UpdateGems. Until the platform object reports that player data has
 * arrived, the helper yields null and the texts stay as they were.
 */
#include "game/ui/money_ui.h"

#include "engine/l10n/number_format.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"

namespace game {

using namespace engine;

namespace {

PlayerInfo* ReceivedRecord() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk && sdk->isPlayerDataRecieved ? sdk->PlayerInfo.get() : nullptr;
}

}  // namespace

void MoneyUI::OnEnable() {
  PlayerInfo::OnMoneyChanged.Add(this, &MoneyUI::UpdateMoney);
  // Catches up on changes made while the component was disabled and not subscribed.
  UpdateMoney();
}

void MoneyUI::OnDisable() { PlayerInfo::OnMoneyChanged.Remove(this, &MoneyUI::UpdateMoney); }

void MoneyUI::UpdateMoney() {
  PlayerInfo* player = ReceivedRecord();
  if (!player) return;
  prevMoneyVal = player->Gold();
  if (Text* t = moneyCount.Get()) t->SetText(FormatNumber(prevMoneyVal, "N0"));
  UpdateGems();
}

void MoneyUI::UpdateGems() {
  PlayerInfo* player = ReceivedRecord();
  if (!player) return;
  prevGemsVal = player->Gems();
  if (Text* t = gemsCount.Get()) t->SetText(FormatNumber(prevGemsVal, "N0"));
}

void MoneyUI::Reflect(TypeBuilder<MoneyUI>& t) {
  t.Field("moneyCount", &MoneyUI::moneyCount).Field("gemsCount", &MoneyUI::gemsCount);
}

}  // namespace game
