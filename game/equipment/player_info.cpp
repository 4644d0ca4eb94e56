/*
 * Changes the player record and turns it into its stored text. Setters write the field first and
 * then raise the events, so handlers already read the new value; OnDataChanged is the one that
 * leads to a save. The large PlayersData text can arrive together with its quoted form, which
 * StoredText splices in rather than escaping it again.
 */
#include "game/equipment/player_info.h"

#include <string_view>

#include "engine/reflect/json_text.h"
#include "game/equipment/counters.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

// The number is the index into the table, so 8 gives "Map"; a number outside 0 to 9 gives an empty
// view, which the loading code takes as unknown. The bound and the table must grow together.
std::string_view ToString(SceneNames scene) {
  static constexpr std::string_view names[] = {"Level1", "Level2", "Level3", "Level4", "Level5",
                                               "Level6", "Level7", "Level8", "Map",    "None"};
  int i = static_cast<int>(scene);
  return i >= 0 && i < 10 ? names[i] : std::string_view{};
}

void LevelData::Reflect(engine::TypeBuilder<LevelData>& t) { t.Field("Scene", &LevelData::Scene).Field("Data", &LevelData::Data); }

void PlayerInfoSave::Reflect(engine::TypeBuilder<PlayerInfoSave>& t) {
  using S = PlayerInfoSave;
  // StoredText searches for the PlayersData key with a comma before it, so that field must not
  // come first. Under another key name the search would fail and the whole record would be encoded
  // the slow way.
  t.Field("playerName", &S::playerName)
      .Field("Gold", &S::Gold)
      .Field("Gems", &S::Gems)
      .Field("Experience", &S::Experience)
      .Field("victoryCnt", &S::victoryCnt)
      .Field("spinCnt", &S::spinCnt)
      .Field("isFirstStart", &S::isFirstStart)
      .Field("isPickUpLoaded", &S::isPickUpLoaded)
      .Field("LevelsData", &S::LevelsData)
      .Field("PlayersData", &S::PlayersData)
      .Field("PickUpList", &S::PickUpList)
      .Field("SourceLocation", &S::SourceLocation)
      .Field("totalItemSpaw", &S::totalItemSpaw)
      .Field("isHelpArmFightPressed", &S::isHelpArmFightPressed);
}

void PickUpList::Reflect(engine::TypeBuilder<PickUpList>& t) { t.Field("Scenes", &PickUpList::Scenes); }

void EquipmentPassSerr::Reflect(engine::TypeBuilder<EquipmentPassSerr>& t) {
  t.Field("equipmentType", &EquipmentPassSerr::equipmentType)
      .Field("id", &EquipmentPassSerr::id)
      .Field("count", &EquipmentPassSerr::count);
}

void PlayerInfo::SetGold(int v) {
  playerInfoSave.Gold = v;
  OnDataChanged.Invoke();
  OnMoneyChanged.Invoke();
}
void PlayerInfo::SetGems(int v) {
  playerInfoSave.Gems = v;
  OnMoneyChanged.Invoke();
  OnDataChanged.Invoke();
}
void PlayerInfo::SetExperience(int v) {
  playerInfoSave.Experience = v;
  OnExperienceChanged.Invoke();
  OnDataChanged.Invoke();
}

// Near the limit the sum stops: 2147483645 plus 5 gives 2147483647 instead of wrapping.
void PlayerInfo::AddGold(int v) { SetGold(AddSaturating(Gold(), v)); }
void PlayerInfo::AddGems(int v) { SetGems(AddSaturating(Gems(), v)); }
void PlayerInfo::AddExperience(int v) { SetExperience(AddSaturating(Experience(), v)); }

// Makes the setters that raise OnDataChanged alone. There is no comparison with the old value, so
// setting an equal one also triggers a save.
#define PLAYER_INFO_SETTER(Name, field, Type)   \
  void PlayerInfo::Name(Type v) {               \
    playerInfoSave.field = std::move(v);        \
    OnDataChanged.Invoke();                     \
  }
PLAYER_INFO_SETTER(SetPlayerName, playerName, std::string)
PLAYER_INFO_SETTER(SetVictoryCnt, victoryCnt, int)
PLAYER_INFO_SETTER(SetSpinCnt, spinCnt, int)
PLAYER_INFO_SETTER(SetIsFirstStart, isFirstStart, bool)
PLAYER_INFO_SETTER(SetIsPickUpLoaded, isPickUpLoaded, bool)
PLAYER_INFO_SETTER(SetLevelsData, LevelsData, std::vector<LevelData>)
PLAYER_INFO_SETTER(SetPickUpList, PickUpList, std::vector<SceneNames>)
PLAYER_INFO_SETTER(SetSourceLocation, SourceLocation, int)
PLAYER_INFO_SETTER(SetTotalItemSpaw, totalItemSpaw, int)
PLAYER_INFO_SETTER(SetIsHelpArmFightPressed, isHelpArmFightPressed, bool)
#undef PLAYER_INFO_SETTER

void PlayerInfo::SetPlayersData(std::string v) {
  playerInfoSave.PlayersData = std::move(v);
  // No quoted form came with this text, so StoredText must escape it itself.
  quotedOf.clear();
  playersDataQuoted.clear();
  OnDataChanged.Invoke();
}

void PlayerInfo::SetPlayersData(std::string_view v, std::string_view quoted) {
  // Assigned, not moved in, so a large tree reuses the memory of the last one.
  playerInfoSave.PlayersData.assign(v);
  quotedOf.assign(v);
  playersDataQuoted.assign(quoted);
  // Raised last, since a handler may ask for StoredText and needs the matching quoted form.
  OnDataChanged.Invoke();
}

const std::string& PlayerInfo::StoredText() {
  // PlayersData is public: the quoted text counts only while it was made from the same characters.
  if (playersDataQuoted.empty() || quotedOf != playerInfoSave.PlayersData)
    return storedText = engine::JsonText::ToJson(playerInfoSave);
  std::string data = std::move(playerInfoSave.PlayersData);
  // A moved-from string has no defined content, and the splice needs an empty value.
  playerInfoSave.PlayersData.clear();
  std::string rest;
  try {
    rest = engine::JsonText::ToJson(playerInfoSave);
  } catch (...) {
    // The field was emptied only for encoding; a failure must not lose the player's items.
    playerInfoSave.PlayersData = std::move(data);
    throw;
  }
  playerInfoSave.PlayersData = std::move(data);
  // Inside strings every quote is escaped, so this can only be the key itself.
  constexpr std::string_view key = R"(,"PlayersData":"")";
  size_t at = rest.find(key);
  if (at == std::string::npos) return storedText = engine::JsonText::ToJson(playerInfoSave);
  // The key is 17 characters long, so a match at 100 moves to 115, the first of the two empty
  // quotes. The quoted text brings its own quotes, and copying resumes at 117.
  at += key.size() - 2;
  storedText.assign(rest, 0, at);
  storedText += playersDataQuoted;
  storedText.append(rest, at + 2);
  return storedText;
}

}  // namespace game
