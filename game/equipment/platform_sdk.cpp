/*
 * Keeps the player record in memory and passes calls between the game and the platform provider
 * found on the same object. The provider's static events bring in the stored text, from which
 * OnPlayersDataRecieved builds a new PlayerInfo, clamping or dropping unusable values on the way.
 * While this component is enabled, a record's OnDataChanged goes back to the provider as a save.
 * Awake has to find the provider before Init and the other forwarding calls have an effect;
 * without one they do nothing.
 */
#include "game/equipment/platform_sdk.h"

#include "engine/prefs/preferences.h"
#include "engine/reflect/json_text.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

void PlatformSDK::Awake() {
  provider = GetComponent<IPlatformSDK>();
  ClaimInstance(this, Instance, true);
}

void PlatformSDK::OnDestroy() {
  // Another object may hold the claim, so only the holder clears it.
  if (Instance.Get() == this) Instance.Reset();
}

// The events are static and outlive this component, so OnDisable must remove exactly the handlers
// added here.
void PlatformSDK::OnEnable() {
  IPlatformSDK::onCurrentDeviceType.Add(this, &PlatformSDK::OnCurrentDeviceType);
  IPlatformSDK::onPlayersDataRecieved.Add(this, &PlatformSDK::OnPlayersDataRecieved);
  IPlatformSDK::OnPlatformInited.Add(this, &PlatformSDK::OnPlatformInited);
  game::PlayerInfo::OnDataChanged.Add(this, &PlatformSDK::SavePlayerInfo);
}

void PlatformSDK::OnDisable() {
  IPlatformSDK::onCurrentDeviceType.Remove(this, &PlatformSDK::OnCurrentDeviceType);
  IPlatformSDK::onPlayersDataRecieved.Remove(this, &PlatformSDK::OnPlayersDataRecieved);
  IPlatformSDK::OnPlatformInited.Remove(this, &PlatformSDK::OnPlatformInited);
  game::PlayerInfo::OnDataChanged.Remove(this, &PlatformSDK::SavePlayerInfo);
}

void PlatformSDK::Init() {
  if (provider) provider->Init();
}

void PlatformSDK::SetScoreToLeaderboard(int value) {
  if (provider) provider->SetScoreToLeaderboard(value);
}

void PlatformSDK::SavePlayerInfo() {
  if (provider) provider->SavePlayerInfo();
}

void PlatformSDK::RateGameButton() {
  if (provider) provider->RateGameButton();
}

void PlatformSDK::OnCurrentDeviceType(DeviceType type) {
  // Stored before the event, which carries no value: listeners read it through deviceType().
  deviceType_ = type;
  OnDeviceType.Invoke();
}

void PlatformSDK::OnPlatformInited() { isInited = true; }

namespace {

// Numbers 0 to 9 have a name, so None (9) counts as known while -1 and 10 do not.
bool KnownScene(SceneNames scene) { return !ToString(scene).empty(); }

void NotNegative(int& value, const char* name) {
  if (value >= 0) return;
  Log::Warning("the stored player record has {} {}; it is read as 0", name, value);
  value = 0;
}

// Values a readable record may still hold that the game cannot use: clamped or dropped, each logged.
void CheckStoredValues(PlayerInfoSave& save) {
  NotNegative(save.Gold, "Gold");
  NotNegative(save.Gems, "Gems");
  NotNegative(save.Experience, "Experience");
  std::erase_if(save.PickUpList, [](SceneNames scene) {
    if (KnownScene(scene)) return false;
    Log::Warning("the stored player record lists the unknown scene number {} in PickUpList; it is dropped",
                 static_cast<int>(scene));
    return true;
  });
  // Kept: a level text is saved data, and one under an unknown number is simply never read.
  for (const LevelData& level : save.LevelsData)
    if (!KnownScene(level.Scene))
      Log::Warning("the stored player record has items for the unknown scene number {}; they are not loaded",
                   static_cast<int>(level.Scene));
}

}  // namespace

void PlatformSDK::OnPlayersDataRecieved(const std::string& playerData) {
  std::vector<SceneNames> scenes;
  auto info = std::make_shared<game::PlayerInfo>();
  bool parsed = false;
  // Up to four characters, such as an empty text or "{}", count as no record and leave no backup.
  if (playerData.size() > 4) {
    std::string error;
    PlayerInfoSave save;
    if (JsonText::FromJsonOverwrite(playerData, save, &error)) {
      CheckStoredValues(save);
      info->playerInfoSave = std::move(save);
      parsed = true;
    } else {
      // Keep the unreadable text aside instead of letting the next save overwrite it.
      Log::Error("the stored player record is not readable ({}); it is kept under {} and a new record starts",
                 error, kPlayerDataBackupKey);
      Preferences::SetString(kPlayerDataBackupKey, playerData);
      Preferences::Save();
    }
  }
  // Published before the setters below, because their OnDataChanged triggers a save and code
  // reached from there must find the new record.
  PlayerInfo = info;
  if (parsed) {
    std::vector<LevelData> levels = info->playerInfoSave.LevelsData;
    scenes = info->playerInfoSave.PickUpList;
    info->SetLevelsData(std::move(levels));
  } else {
    info->SetGold(1);
    info->SetLevelsData({});
  }
  info->SetPickUpList(std::move(scenes));
  OnDataRecieved.Invoke();
  game::PlayerInfo::OnMoneyChanged.Invoke();
  // Each load adds one point: a stored 41 becomes 42, and a new record starts at 1.
  info->AddExperience(1);
  if (info->isFirstStart()) {
    // The first-start bonus is paid once; clearing the flag keeps later launches from resetting gold.
    info->SetGold(10);
    info->SetGems(1);
    info->SetIsFirstStart(false);
  }
  Log::Info("OnPlayersDataRecieved {}", JsonText::ToJson(info->playerInfoSave));
  // Raised last, so handlers run by the events above still see the earlier value.
  isPlayerDataRecieved = true;
}

}  // namespace game
