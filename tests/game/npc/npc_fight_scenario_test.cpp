// Two NPCs of hostile kinds in the first level on the real frame loop: with fight mode on they spot each
// other, run at each other and strike; with it off they just stand.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.h"
#include "tests/support/level_scene_fixture.h"

namespace game {
namespace {

using engine::Vector3;

constexpr int kFrames = 30 * 60;  // 30 s of game time

/// Level1 with a human and a zombie 8 m apart on open ground, back to back.
struct NpcFight : test::LevelScene {
  NPCController* human = nullptr;
  NPCController* zombie = nullptr;

  void SetUp() override {
    LevelScene::SetUp();
    engine::Random::InitState(11);
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
  }

  void SpawnPair() {
    engine::GameObject* a = SpawnAt(EquipmentType::BikerQuibbet, -4, -12, 270);
    engine::GameObject* b = SpawnAt(EquipmentType::ZombieOstrelle, 4, -12, 90);
    ASSERT_TRUE(a && b);
    human = a->GetComponent<NPCController>();
    zombie = b->GetComponent<NPCController>();
    ASSERT_TRUE(human && zombie);
  }

  /// A strike landed on `target`: its health fell below what it spawned with.
  static bool Struck(const NPCController& target) {
    return target.pass && target.pass->eqSer.healthAmount < target.pass->eqSer.maxHealth;
  }
};

/// How the brains come on: with fight mode set before the spawn, or switched on afterwards as the
/// session's "fight" command does.
struct FightStart {
  const char* name;
  bool beforeSpawn;
};

struct NpcFightOn : NpcFight, ::testing::WithParamInterface<FightStart> {};

TEST_P(NpcFightOn, TheySpotEachOtherChaseAndStrike) {
  if (GetParam().beforeSpawn) hub->isFightOn = true;
  ASSERT_NO_FATAL_FAILURE(SpawnPair());
  if (!GetParam().beforeSpawn) {
    PlayFrames(30);
    EXPECT_EQ(human->npcStatus, NPCStatus::Idle) << "no brain yet";
    hub->isFightOn = true;
    human->SetEnemyStatus(true);
    zombie->SetEnemyStatus(true);
  }
  ASSERT_TRUE(human->npcEnemy && zombie->npcEnemy);

  // Per NPC: when it turned alert on the other, ran at it, and first struck it.
  struct Watch {
    NPCController* self;
    NPCController* foe;
    int spotted = -1, chased = -1, struck = -1;
    float strikeDistance = 0;
  };
  Watch watches[] = {{human, zombie}, {zombie, human}};
  for (int frame = 0; frame < kFrames && (watches[0].struck < 0 || watches[1].struck < 0); ++frame) {
    PlayFrames(1);
    for (Watch& w : watches) {
      const NPCEnemy& brain = *w.self->npcEnemy;
      const bool onFoe = w.self->targetToAttack.Get() == w.foe->transform();
      if (w.spotted < 0 && brain.alert && onFoe) w.spotted = frame;
      if (w.chased < 0 && w.spotted >= 0 && w.self->npcStatus == NPCStatus::GotoTarget &&
          w.self->targetToWalk.Get() == w.foe->transform())
        w.chased = frame;
      if (w.struck < 0 && w.self->hitCount > 0) {
        w.struck = frame;
        w.strikeDistance = Vector3::Distance(w.self->transform()->position(), w.foe->transform()->position());
      }
    }
  }
  // A strike lands half a second after the swing.
  PlayFrames(40);
  for (const Watch& w : watches) {
    SCOPED_TRACE(ToString(w.self->pass->equipmentType));
    ASSERT_GE(w.spotted, 0) << "it never turned on the other";
    EXPECT_GE(w.chased, w.spotted) << "it never ran at the other";
    ASSERT_GE(w.struck, w.chased) << "no strike within 30 s";
    // A bare hand reaches 3 m, plus the arrival slack.
    EXPECT_LT(w.strikeDistance, NPCController::kDefaultReach + NPCController::kReachSlack);
    EXPECT_LT(w.strikeDistance, 7.0f) << "they closed in before striking";
    EXPECT_TRUE(Struck(*w.foe)) << "the strike reached the other";
  }
}

INSTANTIATE_TEST_SUITE_P(Start, NpcFightOn,
                         ::testing::Values(FightStart{"BeforeTheSpawn", true}, FightStart{"SwitchedOnAfter", false}),
                         [](const ::testing::TestParamInfo<FightStart>& info) { return std::string(info.param.name); });

TEST_F(NpcFight, WithFightModeOffTheyJustStand) {
  ASSERT_NO_FATAL_FAILURE(SpawnPair());
  const Vector3 humanAt = human->transform()->position();
  const Vector3 zombieAt = zombie->transform()->position();
  for (int frame = 0; frame < kFrames / 3; ++frame) {
    PlayFrames(1);
    for (NPCController* npc : {human, zombie}) {
      ASSERT_EQ(npc->npcStatus, NPCStatus::Idle) << ToString(npc->pass->equipmentType) << " frame " << frame;
      ASSERT_FALSE(npc->npcEnemy->isInit);
    }
  }
  EXPECT_LT(Vector3::Distance(human->transform()->position(), humanAt), 0.01f) << "no walk";
  EXPECT_LT(Vector3::Distance(zombie->transform()->position(), zombieAt), 0.01f) << "no walk";
  EXPECT_EQ(human->hitCount + zombie->hitCount, 0);
  EXPECT_FALSE(Struck(*human) || Struck(*zombie)) << "no strike";
}

}  // namespace
}  // namespace game
