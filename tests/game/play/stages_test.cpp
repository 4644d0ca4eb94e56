// The sandbox and crystal-defence stage controllers: what the claims lead to, the stage's set-up,
// victory once the waves are spent and the bodies gone, defeat by the hero or the crystal, each told
// once; and the shipped Level2 arena played through the real level load.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/npc_static_target.h"
#include "game/play/level1.h"
#include "game/play/level2.h"
#include "game/play/zombie_waves.h"
#include "game/services/not_built.h"
#include "tests/support/base_scene_fixture.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/stage_fixture.h"

using namespace engine;
using namespace game;
using namespace game::test;

namespace {

// The light-scene fixture for the stage tests. It keeps the two controllers the tests drive by
// hand: the stage, and the waves whose count decides when victory is possible.
struct StageTest : BaseScene {
  Level2* stage = nullptr;
  ZombieWaves* waves = nullptr;

  // The controllers are read from the hub only after the level is prepared, and the panels go in
  // after Build, once there are views to add them to.
  void SetUp() override {
    BaseScene::SetUp();
    Build();
    AddStagePanels(views);
    ASSERT_TRUE(RunUntilLevelPrepared());
    stage = hub->level2.Get();
    waves = hub->zombieWaves.Get();
    // The two kinds the tests make with MakeItem: the zombie stands for an enemy, the girl for the
    // hero.
    for (EquipmentType t : {EquipmentType::ZombieOstrelle, EquipmentType::YellowGirl})
      ASSERT_NE(LightRecord(loaderEq, t), nullptr);
  }

  /// The stage started as the level load starts it, over a light hero.
  void StartStage() {
    // The hero has to be in the scene before the coroutine starts, because OnStart without one
    // leaves isInit false.
    ASSERT_NE(MakeItem(loaderEq, EquipmentType::YellowGirl), nullptr);
    hub->StartCoroutine(stage->OnStart());
    Frames(2);
    ASSERT_TRUE(stage->isInit && stage->isPlaying);
  }

  /// Every wave counted, as after the stage's last period.
  void WavesSpent() { waves->waveCount = waves->WaveTotal(); }

  /// Frames until the next one whose count is a multiple of the stage's check, and that one too.
  void ToNextCheck() {
    // Steps before it tests, so a call made on a checked frame goes on to the next check instead
    // of returning at once. If the check came every 10 frames, a call at frame 20 would stop at
    // frame 30.
    do Frames(1);
    while (Time::frameCount() % Level2::kCheckFrames != 0);
  }
};

}  // namespace

TEST_F(StageTest, TheSandboxClaimsOfferTheSpinFirst) {
  Level1* sandbox = hub->level1.Get();
  ASSERT_TRUE(sandbox->isInit) << "the sandbox load started it";
  struct Case {
    bool live;
    bool second;
    int spins;
  };
  // No advert is ready, so the plain claim is refused the spin (and has no interstitial to show).
  const Case cases[] = {
      {true, false, 0},
      {true, true, 1},
      {false, false, 0},
      {false, true, 0},
  };
  // Each row sets the sandbox live or ended afresh, so its result does not hang on what the claim
  // of the row before did.
  for (const Case& c : cases) {
    if (c.live) {
      sandbox->OnStart();
    } else {
      sandbox->EndLevel();
    }
    // Created once the row's state is set, so only the views the claim itself opens are counted.
    OpenedViews opened(views);
    (c.second ? VictoryView::OnSecondBtnClick : VictoryView::OnFirstBtnClick).Invoke(EquipViewTypes::Victory);
    EXPECT_EQ(opened.Count(EquipViewTypes::LuckySpin), c.spins) << (c.live ? "live " : "ended ")
                                                                 << (c.second ? "second" : "first");
    // The second row leaves the spin open; hiding it lets the next row begin with it closed.
    views->HideView(EquipViewTypes::LuckySpin);
  }
}

// StartStage cannot serve here, since it makes a hero and asserts that the stage is live. One info
// line and no popup are all that a start without a hero may leave behind.
TEST_F(StageTest, WithoutAHeroTheStageNeverGoesLive) {
  LogCapture log;
  hub->StartCoroutine(stage->OnStart());
  Frames(2);
  EXPECT_FALSE(stage->isInit);
  EXPECT_EQ(log.Count(LogLevel::Info, "no hero"), 1);
  EXPECT_TRUE(popupRequests.empty());
}

TEST_F(StageTest, SetUpQueuesTheProtectPopup) {
  StartStage();
  EXPECT_NE(stage->person, nullptr);
  ASSERT_EQ(popupRequests.size(), 1u);
  const PopUpInfo& popup = *popupRequests.front();
  EXPECT_EQ(popup.PopupType, PopupType::Simple);
  EXPECT_EQ(popup.Title, "Protect the crystal!");
  ASSERT_EQ(popup.ButtonsActions.size(), 1u);
  EXPECT_EQ(popup.ButtonsActions[0].Name(), "Close");
}

// Victory needs three things together: the waves spent, no body left and a checked frame. The test
// supplies them one at a time and expects the stage to play on until the last.
TEST_F(StageTest, VictoryWaitsForTheLastBodyAndIsToldOnce) {
  StartStage();
  OpenedViews opened(views);
  LogCapture log;
  GameObject* body = MakeItem(loaderEq, EquipmentType::ZombieOstrelle);
  ASSERT_NE(body, nullptr);
  ToNextCheck();
  EXPECT_FALSE(waves->isLevelOver());
  WavesSpent();
  ToNextCheck();
  EXPECT_TRUE(stage->isPlaying) << "a body still lies in the scene";
  // ToNextCheck has just stopped on a checked frame, so the single frame after this removal falls
  // between two checks.
  Object::DestroyImmediate(body);
  Frames(1);
  EXPECT_TRUE(stage->isPlaying) << "noticed only on a checked frame";
  ToNextCheck();
  EXPECT_FALSE(stage->isPlaying);
  // Three more checks, then both endings called directly: an ended stage must open no further
  // panel and log no second result. Comparing the whole list below also rules out a Defeat view.
  for (int i = 0; i < 3; ++i) ToNextCheck();
  stage->Victory();
  stage->Defeat();
  EXPECT_EQ(opened.list, std::vector<EquipViewTypes>{EquipViewTypes::Victory});
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: LEVEL2_VICTORY"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: LEVEL2_DEFEAT"), 0);
}

TEST_F(StageTest, TheHerosDeathLosesTheStageOnce) {
  StartStage();
  OpenedViews opened(views);
  LogCapture log;
  // The death event carries a passport, so the enemy's is kept here to show that the stage reacts
  // to its own person and to no other.
  auto other = MakeItem(loaderEq, EquipmentType::ZombieOstrelle)->GetComponent<Equipment>()->equipment;
  NPCController::onNPCDead.Invoke(other);
  EXPECT_TRUE(stage->isPlaying) << "an enemy's death is no defeat";
  NPCController::onNPCDead.Invoke(stage->person);
  NPCController::onNPCDead.Invoke(stage->person);
  stage->Defeat();  // the crystal breaking afterwards
  WavesSpent();
  ClearNotBuiltCalls();
  // With the waves already spent, removing the last enemy completes the conditions for victory, so
  // the next check would announce one if the defeat had not closed the stage.
  Object::DestroyImmediate(other->gO.Get());
  ToNextCheck();
  EXPECT_EQ(opened.list, std::vector<EquipViewTypes>{EquipViewTypes::Defeat});
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: LEVEL2_DEFEAT"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: LEVEL2_VICTORY"), 0);
}

// A claim is ignored while the stage plays and ends both controllers afterwards. The plain claim
// then leads to the stage list; the double claim does so after a victory but asks for a reload
// after a defeat.
TEST_F(StageTest, ClaimsActOnlyOnceTheStageHasEnded) {
  struct Case {
    const char* name;
    enum class End { Playing, Defeat, Victory } end;
    EquipViewTypes panel;
    bool second;
    bool ends;
    int stagesShown;
    bool reloads;
  };
  const Case cases[] = {
      {"plain claim mid-fight", Case::End::Playing, EquipViewTypes::Victory, false, false, 0, false},
      {"double claim mid-fight", Case::End::Playing, EquipViewTypes::Victory, true, false, 0, false},
      {"plain claim after defeat", Case::End::Defeat, EquipViewTypes::Defeat, false, true, 1, false},
      {"double claim after defeat", Case::End::Defeat, EquipViewTypes::Defeat, true, true, 0, true},
      {"plain claim after victory", Case::End::Victory, EquipViewTypes::Victory, false, true, 1, false},
      {"double claim after victory", Case::End::Victory, EquipViewTypes::Victory, true, true, 1, false},
  };
  // Without the scene loader a reload request shows as the error it logs, and no level change runs
  // under the cases that follow (the loader's own tests play the reload).
  const engine::Ref<SceneLoader> loader = SceneLoader::Instance;
  SceneLoader::Instance.Reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartStage();
    // StartStage does not start the waves, so they are started here; otherwise there would be no
    // running waves for the claim to end, or to leave alone mid-fight.
    waves->OnStart();
    if (c.end == Case::End::Defeat) stage->Defeat();
    if (c.end == Case::End::Victory) stage->Victory();
    // The view and log recorders come after Defeat or Victory, which keeps the ending's own output
    // out of the claim's counts.
    OpenedViews opened(views);
    engine::LogCapture asked;
    (c.second ? VictoryView::OnSecondBtnClick : VictoryView::OnFirstBtnClick).Invoke(c.panel);
    EXPECT_EQ(stage->isInit, !c.ends);
    EXPECT_EQ(waves->isPlaying, !c.ends) << "the waves end with the stage";
    EXPECT_EQ(opened.Count(EquipViewTypes::Stages), c.stagesShown);
    EXPECT_EQ(asked.Count(engine::LogLevel::Error, "no scene loader to play the stage again"), c.reloads ? 1 : 0);
    // The mid-fight rows leave both controllers running, so they are ended by hand before the next
    // row starts them again.
    stage->EndLevel();
    waves->EndLevel();
    // A copy, because RemovePassport changes the registry's list during the loop. Emptying it
    // gives the next StartStage a scene without the old hero.
    const auto items = registry->scenePassports;
    for (const auto& p : items) {
      if (GameObject* go = p->gO.Get()) Object::DestroyImmediate(go);
      registry->RemovePassport(p);
    }
  }
  // The instance is shared beyond this test, so it is put back.
  SceneLoader::Instance = loader;
}

namespace {

struct ArenaTest : LevelScene {};

}  // namespace

// Plays the real level from load to defeat, with nothing wired by hand: spawn points, first wave,
// targets, crystal and player control are checked before the hero is dropped.
TEST_F(ArenaTest, TheArenaStartsTheWavesAndAFallenHeroLosesIt) {
  LoadLevel(SceneNames::Level2);
  Level2* stage = hub->level2.Get();
  ZombieWaves* waves = hub->zombieWaves.Get();
  PlayFrames(2);
  ASSERT_TRUE(stage->isInit && stage->isPlaying);
  ASSERT_EQ(waves->spawnPoints.size(), 4u);
  // Position i in the list has to hold the point numbered i, whatever order the scene lists them
  // in.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(waves->spawnPoints[i]->name(), "SpawnPoint_" + std::to_string(i));
  EXPECT_EQ(waves->waveCount, 1);
  // The first wave's two zombies; the hero is in the scene as well but is not counted.
  EXPECT_EQ(ZombieWaves::LiveEnemies(), 2);
  EXPECT_TRUE(waves->timerGO->activeSelf());
  for (const auto& p : waves->newEnemies) {
    auto* npc = p->gO->GetComponent<NPCController>();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->targetToAttack.Get(), GameObject::Find(ZombieWaves::kTableName)->transform());
    EXPECT_EQ(npc->npcEnemy->nearDistance, 3);
  }
  NPCStaticTarget* crystal = nullptr;
  // A passport can outlive its object, hence the test of gO before the component is fetched.
  for (const auto& p : registry->scenePassports)
    if (p->equipmentType == EquipmentType::CrystalRock && p->gO) crystal = p->gO->GetComponent<NPCStaticTarget>();
  ASSERT_NE(crystal, nullptr) << "the crystal stands by the table";
  EXPECT_EQ(GameManager::Instance->controlledNPC.Get(), stage->personTransform->GetComponent<NPCController>())
      << "the player steers the hero";

  // Falls back to the hub's view when the fixture has no views of its own.
  OpenedViews opened(views ? views : hub->UiView.Get());
  // Half a unit under the -4.5 limit, so the fall counts as deadly without waiting for the hero to
  // drop.
  stage->personTransform->SetPosition(Vector3(0, -5, -3));
  PlayFrames(60);
  EXPECT_TRUE(stage->person->eqSer.isDead) << "a fall below -4.5 kills within 60 frames";
  EXPECT_TRUE(stage->isPlaying);
  // Death and defeat are separate steps: the stage still plays after the first 60 frames, and 2.6
  // s at 60 frames a second gives it 156 more to end.
  PlayFrames(static_cast<int>(2.6f * 60));
  EXPECT_FALSE(stage->isPlaying);
  EXPECT_EQ(opened.Count(EquipViewTypes::Defeat), 1);
}
