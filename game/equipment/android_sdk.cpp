#include "game/equipment/android_sdk.h"

#include "engine/app/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/reflect/json_utility.h"
#include "game/services/localization_manager.h"

namespace game {

using namespace engine;

void AndroidSDK::Init() {
  GetLanguage(Application::systemLanguage());
  GetPlatformDevice("mobile");
  GetPlayerInfo();
}

void AndroidSDK::GetLanguage(SystemLanguage language) {
  Log::Info("Language recieved {}", SystemLanguageName(language));
  Languages chosen = Languages::English;
  switch (language) {
    case SystemLanguage::Russian:
    case SystemLanguage::Belarusian:
    case SystemLanguage::Ukrainian: chosen = Languages::Russian; break;
    case SystemLanguage::Turkish: chosen = Languages::Turkish; break;
    default: break;
  }
  StartCoroutine(LocalizationManager::SetLocale(chosen));
}

void AndroidSDK::GetPlatformDevice(const std::string& deviceType) {
  Log::Info("GetPlatformDevice recieved {}", deviceType);
  onCurrentDeviceType.Invoke(deviceType == "desktop" ? DeviceType::Desktop : DeviceType::Mobile);
}

void AndroidSDK::GetPlayerInfo() {
  std::string data = PlayerPrefs::GetString(PlatformSDK::kPlayerDataKey, "");
  onPlayersDataRecieved.Invoke(data);
  isPlayerDataRecieved = true;
}

void AndroidSDK::SavePlayerInfo() {
  if (!isPlayerDataRecieved) return;
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  if (!sdk || !sdk->PlayerInfo) return;
  PlayerPrefs::SetString(PlatformSDK::kPlayerDataKey, JsonUtility::ToJson(sdk->PlayerInfo->playerInfoSave));
  PlayerPrefs::Save();
}

}  // namespace game
