// The NPC controller on shipped NPC kinds spawned the way the inventory does: the status machine's
// guards, wandering on the navigation mesh, the melee strike, held items and handing control over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "game/equipment/equipment.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/play/i_tool.h"
#include "game/play/ray_cast.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Random;
using engine::Vector3;

using NpcController = NpcLevel;

TEST_F(NpcController, SpawningGivesAnInitialisedNpcHoldingItsHand) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  ASSERT_NE(npc, nullptr);
  EXPECT_TRUE(npc->isInit);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Idle);
  EXPECT_EQ(npc->delayStatus, NPCStatus::None) << "nothing deferred at the start";
  ASSERT_TRUE(npc->currentEquipment);
  EXPECT_EQ(npc->currentEquipment->equipmentType, EquipmentType::Hand);
  EXPECT_EQ(npc->pass->eqSer.maxHealth, npc->pass->eqSer.healthAmount);
  ASSERT_TRUE(npc->emptyTarget);
  EXPECT_EQ(npc->emptyTarget->name(), "NPCController Target " + npc->gameObject()->name());
  ASSERT_TRUE(npc->npcEnemy);
  EXPECT_FALSE(npc->npcEnemy->isInit) << "the brain starts off outside fight mode";
  GameObject* hand = npc->currentEquipment->gO.Get();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->transform()->parent()->name(), "Hand");
}

// A record scaled 0 keeps the template's size; any other scale is applied on all axes.
TEST_F(NpcController, TheRecordScaleSizesTheBody) {
  for (float scale : {0.0f, 1.3f}) {
    SCOPED_TRACE(scale);
    Ptr record = Catalogue(EquipmentType::Big_Ork)->Clone();
    record->eqSer.scale = scale;
    NPCController* npc = Spawn(record)->gO->GetComponent<NPCController>();
    EXPECT_EQ(npc->transform()->localScale(), Vector3::one * (scale > 0 ? scale : 1.0f));
  }
}

TEST_F(NpcController, SetStatusIsIgnoredBeforeInitAndOnceDead) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  const struct {
    const char* name;
    bool init;
    bool dead;
  } cases[] = {{"not initialised", false, false}, {"dead", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    npc->isInit = c.init;
    npc->pass->eqSer.isDead = c.dead;
    npc->SetStatus(NPCStatus::FreeWalk);
    npc->SetStatus(NPCStatus::Death);
    EXPECT_EQ(npc->npcStatus, NPCStatus::Idle);
    EXPECT_FALSE(npc->targetToWalk);
    npc->isInit = true;
    npc->pass->eqSer.isDead = false;
  }
}

// While a hit is pending a request is reported at once but acted on later; the last one wins.
TEST_F(NpcController, RequestsDuringAHitAreDeferredAndTheLastWins) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  npc->locked = true;
  npc->SetStatus(NPCStatus::FreeWalk);
  npc->SetStatus(NPCStatus::MoveForward);
  EXPECT_EQ(npc->GetNPCStatus(), NPCStatus::MoveForward);
  EXPECT_EQ(npc->delayStatus, NPCStatus::MoveForward);
  EXPECT_FALSE(npc->targetToWalk) << "no walk started";
  EXPECT_EQ(npc->animator->GetFloat("Forward"), 0.0f);
  npc->locked = false;
  npc->SetStatus(NPCStatus::FreeWalk);
  EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget);
}

// The brain off and a free walk: the NPC reaches its way-point and stops there, animating the walk
// from the horizontal speed of its agent.
TEST_F(NpcController, FreeWalkReachesTheWayPointAndAnimatesAWalkAlongZ) {
  NPCController* npc = SpawnNpc(EquipmentType::VosselYellow, 0, 0);
  ASSERT_TRUE(npc->GetDestination(Vector3(0, 0, 6), 1));
  npc->SetStatus(NPCStatus::GotoTarget);
  ASSERT_EQ(npc->npcStatus, NPCStatus::GotoTarget);
  Seconds(2);
  EXPECT_GT(npc->animator->GetFloat("Forward"), 3.0f) << "walking straight along z animates";
  EXPECT_GT(npc->transform()->position().z, 0.5f);
  Seconds(12);
  EXPECT_EQ(npc->npcStatus, NPCStatus::TargetReached);
  EXPECT_LE(Vector3::Distance(npc->transform()->position(), Vector3(0, 0, 6)),
            npc->agent->stoppingDistance() + NPCController::kReachSlack + 0.01f);
  EXPECT_EQ(npc->animator->GetFloat("Forward"), 0.0f);
}

// Way-points take the ground height; one on top of a wall has a route only to the wall's foot, which
// never arrives, so it is no destination.
TEST_F(NpcController, AWayPointOnTopOfAWallIsNoDestination) {
  hub->RayCast = GameObject::Create("RayCast")->AddComponent<RayCast>();
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({4, 1, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 6});
  Floor({0, -0.5f, 0}, {60, 1, 60});
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  EXPECT_FALSE(npc->GetDestination(Vector3(4, 0, 0), 1));
  EXPECT_NEAR(npc->emptyTarget->transform()->position().y, 2, 1e-3f) << "placed on the wall's top";
  EXPECT_TRUE(npc->GetDestination(Vector3(7, 0, 0), 1));
  EXPECT_EQ(npc->targetToWalk.Get(), npc->emptyTarget->transform());
}

// A small island: most random offsets give no complete path. Which ones do is asked of the agent once;
// then a seed whose first draws miss is found by replaying the stream, so the test knows which draw wins.
struct Island : Level {
  void SetUp() override {
    Level::SetUp();
    ASSERT_TRUE(engine::PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    GameObject* ground = GameObject::Create("Island");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 2});
    auto* surface = ground->AddComponent<engine::NavMeshSurface>();
    engine::NavMeshBuildSettings s = surface->buildSettings();
    s.agentRadius = 0.35f;
    s.cellSize = 0.1f;
    surface->SetBuildSettings(s);
    ASSERT_TRUE(surface->BuildNavMesh());
    Ptr item = Spawn(EquipmentType::BikerQuibbet);
    npc = item->gO->GetComponent<NPCController>();
    npc->transform()->SetPosition(Vector3::zero);
    npc->agent->Warp(Vector3::zero);
    for (int x = -10; x < 10; ++x)
      for (int z = -10; z < 10; ++z)
        reachable[x + 10][z + 10] = npc->GetDestination(Vector3(static_cast<float>(x), 0, static_cast<float>(z)), 1);
  }
  /// The first draw (1-based) whose offset has a complete path, 0 when none of `attempts` does.
  int FirstHit(uint32_t seed, int attempts, Vector3* offset) const {
    Random::InitState(seed);
    for (int k = 1; k <= attempts; ++k) {
      const int x = Random::Range(-10, 10);
      const int z = Random::Range(-10, 10);
      if (reachable[x + 10][z + 10]) {
        *offset = Vector3(static_cast<float>(x), 0, static_cast<float>(z));
        return k;
      }
    }
    return 0;
  }
  NPCController* npc = nullptr;
  bool reachable[20][20] = {};
};

TEST_F(Island, FreeWalkTriesTwentyDrawsAndStopsAtTheFirstReachableOne) {
  const struct {
    const char* name;
    int wantDraw;  // 0: every draw fails
  } cases[] = {{"all 20 fail", 0}, {"first draw", 1}, {"seventh draw", 7}, {"last draw", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t seed = 1;
    Vector3 offset;
    while (FirstHit(seed, 20, &offset) != c.wantDraw) ASSERT_LT(++seed, 100000u);
    npc->npcStatus = NPCStatus::Idle;
    npc->targetToWalk = nullptr;
    Random::InitState(seed);
    npc->SetStatus(NPCStatus::FreeWalk);
    // The stream moved by exactly two draws per attempt.
    const int used = c.wantDraw == 0 ? 20 : c.wantDraw;
    const int next = Random::Range(0, 1 << 30);
    Random::InitState(seed);
    for (int i = 0; i < 2 * used; ++i) Random::Range(-10, 10);
    EXPECT_EQ(next, Random::Range(0, 1 << 30));
    if (c.wantDraw == 0) {
      EXPECT_EQ(npc->npcStatus, NPCStatus::FreeWalk) << "no walk starts";
      EXPECT_FALSE(npc->targetToWalk);
    } else {
      EXPECT_NE(npc->npcStatus, NPCStatus::FreeWalk);
      ASSERT_TRUE(npc->targetToWalk);
      EXPECT_EQ(npc->targetToWalk.Get(), npc->emptyTarget->transform());
      EXPECT_NEAR(npc->targetToWalk->position().x, offset.x, 1e-4f);
      EXPECT_NEAR(npc->targetToWalk->position().z, offset.z, 1e-4f);
      EXPECT_EQ(npc->agent->speed(), npc->walkSpeed);
    }
  }
}

// The melee strike: reach is the held item's radius (3 when it has none) plus 0.6, exclusive; only the
// bare hand and blades deal their damage, after half a second, and only a blade asks for a push.
TEST_F(NpcController, MeleeStrikeReachAndWhoDealsDamage) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  const struct {
    const char* name;
    EquipmentCategory category;
    EquipmentType type;
    float radius;
    float distance;  // beyond reach + 0.6 when negative: that distance exactly
    bool deals;
  } cases[] = {
      {"hand just inside 3.6", EquipmentCategory::Hand, EquipmentType::Hand, 0, 3.59f, true},
      {"hand at exactly 3.6", EquipmentCategory::Hand, EquipmentType::Hand, 0, -1, false},
      {"blade inside its reach", EquipmentCategory::SteelArms, EquipmentType::Sword_Small_03, 1.3f, 1.85f, true},
      {"blade at exactly reach + 0.6", EquipmentCategory::SteelArms, EquipmentType::Sword_Small_03, 1.3f, -1, false},
      {"fire arm", EquipmentCategory::FireArms, EquipmentType::SM_Wep_Revolver_01, 0, 1, false},
      {"staff", EquipmentCategory::MagicStaff, EquipmentType::MagicRed, 0, 1, false},
      {"bow", EquipmentCategory::Bows, EquipmentType::BowTree, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = std::make_shared<EquipmentPassport>();
    item->equipmentCategory = c.category;
    item->equipmentType = c.type;
    item->eqSer.itemRadius = c.radius;
    item->eqSer.damage = 17;
    npc->currentEquipment = item;
    npc->hitCount = 0;
    npc->transform()->SetPositionAndRotation(Vector3::zero, engine::Quaternion::identity);
    const float reach = (c.radius > 0 ? c.radius : 3.0f) + NPCController::kReachSlack;
    const float d = c.distance < 0 ? reach : c.distance;
    HitProbe* probe = Probe(d, 0);
    const float start = engine::Time::time();
    npc->AttackTarget(probe->transform());
    const bool inReach = c.distance >= 0;
    EXPECT_EQ(npc->hitCount, inReach ? 1 : 0) << "strikes that found a target are counted";
    if (inReach) {
      EXPECT_NEAR(npc->transform()->eulerAngles().y, 90.0f, 0.1f) << "turned to the target, upright";
    }
    Seconds(0.45f);
    EXPECT_TRUE(probe->hits.empty()) << "not before the delay";
    Seconds(0.2f);
    ASSERT_EQ(probe->hits.size(), c.deals ? 1u : 0u);
    if (c.deals) {
      EXPECT_EQ(probe->hits[0].damage, 17);
      EXPECT_EQ(probe->hits[0].delay, NPCController::kStrikeDelay);
      EXPECT_EQ(probe->hits[0].needRagdoll, c.category == EquipmentCategory::SteelArms);
      EXPECT_NEAR(probe->hits[0].landedAt - start, 0.5f, 1.0f / 30);
    }
    GameObject::Destroy(probe->gameObject());
  }
}

// The strike counter goes round after five hand strikes or three with an item.
TEST_F(NpcController, StrikeCounterGoesRound) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  HitProbe* probe = Probe(1, 0);
  const struct {
    EquipmentCategory category;
    EquipmentType type;
    std::vector<int> counts;
  } cases[] = {{EquipmentCategory::Hand, EquipmentType::Hand, {1, 2, 3, 4, 0, 1}},
               {EquipmentCategory::FireArms, EquipmentType::SM_Wep_AssaultRifle_01, {1, 2, 0, 1}}};
  for (const auto& c : cases) {
    auto item = std::make_shared<EquipmentPassport>();
    item->equipmentCategory = c.category;
    item->equipmentType = c.type;
    npc->currentEquipment = item;
    npc->hitCount = 0;
    std::vector<int> seen;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      npc->AttackTarget(probe->transform());
      seen.push_back(npc->hitCount);
    }
    EXPECT_EQ(seen, c.counts) << ToString(c.type);
  }
}

// Striking with nobody about swings at a point 5 ahead, at chest height for the body's scale; a body
// that may not move or act does not strike at all.
TEST_F(NpcController, AttackStatusSwingsAheadWhenAloneAndNotWhenLocked) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 2, 1, 90);
  Frames(2);
  npc->SetStatus(NPCStatus::AttackTarget);
  ASSERT_EQ(npc->targetToAttack.Get(), npc->emptyTarget->transform());
  const Vector3 p = npc->targetToAttack->position();
  EXPECT_NEAR(p.x, 7, 1e-4f);
  EXPECT_NEAR(p.z, 1, 1e-4f);
  EXPECT_NEAR(p.y, npc->transform()->position().y + 1.1f * npc->transform()->localScale().x, 1e-4f);
  EXPECT_EQ(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Attack));

  const struct {
    const char* name;
    bool canMove, canAction, freeFall;
  } refused[] = {{"movement locked", false, true, false}, {"actions locked", true, false, false},
                 {"in free fall", true, true, true}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    npc->targetToAttack = nullptr;
    npc->_playerAnimator->_canMove = c.canMove;
    npc->_playerAnimator->_canAction = c.canAction;
    npc->ragdollKit->SetFreeFall(c.freeFall);
    npc->SetStatus(NPCStatus::AttackTarget);
    EXPECT_FALSE(npc->targetToAttack) << "no strike";
  }
}

TEST_F(NpcController, SetCurrentEquipmentRefusesWhatItCannotHoldAndMountsTheRest) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  Ptr hand = npc->currentEquipment;
  auto food = std::make_shared<EquipmentPassport>();
  food->equipmentCategory = EquipmentCategory::Food;
  for (const Ptr& refused : {Ptr(), npc->pass, food, FreeItem(EquipmentType::YellowGirl)}) {
    EXPECT_FALSE(npc->SetCurrentEquipment(refused));
    EXPECT_EQ(npc->currentEquipment, hand);
  }

  Ptr sword = FreeItem(EquipmentType::Sword_Small_03);
  ASSERT_TRUE(sword && sword->gO);
  GameObject* real = sword->gO.Get();
  // The template brings the collider and the body that mounting takes away.
  ASSERT_NE(real->GetComponent<engine::Collider>(), nullptr);
  ASSERT_NE(real->GetComponent<engine::Rigidbody>(), nullptr);
  real->transform()->SetLocalScale(Vector3::one * 0.8f);
  const Vector3 ownScale = real->transform()->localScale();
  ASSERT_TRUE(npc->SetCurrentEquipment(sword));
  Frames(1);
  EXPECT_EQ(npc->currentEquipment, sword);
  EXPECT_FALSE(hand->virtualGO) << "the hand it held is gone";
  EXPECT_EQ(real->transform()->parent()->name(), "SteelArms");
  EXPECT_EQ(real->transform()->localPosition(), Vector3::zero);
  EXPECT_EQ(real->transform()->localScale(), ownScale * real->transform()->parent()->localScale().x);
  for (auto* c : real->GetComponentsInChildren<engine::Collider>(true)) EXPECT_FALSE(c->enabled());
  EXPECT_EQ(real->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_EQ(npc->animator->GetInteger("Weapon"), 5);
}

// Walking into a free item picks it up; only a pick-up that worked lets go of a drag.
TEST_F(NpcController, TouchingAnItemPicksItUpAndEndsTheDragOnlyThen) {
  DragRagDoll* drag = GameObject::Create("Drag")->AddComponent<DragRagDoll>();
  hub->DragRagDoll = drag;
  drag->currentDraggingState = DragRagDoll::DraggingState::DraggingObject;
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  Ptr other = FreeItem(EquipmentType::ZombieOstrelle);
  auto* otherCollider = other->gO->GetComponentInChildren<engine::Collider>();
  ASSERT_NE(otherCollider, nullptr);
  npc->OnTriggerEnter(otherCollider);
  EXPECT_EQ(npc->currentEquipment->equipmentType, EquipmentType::Hand);
  EXPECT_EQ(drag->currentDraggingState, DragRagDoll::DraggingState::DraggingObject);

  Ptr axe = FreeItem(EquipmentType::Axe_Large_01);
  auto* axeCollider = axe->gO->AddComponent<engine::BoxCollider>();
  npc->OnTriggerEnter(axeCollider);
  EXPECT_EQ(npc->currentEquipment, axe);
  EXPECT_EQ(drag->currentDraggingState, DragRagDoll::DraggingState::None);
}

// Ending control reaches every NPC once; only the one that was steered gives back its body and agent.
TEST_F(NpcController, EndingControlIsHeardByAllAndRestoresOnlyTheSteeredOne) {
  NPCController* npcs[] = {SpawnNpc(EquipmentType::BikerQuibbet, -4, 0), SpawnNpc(EquipmentType::YellowGirl, 0, 0),
                           SpawnNpc(EquipmentType::MutantGuy, 4, 0)};
  int offs = 0;
  NPCController::isUnderControl.AddListener([&](bool on) { offs += on ? 0 : 1; });
  npcs[1]->ControlNPC(true);
  EXPECT_TRUE(npcs[1]->GetIsControlled());
  EXPECT_EQ(hub->controlledNPC.Get(), npcs[1]);
  ASSERT_TRUE(npcs[1]->rigidbody);
  EXPECT_EQ(npcs[1]->rigidbody->mass(), 20);
  EXPECT_FALSE(npcs[1]->agent->enabled());
  npcs[1]->SetStatus(NPCStatus::FreeWalk);
  EXPECT_EQ(npcs[1]->npcStatus, NPCStatus::Idle) << "no walking under the player's hand";
  npcs[0]->agent->SetEnabled(false);

  UICanvasControllerInp::DisableNPCControl.Invoke(false);
  Frames(1);
  EXPECT_EQ(offs, 3);
  EXPECT_FALSE(npcs[1]->GetIsControlled());
  EXPECT_EQ(npcs[1]->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_TRUE(npcs[1]->agent->enabled());
  EXPECT_FALSE(hub->controlledNPC);
  EXPECT_FALSE(GameManager::isUnderControl);
  EXPECT_FALSE(npcs[0]->agent->enabled()) << "an NPC never steered keeps its agent as it was";
}

// The panel's toggle flips the brain and back; the explicit form only switches when it must, and a
// brain switched off leaves no wait behind that would start a walk.
TEST_F(NpcController, TheBrainToggleAndItsExplicitForm) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCEnemy* brain = npc->npcEnemy.Get();
  npc->SetEnemyStatus();
  EXPECT_TRUE(brain->isInit && brain->isEnemy);
  EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget) << "switched on, it wanders";
  npc->SetEnemyStatus(true);
  EXPECT_TRUE(brain->isInit);
  // Standing still between walks: a wait is running when the brain goes off.
  brain->StartCoroutine(brain->WaitSeconds(1, NPCStatus::FreeWalk));
  npc->SetEnemyStatus();
  EXPECT_FALSE(brain->isInit || brain->isEnemy);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop);
  Seconds(2);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop) << "the wait was cancelled";
  npc->SetEnemyStatus(false);
  EXPECT_FALSE(brain->isInit);
  npc->SetEnemyStatus(true);
  EXPECT_TRUE(brain->isInit);
}

TEST_F(NpcController, AnNpcSpawnedInFightModeWandersAtOnce) {
  hub->isFightOn = true;
  NPCController* npc = SpawnNpc(EquipmentType::ZombieOstrelle, 0, 0);
  EXPECT_TRUE(npc->npcEnemy->isInit);
  EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget);
  ASSERT_TRUE(npc->targetToWalk);
}

TEST_F(NpcController, TheInputStateStrikesAndClimbs) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  Frames(10);
  npc->_input->attackInput.Invoke();
  EXPECT_EQ(npc->npcStatus, NPCStatus::AttackTarget);
  EXPECT_EQ(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Attack));
  Seconds(2.5f);
  npc->_input->climbUp = true;
  Frames(1);
  EXPECT_FALSE(npc->_input->climbUp) << "consumed";
  EXPECT_FALSE(npc->_playerAnimator->_canMove) << "climbing holds the body";
}

TEST_F(NpcController, ApplySkinShowsOnlyTheSkinNamedAfterTheKind) {
  NPCController* npc = SpawnNpc(EquipmentType::MutantGuy, 0, 0);
  ASSERT_TRUE(npc->skins);
  GameObject* other = GameObject::Create("BikerQuibbet", npc->skins.Get());
  npc->ApplySkin();
  EXPECT_FALSE(other->activeSelf());
  EXPECT_TRUE(npc->skins->Find("MutantGuy")->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game::test
