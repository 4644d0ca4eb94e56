// The zombie waves over light stand-in bodies: the wave table's kinds, counts, times and spawn points,
// the hold-back at six live enemies, the end after the last wave, and missing spawn points.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/equipment/env_object_manager.h"
#include "game/play/zombie_waves.h"
#include "tests/support/base_scene_fixture.h"
#include "tests/support/stage_fixture.h"

using namespace engine;
using namespace game;
using namespace game::test;

namespace {

// A quarter second is exact in binary, so summed frames do not drift: a 15 s period is 60 frames.
constexpr float kDt = 0.25f;

// Runs the wave controller on light bodies and a hand-made timer panel, so the table and the clock
// can be tested without the arena.
struct WavesTest : BaseScene {
  ZombieWaves* waves = nullptr;
  Text* timer = nullptr;
  Text* counted = nullptr;
  Text* spawned = nullptr;

  void SetUp() override {
    BaseScene::SetUp();
    Build();
    ASSERT_TRUE(RunUntilLevelPrepared());
    // Every kind the table spawns, the sword two of its waves carry, and the hero need a light
    // record before anything is made.
    for (EquipmentType t : {EquipmentType::ZombieOstrelle, EquipmentType::Big_Ork, EquipmentType::BarbarianGiant,
                            EquipmentType::MutantGuy, EquipmentType::RedDemon, EquipmentType::YellowGirl,
                            EquipmentType::Sword_Small_03})
      ASSERT_NE(LightRecord(loaderEq, t), nullptr) << ToString(t);
    waves = hub->zombieWaves.Get();
    GameObject* panel = GameObject::Create("Timer");
    // Hidden at first, so that finding it active later proves the controller showed it.
    panel->SetActive(false);
    waves->timerGO = panel;
    timer = GameObject::Create("T", panel->transform())->AddComponent<Text>();
    counted = GameObject::Create("H", panel->transform())->AddComponent<Text>();
    spawned = GameObject::Create("Z", panel->transform())->AddComponent<Text>();
    waves->timerTxt = timer;
    waves->scoreHumanTxt = counted;
    waves->scoreZombieTxt = spawned;
  }

  /// Spawn points created out of name order, point i at x = 10 i.
  void SpawnPoints(int n) {
    // Counting down means that creation order would put point 3 first. The x positions then tell
    // which point a body was placed at.
    for (int i = n - 1; i >= 0; --i) {
      GameObject* p = GameObject::Create("SpawnPoint_" + std::to_string(i));
      p->SetTag("SpawnPoint");
      p->transform()->SetPosition(Vector3(10.0f * static_cast<float>(i), 0, 5));
    }
  }

  void Start() {
    waves->OnStart();
    waves->StartFight();
  }

  /// Removes every enemy body, as the death sequence does in the end.
  void ClearEnemies() {
    // Destroys the bodies but leaves their passports listed, so loops over the registry have to
    // test gO.
    for (const auto& p : registry->scenePassports)
      if (p->equipmentCategory == EquipmentCategory::NPC)
        if (GameObject* go = p->gO.Get()) Object::DestroyImmediate(go);
  }

  // Adding 0.5 rounds to the nearest frame: 10 s gives 40 frames, 15 s gives 60.
  void Play(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f), kDt); }
};

}  // namespace

TEST_F(WavesTest, TheTableComesOneWaveAPeriodAtItsSpawnPoints) {
  SpawnPoints(4);
  LogCapture log;
  struct Spawn {
    float time;
    std::multiset<EquipmentType> kinds;
    int newCount;
  };
  std::vector<Spawn> seen;
  std::vector<std::pair<EquipmentType, Vector3>> weapons;
  const float start = Time::time();
  Start();
  EXPECT_TRUE(waves->timerGO->activeSelf());
  int last = 0;
  // At most 800 frames, or 200 s. The eighth wave is due at 105 s, which leaves 95 s for a ninth
  // to show itself; stopping at nine entries would then fail the size check.
  for (int frame = 0; frame < 200 * 4 && seen.size() < 9; ++frame) {
    if (waves->waveCount != last) {
      last = waves->waveCount;
      // Recorded before the frame advances, so the first wave, already out when Start returns, is
      // timed at 0.
      Spawn s{Time::time() - start, {}, static_cast<int>(waves->newEnemies.size())};
      for (const auto& p : waves->newEnemies) {
        s.kinds.insert(p->equipmentType);
        EXPECT_EQ(p->gO->name(), ToString(p->equipmentType)) << "named after its kind";
      }
      seen.push_back(s);
      EXPECT_EQ(counted->text(), std::to_string(last));
      EXPECT_EQ(spawned->text(), std::to_string(s.newCount));
      for (const auto& p : registry->scenePassports)
        if (p->equipmentType == EquipmentType::Sword_Small_03 && p->gO)
          weapons.emplace_back(p->equipmentType, p->gO->transform()->position());
      for (const auto& p : waves->newEnemies) weapons.emplace_back(p->equipmentType, p->gO->transform()->position());
      // Bodies left standing would trip the hold-back: the first three waves bring 2 + 2 + 3 = 7,
      // over the limit of six, and the fourth would not come on time.
      ClearEnemies();
      // Swords are not NPCs, so ClearEnemies misses them; one left behind would be recorded again
      // with the next wave.
      for (const auto& p : registry->scenePassports)
        if (p->equipmentType == EquipmentType::Sword_Small_03)
          if (GameObject* go = p->gO.Get()) Object::DestroyImmediate(go);
    }
    Frames(1, kDt);
  }

  using T = EquipmentType;
  const T Z = T::ZombieOstrelle;
  const std::vector<std::multiset<T>> want = {
      {Z, Z}, {Z, Z}, {Z, Z, Z}, {Z, Z, T::Big_Ork}, {Z, Z, Z, T::BarbarianGiant}, {Z, Z, Z, T::MutantGuy},
      {Z, Z, Z, Z}, {Z, Z, Z, T::RedDemon}};
  ASSERT_EQ(seen.size(), want.size()) << "eight waves, then nothing";
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].kinds, want[i]) << "wave " << i;
    EXPECT_EQ(seen[i].newCount, static_cast<int>(want[i].size())) << "wave " << i;
    // Wave i is due at 15 i seconds, the last at 105; one frame of slack covers the step on which
    // it is noticed.
    EXPECT_NEAR(seen[i].time, 15.0f * static_cast<float>(i), kDt + 1e-3f) << "wave " << i;
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Zombie_wave count " + std::to_string(i)), 1) << "wave " << i;
  }
  EXPECT_TRUE(waves->isLevelOver());
  EXPECT_EQ(waves->currentState, ZombieWavesStates::Fight) << "the countdown stops after the last wave";
  EXPECT_EQ(timer->text(), "00:00");

  // Waves 1 and 2 carry a sword, each at its bearer's spawn point (1 and 2).
  std::map<T, std::vector<Vector3>> at;
  for (const auto& [kind, pos] : weapons) at[kind].push_back(pos);
  ASSERT_EQ(at[T::Sword_Small_03].size(), 2u);
  // Positions keep the order of recording, so entry 0 belongs to wave 1 and entry 1 to wave 2.
  EXPECT_NEAR(at[T::Sword_Small_03][0].x, 10.0f, 1e-3f);
  EXPECT_NEAR(at[T::Sword_Small_03][1].x, 20.0f, 1e-3f);
}

TEST_F(WavesTest, TheCountdownShowsTheSecondsLeft) {
  SpawnPoints(4);
  Start();
  Frames(1, kDt);
  // After one frame 14.75 s remain and show as 15; after ten more seconds 4.75 s show as 05. The
  // display does not cut the fraction off.
  EXPECT_EQ(timer->text(), "00:15");
  Play(10);
  EXPECT_EQ(timer->text(), "00:05");
  waves->EndLevel();
  EXPECT_FALSE(waves->timerGO->activeSelf());
  // This carries the clock to 20.25 s, past the 15 s mark at which the second wave would have
  // come.
  Play(10);
  EXPECT_EQ(waves->waveCount, 1) << "an ended controller spawns nothing more";
}

TEST_F(WavesTest, SixLiveEnemiesHoldTheNextWaveBack) {
  struct Case {
    int alive;
    bool withHero;
    int waveCountAfter;
  };
  // Wave 1 brings two; the hero is never an enemy.
  for (const Case c : {Case{6, false, 1}, Case{5, false, 2}, Case{5, true, 2}}) {
    SCOPED_TRACE(std::to_string(c.alive) + (c.withHero ? " and the hero" : ""));
    ClearEnemies();
    SpawnPoints(4);
    Start();
    ASSERT_EQ(waves->waveCount, 1);
    // Drops the first wave's own two, so that exactly the row's number of enemies is alive when
    // the period ends.
    ClearEnemies();
    for (int i = 0; i < c.alive; ++i) ASSERT_NE(MakeItem(loaderEq, EquipmentType::ZombieOstrelle), nullptr);
    if (c.withHero) {
      ASSERT_NE(MakeItem(loaderEq, EquipmentType::YellowGirl), nullptr);
    }
    EXPECT_EQ(ZombieWaves::LiveEnemies(), c.alive);
    Play(15);
    EXPECT_EQ(waves->waveCount, c.waveCountAfter);
    EXPECT_EQ(ZombieWaves::LiveEnemies(), c.alive + (c.waveCountAfter == 2 ? 2 : 0));
    // A held wave is not retried on the next frame: the countdown starts over with a full 15 s.
    EXPECT_EQ(waves->currentState, ZombieWavesStates::Prepare) << "a new period either way";
    EXPECT_NEAR(waves->currentTime - Time::time(), 15.0f, kDt + 1e-3f);
    waves->EndLevel();
    // The next row creates four points with the same names, so the old ones must go first.
    for (GameObject* p : GameObject::FindGameObjectsWithTag("SpawnPoint")) Object::DestroyImmediate(p);
  }
}

// With only points 0 and 1 present, the third wave loses one of its three zombies but still counts
// as a wave, and the skipped row logs a single error.
TEST_F(WavesTest, ARowWithoutItsSpawnPointIsSkippedAndSaid) {
  SpawnPoints(2);
  LogCapture log;
  Start();
  ClearEnemies();
  Play(15);
  ClearEnemies();
  Play(15);
  EXPECT_EQ(waves->waveCount, 3);
  EXPECT_EQ(waves->newEnemies.size(), 2u) << "wave 2's third row wants spawn point 2";
  EXPECT_EQ(log.Count(LogLevel::Error, "no spawn point 2"), 1);
}
