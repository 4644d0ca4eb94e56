#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "game/equipment/equipment_enums.h"
#include "game/equipment/scene_names.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Items stored for one scene (JSON text of an item list).
struct LevelData {
  SceneNames Scene = SceneNames::Level1;
  std::string Data;
  static void Reflect(engine::TypeBuilder<LevelData>& t);
};

/// The stored player record; field order is the key order of the stored text.
struct PlayerInfoSave {
  std::string playerName;
  int Gold = 1;
  int Gems = 0;
  int Experience = 0;
  int victoryCnt = 0;
  int spinCnt = 0;
  bool isFirstStart = false;
  bool isPickUpLoaded = false;
  std::vector<LevelData> LevelsData;
  std::string PlayersData;
  std::vector<SceneNames> PickUpList;
  int SourceLocation = 0;
  int totalItemSpaw = 0;
  bool isHelpArmFightPressed = false;
  static void Reflect(engine::TypeBuilder<PlayerInfoSave>& t);
};

/// Declared beside the player record; nothing uses them.
struct PickUpList {
  std::vector<SceneNames> Scenes;
  static void Reflect(engine::TypeBuilder<PickUpList>& t);
};
struct EquipmentPassSerr {
  EquipmentType equipmentType = EquipmentType::None;
  std::string id;
  int count = 0;
  static void Reflect(engine::TypeBuilder<EquipmentPassSerr>& t);
};

/// The in-memory player record; every setter announces the change (and so saves the record).
class PlayerInfo {
 public:
  PlayerInfoSave playerInfoSave;

  static inline engine::Event<> OnMoneyChanged;
  static inline engine::Event<> OnExperienceChanged;
  static inline engine::Event<> OnDataChanged;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    OnMoneyChanged.Clear();
    OnExperienceChanged.Clear();
    OnDataChanged.Clear();
  }

  const std::string& playerName() const { return playerInfoSave.playerName; }
  int Gold() const { return playerInfoSave.Gold; }
  int Gems() const { return playerInfoSave.Gems; }
  int Experience() const { return playerInfoSave.Experience; }
  int victoryCnt() const { return playerInfoSave.victoryCnt; }
  int spinCnt() const { return playerInfoSave.spinCnt; }
  bool isFirstStart() const { return playerInfoSave.isFirstStart; }
  bool isPickUpLoaded() const { return playerInfoSave.isPickUpLoaded; }
  const std::vector<LevelData>& LevelsData() const { return playerInfoSave.LevelsData; }
  const std::string& PlayersData() const { return playerInfoSave.PlayersData; }
  const std::vector<SceneNames>& PickUpList() const { return playerInfoSave.PickUpList; }
  int SourceLocation() const { return playerInfoSave.SourceLocation; }
  int totalItemSpaw() const { return playerInfoSave.totalItemSpaw; }
  bool isHelpArmFightPressed() const { return playerInfoSave.isHelpArmFightPressed; }

  void SetPlayerName(std::string v);
  /// Raises OnDataChanged, then OnMoneyChanged.
  void SetGold(int v);
  /// Raises OnMoneyChanged, then OnDataChanged.
  void SetGems(int v);
  /// Raises OnExperienceChanged, then OnDataChanged.
  void SetExperience(int v);
  /// Adds to a counter (held at the int limits) through its setter.
  void AddGold(int v);
  void AddGems(int v);
  void AddExperience(int v);
  void SetVictoryCnt(int v);
  void SetSpinCnt(int v);
  void SetIsFirstStart(bool v);
  void SetIsPickUpLoaded(bool v);
  void SetLevelsData(std::vector<LevelData> v);
  void SetPlayersData(std::string v);
  /// Same, with `quoted` the text of `v` as a JSON string (quotes included), which the record's
  /// stored text then takes as it is instead of escaping `v` again.
  void SetPlayersData(std::string_view v, std::string_view quoted);
  void SetPickUpList(std::vector<SceneNames> v);
  void SetSourceLocation(int v);
  void SetTotalItemSpaw(int v);
  void SetIsHelpArmFightPressed(bool v);

  /// The stored text of the record (JsonText of playerInfoSave), valid until the next call.
  const std::string& StoredText();

 private:
  /// PlayersData as given with its quoted text, and that text; used while PlayersData still equals it.
  std::string quotedOf;
  std::string playersDataQuoted;
  /// The last stored text; kept so a large record reuses its memory.
  std::string storedText;
};

}  // namespace game
