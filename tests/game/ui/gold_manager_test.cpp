// Pending gold: the amount each creation or death of a record adds, counted by record identity, the
// events the manager listens to while enabled, and a real spawn and death on the shipped scenes.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/npc_controller.h"
#include "game/ui/gold_manager.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

using Ptr = std::shared_ptr<EquipmentPassport>;

// Each call allocates a new record, so two with equal prices still have separate counts.
Ptr Record(int gold, int gems) {
  auto p = std::make_shared<EquipmentPassport>();
  p->priceGold = gold;
  p->priceGems = gems;
  return p;
}

// Fixture with a lone GoldManager in an empty world. The pending gold is a static value that
// outlives the manager, so the game state is reset both before and after each test.
struct Gold : ::testing::Test {
  World world;
  GoldManager* gold = nullptr;

  void SetUp() override {
    game::ResetGameState();
    game::RegisterGameTypes();
    gold = GameObject::Create("GoldManager")->AddComponent<GoldManager>();
  }
  void TearDown() override { game::ResetGameState(); }

  /// What one more count of the record adds to the pending gold.
  int Count(const Ptr& p) {
    const int before = GoldManager::lastGoldValue;
    gold->OnEquipmentChange(p);
    return GoldManager::lastGoldValue - before;
  }
};

TEST_F(Gold, EachCountAddsThePriceShareTimesTheCountAtLeastTen) {
  struct Row {
    const char* name;
    int gold, gems;
    std::vector<int> adds;  // per count, from the first
  };
  // The share is 4% of the price times the count, with a floor of 10; free records are treated as
  // worth 100 gold. The cut comes after the multiplication: 90 gold gives 3.6 a count, so the
  // fourth adds 14 (from 14.4), where a share cut to 3 first would give 12.
  const Row rows[] = {
      {"free: 4 a count, raised to 10", 0, 0, {10, 10, 12, 16}},
      {"100 gold: 4 a count", 100, 0, {10, 10, 12}},
      {"1000 gold: 40 a count", 1000, 0, {40, 80, 120}},
      {"3 gems: 300 gold's worth", 0, 3, {12, 24}},
      {"a gold price wins over gems", 1000, 3, {40, 80}},
      {"a negative price counts as free", -50, -2, {10, 10, 12}},
      {"odd shares are cut toward zero", 90, 0, {10, 10, 10, 14}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GoldManager::lastGoldValue = 0;
    // A new record for each row, so its count starts from one.
    Ptr p = Record(r.gold, r.gems);
    int total = 0;
    for (size_t i = 0; i < r.adds.size(); ++i) {
      EXPECT_EQ(Count(p), r.adds[i]) << "count " << i + 1;
      total += r.adds[i];
    }
    EXPECT_EQ(GoldManager::lastGoldValue, total);
    EXPECT_EQ(gold->CountOf(p), static_cast<int>(r.adds.size()));
  }
}

TEST_F(Gold, RecordsCountByIdentityNotByContent) {
  Ptr a = Record(1000, 0);
  Ptr twin = std::make_shared<EquipmentPassport>(*a);
  EXPECT_EQ(Count(a), 40);
  EXPECT_EQ(Count(twin), 40) << "an equal copy is another record";
  // The second count of a. Had the twin shared its count, this would be the third and add 120.
  EXPECT_EQ(Count(a), 80);
  EXPECT_EQ(Count(nullptr), 0);

  // A record gone from memory never lends its count to a new one, wherever it is allocated.
  for (int i = 0; i < 200; ++i) {
    // The record is released at the end of each pass, so the allocator may hand the same address
    // to the next. A count keyed by the bare address would then give 80 in place of 40.
    Ptr fresh = Record(1000, 0);
    ASSERT_EQ(Count(fresh), 40) << "record " << i;
  }
}

TEST_F(Gold, HugeAmountsHoldAtTheIntLimit) {
  Ptr rich = Record(std::numeric_limits<int>::max(), 0);
  // With 5 left below the limit, even the smallest addition of 10 would overflow a plain int sum.
  GoldManager::lastGoldValue = std::numeric_limits<int>::max() - 5;
  gold->OnEquipmentChange(rich);
  EXPECT_EQ(GoldManager::lastGoldValue, std::numeric_limits<int>::max());
  Ptr gems = Record(0, std::numeric_limits<int>::max());
  // The worth in gold is about 214.7 billion and 4% of it about 8.6 billion, both beyond int, so
  // the result is held at the limit.
  EXPECT_EQ(GoldManager::GoldFor(*gems, 1), std::numeric_limits<int>::max()) << "gems * 100 must not wrap";
}

TEST_F(Gold, ListensToCreationsAndDeathsOnlyWhileEnabled) {
  Ptr p = Record(0, 0);
  LoaderEquipment::onEquipmentInit.Invoke(p);
  NPCController::onNPCDead.Invoke(p);
  // Creation and death feed one count: free counts one and two add 10 each.
  EXPECT_EQ(GoldManager::lastGoldValue, 20);
  EXPECT_EQ(gold->CountOf(p), 2);

  gold->SetEnabled(false);
  LoaderEquipment::onEquipmentInit.Invoke(p);
  NPCController::onNPCDead.Invoke(p);
  EXPECT_EQ(GoldManager::lastGoldValue, 20);

  gold->SetEnabled(true);
  NPCController::onNPCDead.Invoke(p);
  // Had the events been counted while disabled, this would be the fifth count and add 20; a
  // doubled listener would add 12 and then 16, ending at 48.
  EXPECT_EQ(GoldManager::lastGoldValue, 32) << "one listener after a re-enable: the third count adds 12";
}

// Runs without a world or a manager, since the pending gold is static.
TEST(GoldState, PendingGoldGoesBackToZeroWithTheGameState) {
  GoldManager::lastGoldValue = 55;
  game::ResetGameState();
  EXPECT_EQ(GoldManager::lastGoldValue, 0);
}

/// The shipped base scene's gold manager, under the first level.
struct GoldInLevel : game::test::LevelScene {
  void Seconds(float s) { PlayFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(GoldInLevel, ASpawnedNpcCountsOnceWhenMadeAndTwiceWhenItDies) {
  ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
  GameObject* managerGo = GameObject::Find("GameManager/GoldManager");
  ASSERT_NE(managerGo, nullptr);
  ASSERT_NE(managerGo->GetComponent<GoldManager>(), nullptr);

  auto record = ext->GetEquipmentByType(EquipmentType::BikerQuibbet);
  ASSERT_TRUE(record);
  // Priced before the spawn, because creation already counts: 1000 gold gives 40 the first time.
  record->priceGold = 1000;
  record->priceGems = 0;
  const int before = GoldManager::lastGoldValue;
  GameObject* real = SpawnAt(EquipmentType::BikerQuibbet, 0, 0);
  ASSERT_NE(real, nullptr);
  NPCController* npc = real->GetComponent<NPCController>();
  ASSERT_NE(npc, nullptr);
  auto* manager = managerGo->GetComponent<GoldManager>();
  // Asked with the NPC's own record, since counts go by identity and an equal record would have a
  // separate one.
  EXPECT_EQ(manager->CountOf(npc->pass), 1);
  // The NPC's bare hand is an item made with it: free, so 10.
  const int spawned = before + 40 + 10;
  EXPECT_EQ(GoldManager::lastGoldValue, spawned);

  Frames(1);
  // The death coroutine is started directly, so no fight is needed and the 2.5 s wait begins at a
  // known moment.
  npc->StartCoroutine(npc->DeathEvent(false));
  Seconds(2.0f);
  EXPECT_EQ(GoldManager::lastGoldValue, spawned) << "the death event comes 2.5 s after the death";
  // 2.7 s in all, just past the event.
  Seconds(0.7f);
  EXPECT_EQ(manager->CountOf(npc->pass), 2);
  // The second count of 1000 gold adds 80 and nothing more, so the bare hand isn't counted again
  // at the death.
  EXPECT_EQ(GoldManager::lastGoldValue, spawned + 80);
}

}  // namespace
