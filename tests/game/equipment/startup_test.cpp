// Start-up: the single instances, the player record read and saved, the locale and the first level.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/reflect/json_read_context.h"
#include "game/services/not_built.h"
#include "tests/support/base_scene_fixture.h"

using namespace engine;
using namespace game;
using game::test::BaseScene;

namespace {

// Compared as exact text, so key order and spacing count too. A field added to the saved record
// has to be added here in the same place.
constexpr const char* kNewRecord =
    R"({"playerName":"","Gold":1,"Gems":0,"Experience":1,"victoryCnt":0,"spinCnt":0,"isFirstStart":false,)"
    R"("isPickUpLoaded":false,"LevelsData":[],"PlayersData":"","PickUpList":[],"SourceLocation":0,)"
    R"("totalItemSpaw":0,"isHelpArmFightPressed":false})";

// The stored record with its item tree left out (a level load stores the fresh person and pocket).
std::string WithoutItems(const std::string& stored) {
  // Parsing runs without exceptions, so text that is not JSON, such as the marker for an empty
  // store, comes back unchanged and fails the caller's comparison. The rest is written out again
  // and compared as text, which relies on Json keeping the order of its keys.
  engine::Json j = engine::Json::parse(stored, nullptr, false);
  if (!j.is_object() || !j.contains("PlayersData")) return stored;
  // Checks that an item tree was really stored before blanking it; otherwise a save without items
  // would pass unnoticed.
  EXPECT_NE(j["PlayersData"].get<std::string>().find("\"objects\""), std::string::npos) << stored;
  j["PlayersData"] = "";
  return j.dump();
}

}  // namespace

TEST_F(BaseScene, SecondCopiesOfServicesDestroyThemselves) {
  Build();
  Ref<GameObject> second(GameObject::Create("GameManager 2"));
  second->AddComponent<GameManager>();
  // The frame gives the second copy time to remove itself. The reference then reads empty, while
  // the instance still points to the first one.
  Frames(1);
  EXPECT_FALSE(second) << "a later copy destroys its own object";
  EXPECT_EQ(GameManager::Instance.Get(), hub);
  EXPECT_EQ(hub->gameObject()->scene(), world.keptScene());
}

TEST_F(BaseScene, NewPlayerFirstReadWritesNothingSecondWritesTheWholeRecord) {
  Build();
  // Init is called by hand with no frames played, so the write count comes from these calls and
  // not from the rest of start-up.
  sdk->Init();
  EXPECT_TRUE(sdk->isPlayerDataRecieved);
  EXPECT_EQ(writes, 0) << "the first load saves nothing";
  EXPECT_EQ(Stored(), "<none>");
  sdk->Init();
  EXPECT_GT(writes, 0);
  EXPECT_EQ(Stored(), kNewRecord);
}

TEST_F(BaseScene, FullStartUpPreparesLevel1AndStoresTheRecord) {
  Build();
  LogCapture log;
  // Empties the list first, so that the comparison with an empty list below covers this start-up
  // only.
  ClearNotBuiltCalls();
  ASSERT_TRUE(RunUntilLevelPrepared());
  EXPECT_EQ(loader->currScene, SceneNames::Level1);
  EXPECT_EQ(WithoutItems(Stored()), kNewRecord);
  EXPECT_EQ(LocalizationSettings::SelectedLocale().name, "English (en)");
  EXPECT_TRUE(LocalizationManager::Instance->isLocalizerLoaded);
  EXPECT_TRUE(loader->localizerLoaded);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Level1"), 1);
  // The first sandbox load opens the inventory and builds the quick-bar twice; this base scene
  // has no views, so each of those asks is refused by name.
  EXPECT_EQ(log.Count(LogLevel::Error, "UIView: no Inventory view to show"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "UIView: no BottomInventory view to show"), 2);
  std::vector<std::string> want = {};
  EXPECT_EQ(NotBuiltCalls(), want);
  EXPECT_TRUE(hub->level1->isInit);
  EXPECT_FALSE(hub->sessionStart());
}

TEST_F(BaseScene, ExistingRecordCountsOneMoreLoadAndKeepsItsValues) {
  // Stored before Build so that start-up finds it. The text lacks many fields and has one the game
  // does not know, and neither makes it unreadable. The pick-up numbers 1 and 2 are read as Level2
  // and Level3.
  Preferences::SetString(PlatformSDK::kPlayerDataKey,
                         R"({"Gold":250,"Gems":3,"Experience":5,"PickUpList":[1,2],"unknown":true})");
  writes = 0;
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  PlayerInfo& info = *sdk->PlayerInfo;
  // The load itself adds one to the stored 5, while the gold stays as it was.
  EXPECT_EQ(info.Experience(), 6);
  EXPECT_EQ(info.Gold(), 250);
  EXPECT_EQ(info.PickUpList(), (std::vector<SceneNames>{SceneNames::Level2, SceneNames::Level3}));
  EXPECT_NE(Stored().find("\"Experience\":6"), std::string::npos);
}

TEST_F(BaseScene, ShortStoredTextCountsAsNoRecord) {
  // Valid JSON, but with nothing in it. The outcome is the same record a new player gets.
  Preferences::SetString(PlatformSDK::kPlayerDataKey, "{}");
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  EXPECT_EQ(WithoutItems(Stored()), kNewRecord);
}

TEST_F(BaseScene, UnreadableRecordIsKeptAsideAndANewOneStarts) {
  // Cut off after a key, so parsing must fail. The readable gold of 99 is not rescued: the new
  // record starts from its own values, and the whole text goes unchanged to the backup key.
  const std::string broken = R"({"Gold": 99, "Gems": )";
  Preferences::SetString(PlatformSDK::kPlayerDataKey, broken);
  Build();
  LogCapture log;
  ASSERT_TRUE(RunUntilLevelPrepared()) << "a broken record must not stall the first level";
  EXPECT_EQ(Preferences::GetString(PlatformSDK::kPlayerDataBackupKey, ""), broken);
  EXPECT_EQ(WithoutItems(Stored()), kNewRecord);
  EXPECT_GE(log.Count(LogLevel::Error, PlatformSDK::kPlayerDataBackupKey), 1);
}

TEST_F(BaseScene, FirstStartBonusIsPaidOnce) {
  Preferences::SetString(PlatformSDK::kPlayerDataKey, R"({"Gold":3,"Gems":0,"Experience":2,"isFirstStart":true})");
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  // The bonus adds 7 gold to the stored 3 and one gem to the stored 0, then clears the flag so
  // that it can't be paid again.
  EXPECT_EQ(sdk->PlayerInfo->Gold(), 10);
  EXPECT_EQ(sdk->PlayerInfo->Gems(), 1);
  EXPECT_FALSE(sdk->PlayerInfo->isFirstStart());
  // Earned gold survives the next launch.
  sdk->PlayerInfo->SetGold(40);
  // A second Init stands for the next launch. A bonus paid again would give 47 instead of 40.
  sdk->Init();
  EXPECT_EQ(sdk->PlayerInfo->Gold(), 40);
}

TEST_F(BaseScene, SettingAnEqualGoldStillSavesAndAnnounces) {
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  int money = 0;
  // The event is static and the listener holds a reference to a local variable, so it must be
  // cleared before the test returns. Clear drops all other listeners as well.
  PlayerInfo::OnMoneyChanged.AddListener([&] { ++money; });
  // Taken after start-up, whose own saves would otherwise be counted.
  int before = writes;
  sdk->PlayerInfo->SetGold(sdk->PlayerInfo->Gold());
  EXPECT_EQ(money, 1);
  EXPECT_EQ(writes, before + 1);
  PlayerInfo::OnMoneyChanged.Clear();
}

TEST_F(BaseScene, StoredValuesTheGameCannotUseAreClampedOrDroppedWithAWarning) {
  Build();
  sdk->Init();  // the first load of a run saves nothing; the cases below are later loads
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* stored;
    int gold, gems, experience;  // experience after this load's +1
    std::vector<SceneNames> pickUps;
    size_t levels;
    const char* warning;  // "" for none
  };
  // Clamping comes before the load's +1: experience -10 becomes 0 and then 1, not -9. At the int
  // maximum the +1 has no effect and gives no warning. Unknown pick-ups are dropped from the list,
  // 42 and -1 here, but level data with an unknown scene is kept.
  const Case cases[] = {
      {R"({"Gold":-5,"Gems":0,"Experience":4})", 0, 0, 5, {}, 0, "Gold -5"},
      {R"({"Gold":5,"Gems":-1,"Experience":-10})", 5, 0, 1, {}, 0, "Gems -1"},
      {R"({"Gold":5,"Experience":2147483647})", 5, 0, kMax, {}, 0, ""},
      {R"({"Gold":5,"PickUpList":[1,42,-1,2]})", 5, 0, 1, {SceneNames::Level2, SceneNames::Level3}, 0, "number 42"},
      {R"({"Gold":5,"LevelsData":[{"Scene":42,"Data":"x"}]})", 5, 0, 1, {}, 1, "number 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Replaces whatever the previous case saved, so the cases don't depend on each other.
    Preferences::SetString(PlatformSDK::kPlayerDataKey, c.stored);
    // A new capture for each case, so the count of one below belongs to this load alone.
    LogCapture log;
    sdk->Init();
    const PlayerInfo& info = *sdk->PlayerInfo;
    EXPECT_EQ(info.Gold(), c.gold);
    EXPECT_EQ(info.Gems(), c.gems);
    EXPECT_EQ(info.Experience(), c.experience);
    EXPECT_EQ(info.PickUpList(), c.pickUps);
    EXPECT_EQ(info.LevelsData().size(), c.levels) << "a level text is never thrown away";
    if (*c.warning) {
      EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), 1);
    }
    EXPECT_EQ(Preferences::GetString(PlatformSDK::kPlayerDataBackupKey, ""), "") << "the record was readable";
    // The comma ends the number in the search text, so an expected 1 can't match a stored 10. It
    // also shows that the corrected values were saved by the load.
    EXPECT_NE(Stored().find(fmt::format("\"Experience\":{},", c.experience)), std::string::npos) << Stored();
  }
}

TEST(PlayerCounters, AdditionsHoldAtTheIntLimits) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    int start, add, want;
  };
  // Sums stop at the limits: the maximum minus 1, plus 5, stays at the maximum. The last case fits
  // into an int, 2147483647 - 2147483648 = -1, and must come out exactly. Additions may thus go
  // below zero, unlike values read from a stored record.
  const Case cases[] = {{kMax, 1, kMax}, {kMax - 1, 5, kMax}, {kMin, -1, kMin}, {10, -3, 7}, {kMax, kMin, -1}};
  for (const Case& c : cases) {
    PlayerInfo info;
    // Writes the saved fields directly, so the start value is set without going through the
    // setters.
    info.playerInfoSave.Gold = info.playerInfoSave.Gems = info.playerInfoSave.Experience = c.start;
    info.AddGold(c.add);
    info.AddGems(c.add);
    info.AddExperience(c.add);
    EXPECT_EQ(info.Gold(), c.want) << c.start << " + " << c.add;
    EXPECT_EQ(info.Gems(), c.want) << c.start << " + " << c.add;
    EXPECT_EQ(info.Experience(), c.want) << c.start << " + " << c.add;
  }
}
