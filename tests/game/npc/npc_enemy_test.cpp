// The enemy brain on shipped NPC kinds: when it scans, what it notices, whom it falls back on, how it
// wanders between walks and how it keeps striking.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::Random;
using engine::Vector3;

using NpcBrain = NpcLevel;

/// Switches a brain on without letting the NPC walk off: the geometry tests call the scan directly.
void BrainOnStanding(NPCController* npc) {
  npc->npcEnemy->isInit = npc->npcEnemy->isEnemy = true;
  npc->npcEnemy->Init();
  npc->SetStatus(NPCStatus::Stop);
  npc->npcStatus = NPCStatus::Idle;
}

// An NPC at the origin facing +z notices a hostile nearer than 20 in any direction, or nearer than 50
// in the half-space in front of it.
TEST_F(NpcBrain, WhatTheScanNotices) {
  const struct {
    const char* name;
    Vector3 at;
    bool noticed;
  } cases[] = {
      {"19 behind", {0, 0, -19}, true},       {"exactly 20 behind", {0, 0, -20}, false},
      {"49 behind", {0, 0, -49}, false},      {"49 in front", {0, 0, 49}, true},
      {"exactly 50 in front", {0, 0, 50}, false}, {"30 to the side", {30, 0, 0}, false},
      {"30 ahead and aside", {20, 0, 22}, true},
  };
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCController* hostile = SpawnNpc(EquipmentType::ZombieOstrelle, c.at.x, c.at.z);
    BrainOnStanding(npc);
    // Level with the hostile, so the distances are exactly the ones in the table.
    const Vector3 level(0, hostile->transform()->position().y, 0);
    npc->transform()->SetPositionAndRotation(level, engine::Quaternion::identity);
    hostile->transform()->SetPosition(level + c.at);
    npc->targetToAttack = nullptr;
    npc->npcEnemy->CheckAlertStatus();
    EXPECT_EQ(npc->npcEnemy->alert, c.noticed);
    EXPECT_EQ(npc->targetToAttack.Get(), c.noticed ? hostile->transform() : nullptr);
    if (c.noticed) {
      EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget) << "runs at it";
    }
    npc->npcEnemy->alert = false;
    ext->DestroyItem(hostile->pass);
    Frames(1);
  }
}

// With no hostile in the level the brain turns on the nearest other NPC within 20, never by sight; a
// dead hostile lying about keeps it from doing so.
TEST_F(NpcBrain, FallsBackOnAnyNpcNearbyOnlyWhenNoHostileIsInTheLevel) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCController* ally = SpawnNpc(EquipmentType::VosselYellow, 0, 15);
  NPCController* farAlly = SpawnNpc(EquipmentType::YellowGirl, 0, 30);
  BrainOnStanding(npc);
  npc->npcEnemy->CheckAlertStatus();
  EXPECT_EQ(npc->targetToAttack.Get(), ally->transform());

  npc->npcEnemy->alert = false;
  npc->targetToAttack = nullptr;
  ally->transform()->SetPosition({0, 0, 25});
  ally->agent->Warp({0, 0, 25});
  npc->transform()->SetPositionAndRotation(Vector3::zero, engine::Quaternion::identity);
  npc->npcEnemy->CheckAlertStatus();
  EXPECT_FALSE(npc->npcEnemy->alert) << "allies in front are not seen from afar";

  ally->transform()->SetPosition({0, 0, 10});
  NPCController* corpse = SpawnNpc(EquipmentType::MutantGuy, 0, -40);
  corpse->pass->eqSer.isDead = true;
  npc->npcEnemy->CheckAlertStatus();
  EXPECT_FALSE(npc->npcEnemy->alert) << "a dead hostile still counts as one";
  (void)farAlly;
}

// The scan runs on frames whose count leaves 1 after division by 10, and only while the brain is on,
// idle or walking, free of a pending hit and not already alert.
TEST_F(NpcBrain, TheScanIsGatedBySliceStatusAndLock) {
  const struct {
    const char* name;
    bool brainOn;
    NPCStatus status;
    bool locked;
    bool alerts;
  } cases[] = {
      {"idle", true, NPCStatus::Idle, false, true},
      {"walking", true, NPCStatus::GotoTarget, false, true},
      {"free walk", true, NPCStatus::FreeWalk, false, true},
      {"arrived", true, NPCStatus::TargetReached, false, false},
      {"moving forward", true, NPCStatus::MoveForward, false, false},
      {"hit pending", true, NPCStatus::Idle, true, false},
      {"brain off", false, NPCStatus::Idle, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
    NPCController* hostile = SpawnNpc(EquipmentType::ZombieOstrelle, 0, -10);
    npc->npcEnemy->isInit = npc->npcEnemy->isEnemy = c.brainOn;
    npc->npcEnemy->_npcController = npc;
    npc->npcEnemy->pass = npc->pass;
    npc->npcStatus = c.status;
    npc->locked = c.locked;
    // Run up to the frame before a scan frame, then through it.
    while (engine::Time::frameCount() % 10 != 9) Frames(1);
    npc->npcStatus = c.status;
    EXPECT_FALSE(npc->npcEnemy->alert);
    Frames(1);
    EXPECT_FALSE(npc->npcEnemy->alert) << "not on other frames";
    Frames(1);
    EXPECT_EQ(npc->npcEnemy->alert, c.alerts);
    npc->locked = false;
    ext->DestroyItem(npc->pass);
    ext->DestroyItem(hostile->pass);
    Frames(1);
  }
}

// After each arrival without an alert a fair draw picks: walk on, stand 3 or 4 s, or eat 3 to 14 s;
// the seeded stream says which, and for how long.
TEST_F(NpcBrain, WanderingBetweenWalksFollowsTheDraws) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  BrainOnStanding(npc);
  int seen[3] = {};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    npc->npcEnemy->StopAllCoroutines();
    npc->SetStatus(NPCStatus::Stop);
    npc->npcStatus = NPCStatus::TargetReached;
    Random::InitState(seed);
    const int pick = Random::Range(0, 3);
    const int wait = pick == 1 ? Random::Range(3, 5) : pick == 2 ? Random::Range(3, 15) : 0;
    ++seen[pick];
    Random::InitState(seed);
    npc->animator->SetInteger("TriggerNumber", 0);
    npc->npcEnemy->TargetReached();
    if (pick == 0) {
      EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget) << "walks on at once";
      continue;
    }
    if (pick == 1) {
      EXPECT_EQ(npc->npcStatus, NPCStatus::Idle);
      EXPECT_EQ(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Idle));
    } else {
      EXPECT_EQ(npc->npcStatus, NPCStatus::TargetReached) << "eating keeps the status";
      EXPECT_EQ(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Eat));
    }
    Seconds(static_cast<float>(wait) - 0.1f);
    EXPECT_NE(npc->npcStatus, NPCStatus::GotoTarget) << "still waiting";
    Seconds(0.2f);
    EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget) << "after " << wait << " s it walks";
  }
  EXPECT_GT(seen[0] * seen[1] * seen[2], 0) << "every branch was drawn";
}

// Alerted next to a standing hostile: a strike on arrival, then one every 3 s while it stays in reach;
// when it steps away the brain runs after it, and when it dies the alert ends and wandering resumes.
TEST_F(NpcBrain, TheAttackLoopStrikesEveryThreeSecondsChasesAndEnds) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCController* hostile = SpawnNpc(EquipmentType::ZombieOstrelle, 0, 1.5f);
  npc->SetEnemyStatus(true);
  // A strike locks its target for the hit's delay: each new lock is a strike.
  std::vector<float> strikes;
  bool wasLocked = false;
  for (int f = 0; f < 60 * 10; ++f) {
    Frames(1);
    if (hostile->locked && !wasLocked) strikes.push_back(engine::Time::time());
    wasLocked = hostile->locked;
  }
  ASSERT_TRUE(npc->npcEnemy->alert);
  ASSERT_GE(strikes.size(), 3u);
  for (size_t i = 1; i < strikes.size(); ++i) EXPECT_NEAR(strikes[i] - strikes[i - 1], 3.0f, 0.05f);

  // Steps away: the next cycle gives chase.
  hostile->transform()->SetPosition({0, 0, 12});
  hostile->agent->Warp({0, 0, 12});
  bool chased = false;
  for (int f = 0; f < 60 * 4 && !chased; ++f) {
    Frames(1);
    chased = npc->npcStatus == NPCStatus::GotoTarget && npc->targetToWalk.Get() == hostile->transform();
  }
  EXPECT_TRUE(chased);

  hostile->pass->eqSer.isDead = true;
  bool calmed = false;
  for (int f = 0; f < 60 * 30 && !calmed; ++f) {
    Frames(1);
    calmed = !npc->npcEnemy->alert;
  }
  EXPECT_TRUE(calmed) << "a dead target ends the alert";
  EXPECT_FALSE(npc->targetToAttack);
  EXPECT_EQ(npc->agent->speed(), npc->walkSpeed);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// References to other objects are checked handles: a target destroyed mid-fight reads as gone, the
// alert ends and the NPC wanders again; a lost way-point means no walk, not a crash.
TEST_F(NpcBrain, ADestroyedTargetOrWayPointReadsAsMissing) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCController* hostile = SpawnNpc(EquipmentType::ZombieOstrelle, 0, 1.5f);
  npc->SetEnemyStatus(true);
  Seconds(2);
  ASSERT_TRUE(npc->npcEnemy->alert);
  engine::Object::Destroy(hostile->gameObject());
  Seconds(4);
  EXPECT_FALSE(npc->npcEnemy->alert);
  EXPECT_FALSE(npc->targetToAttack);

  npc->SetEnemyStatus(false);
  engine::Object::Destroy(npc->emptyTarget.Get());
  Frames(1);
  EXPECT_FALSE(npc->GetDestination(Vector3::zero, 20));
  npc->SetStatus(NPCStatus::FreeWalk);
  EXPECT_EQ(npc->npcStatus, NPCStatus::FreeWalk);
  npc->SetStatus(NPCStatus::AttackTarget);
  Frames(2);
}

}  // namespace
}  // namespace game::test
