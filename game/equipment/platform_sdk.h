#pragma once

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "game/equipment/player_info.h"

namespace game {

/// Kind of device the game runs on.
enum class DeviceType { Mobile = 0, Desktop = 1 };

/// A platform provider: language, device type, and loading and saving the player record.
class IPlatformSDK {
 public:
  virtual ~IPlatformSDK() = default;
  virtual void Init() = 0;
  virtual void SetScoreToLeaderboard(int value) = 0;
  virtual void SavePlayerInfo() = 0;
  virtual void RateGameButton() = 0;

  static inline engine::Event<DeviceType> onCurrentDeviceType;
  /// Carries the stored record's text ("" when there is none).
  static inline engine::Event<const std::string&> onPlayersDataRecieved;
  static inline engine::Event<> OnPlatformInited;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onCurrentDeviceType.Clear();
    onPlayersDataRecieved.Clear();
    OnPlatformInited.Clear();
  }
};

/// The platform facade of the base scene: holds the player record and saves it on every change.
class PlatformSDK : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> changeOrientaionUI;
  /// True once a player record has been built.
  bool isPlayerDataRecieved = false;
  /// The current in-memory record; replaced by every load.
  std::shared_ptr<game::PlayerInfo> PlayerInfo;

  static inline engine::Ref<PlatformSDK> Instance;
  static inline engine::Event<> OnDeviceType;
  static inline engine::Event<> OnDataRecieved;
  static inline bool isInited = false;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    Instance.Reset();
    OnDeviceType.Clear();
    OnDataRecieved.Clear();
    isInited = false;
  }
  /// Key of the stored record, and where an unreadable record is kept aside.
  static constexpr const char* kPlayerDataKey = "PLAYER_DATA";
  static constexpr const char* kPlayerDataBackupKey = "PLAYER_DATA_BACKUP";

  /// Last device type reported by the provider (Mobile until then).
  DeviceType deviceType() const { return deviceType_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Init();
  void SetScoreToLeaderboard(int value);
  void SavePlayerInfo();
  void RateGameButton();

  void OnCurrentDeviceType(DeviceType deviceType);
  void OnPlatformInited();
  /// Builds the in-memory record from the stored text.
  void OnPlayersDataRecieved(const std::string& playerData);

 private:
  IPlatformSDK* provider = nullptr;
  DeviceType deviceType_ = DeviceType::Mobile;
};

}  // namespace game
