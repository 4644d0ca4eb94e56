#pragma once

#include <string>

#include "engine/app/language.h"
#include "engine/core/core.h"
#include "game/equipment/platform_sdk.h"

namespace game {

/// The platform provider: language from the system, device type, and the player record in preferences.
class AndroidSDK : public engine::Behaviour, public IPlatformSDK {
 public:
  void Init() override;
  void SetScoreToLeaderboard(int value) override { (void)value; }
  void SavePlayerInfo() override;
  void RateGameButton() override {}

  /// Maps the system language to an interface language and starts selecting its locale.
  void GetLanguage(engine::Language language);
  void GetPlatformDevice(const std::string& deviceType);
  /// Reads the stored record and hands it to the facade.
  void GetPlayerInfo();

  bool playerDataRecieved() const { return isPlayerDataRecieved; }

 private:
  bool isPlayerDataRecieved = false;
};

}  // namespace game
