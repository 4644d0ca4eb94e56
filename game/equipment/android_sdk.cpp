#include "game/equipment/android_sdk.h"

#include "engine/app/application.h"
#include "engine/prefs/preferences.h"
#include "engine/reflect/json_text.h"
#include "game/services/localization_manager.h"

namespace game {

using namespace engine;

void AndroidSDK::Init() {
  GetLanguage(Application::systemLanguage());
  GetPlatformDevice("mobile");
  GetPlayerInfo();
}

void AndroidSDK::GetLanguage(Language language) {
  Log::Info("Language recieved {}", LanguageName(language));
  Languages chosen = Languages::English;
  switch (language) {
    case Language::Russian:
    case Language::Belarusian:
    case Language::Ukrainian: chosen = Languages::Russian; break;
    case Language::Turkish: chosen = Languages::Turkish; break;
    default: break;
  }
  StartCoroutine(LocalizationManager::SetLocale(chosen));
}

void AndroidSDK::GetPlatformDevice(const std::string& deviceType) {
  Log::Info("GetPlatformDevice recieved {}", deviceType);
  onCurrentDeviceType.Invoke(deviceType == "desktop" ? DeviceType::Desktop : DeviceType::Mobile);
}

void AndroidSDK::GetPlayerInfo() {
  std::string data = Preferences::GetString(PlatformSDK::kPlayerDataKey, "");
  onPlayersDataRecieved.Invoke(data);
  isPlayerDataRecieved = true;
}

void AndroidSDK::SavePlayerInfo() {
  if (!isPlayerDataRecieved) return;
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  if (!sdk || !sdk->PlayerInfo) return;
  // A set is durable when it returns; folding the log into the file (Save) is left to the store,
  // since doing it on every item event costs more than the write itself.
  Preferences::SetString(PlatformSDK::kPlayerDataKey, sdk->PlayerInfo->StoredText());
}

}  // namespace game
