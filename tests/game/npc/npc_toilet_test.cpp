// The toilet creature on the real frame loop: what it notices, how it walks up and fires, what ends an
// attack, its switch, its hits and deaths, and the body its record spawns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/equipment/env_object_manager.h"
#include "game/npc/collision_dismemberment_physics.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_static_target.h"
#include "game/npc/npc_toilet.h"
#include "game/play/hazmat.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;

constexpr const char* kAttackPass = "SetStaus Attack target";

struct ToiletLevel : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    hub->projectiles.emplace_back(std::string("Templates/Projectiles/") + Hazmat::kBullet);
    hub->deathEffects.emplace_back(std::string("Templates/DeathEffect_Green"));
  }

  /// The creature spawned from its record at (x, z), facing `yaw` degrees.
  NPCToilet* Toilet(float x, float z, float yaw = 0) {
    Ptr item = Spawn(EquipmentType::ToiletQuibbet);
    GameObject* go = item ? item->gO.Get() : nullptr;
    NPCToilet* toilet = go ? go->GetComponent<NPCToilet>() : nullptr;
    EXPECT_NE(toilet, nullptr) << "the record's template has no NPCToilet";
    if (!toilet) return nullptr;
    go->transform()->SetPositionAndRotation({x, 0, z}, engine::Quaternion::Euler(0, yaw, 0));
    if (auto* agent = go->GetComponent<engine::NavMeshAgent>()) agent->Warp({x, 0, z});
    return toilet;
  }

  /// A standing human NPC that outlives the bullets.
  NPCController* Target(float x, float z) {
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, x, z);
    if (npc) npc->pass->eqSer.healthAmount = 1000000;
    return npc;
  }

  /// Game times at which attack passes began during `seconds` of frames.
  std::vector<float> AttackPasses(engine::LogCapture& log, float seconds) {
    std::vector<float> at;
    int seen = log.Count(LogLevel::Info, kAttackPass);
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
      Frames(1);
      const int now = log.Count(LogLevel::Info, kAttackPass);
      for (; seen < now; ++seen) at.push_back(engine::Time::time());
    }
    return at;
  }

  /// Runs frames until `done` holds or `seconds` pass; whether it held.
  template <class F>
  bool Within(float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  static float Flat(const engine::Transform* a, const engine::Transform* b) {
    const Vector3 d = a->position() - b->position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

// Spawned from its record: guns with their muzzles and flashes, walking agent, body, bar, panel,
// blood, audio and way-point, the record's health as its maximum, standing Idle.
TEST_F(ToiletLevel, SpawnedFromItsRecordComesUpWhole) {
  NPCToilet* toilet = Toilet(0, 0);
  ASSERT_NE(toilet, nullptr);
  GameObject* go = toilet->gameObject();
  EXPECT_TRUE(toilet->isInit);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle);
  EXPECT_EQ(go->layer(), engine::LayerMask::NameToLayer("NonNPC"));

  ASSERT_EQ(toilet->_hazmats.size(), 2u) << "a gun on each side";
  std::vector<float> muzzleX;
  for (const auto& ref : toilet->_hazmats) {
    Hazmat* gun = ref.Get();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->spawnPosition.Get(), nullptr);
    EXPECT_NE(gun->particleSystem.Get(), nullptr);
    const Vector3 local = gun->spawnPosition->position() - go->transform()->position();
    EXPECT_GT(local.z, 0.2f) << "muzzles point ahead";
    muzzleX.push_back(local.x);
  }
  EXPECT_LT(muzzleX[0] * muzzleX[1], 0) << "one gun each side";

  ASSERT_NE(toilet->agent.Get(), nullptr);
  EXPECT_FLOAT_EQ(toilet->agent->speed(), toilet->walkSpeed);
  engine::Rigidbody* body = toilet->rigidbody.Get();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 20);
  EXPECT_EQ(go->GetComponents<engine::Rigidbody>().size(), 1u);
  EXPECT_GE(go->GetComponents<engine::BoxCollider>().size(), 2u) << "bowl and tank";
  auto* filter = go->GetComponent<engine::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(filter->sharedMesh(), nullptr) << "the generated model loads";
  const engine::Bounds b = filter->sharedMesh()->bounds;
  EXPECT_GT(b.size().y, 0.8f) << "tank above the bowl";
  EXPECT_GT(b.size().x, 0.7f) << "guns beside the bowl";

  EXPECT_NE(toilet->_healthBar.Get(), nullptr);
  EXPECT_NE(toilet->npcControllerUi.Get(), nullptr);
  EXPECT_NE(toilet->blood.Get(), nullptr);
  EXPECT_NE(toilet->audioSource.Get(), nullptr);
  ASSERT_NE(toilet->emptyTarget.Get(), nullptr);
  EXPECT_EQ(toilet->emptyTarget->name(), "NPCController Target " + go->name());
  const auto& ser = toilet->pass->eqSer;
  EXPECT_EQ(ser.maxHealth, ser.healthAmount);
  EXPECT_GT(ser.healthAmount, 0);
  EXPECT_EQ(toilet->pass->equipmentType, EquipmentType::ToiletQuibbet);

  // Before the switch it stands and ignores even a target right beside it.
  NPCController* target = Target(3, 0);
  const Vector3 at = go->transform()->position();
  Seconds(2);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle);
  EXPECT_FALSE(toilet->alert);
  EXPECT_EQ(toilet->targetToAttack.Get(), nullptr);
  EXPECT_LT(Flat(go->transform(), target->transform()), 3.2f);
  EXPECT_LT((go->transform()->position() - at).magnitude(), 0.1f);
}

// Spawned while the fight is on, it joins in at once, as the NPCs do.
TEST_F(ToiletLevel, SpawnedDuringAFightJoinsIn) {
  hub->isFightOn = true;
  NPCToilet* toilet = Toilet(0, 0);
  ASSERT_NE(toilet, nullptr);
  EXPECT_TRUE(toilet->isEnemy);
  EXPECT_TRUE(toilet->npcStatus == NPCStatus::GotoTarget || toilet->npcStatus == NPCStatus::FreeWalk);
}

// The panel offers only what the creature serves: Attack sets it walking, DeleteItem removes it.
TEST_F(ToiletLevel, PanelOffersOnlyAttackAndRemoval) {
  NPCToilet* toilet = Toilet(0, 0);
  ASSERT_NE(toilet, nullptr);
  NPCControllerUI* ui = toilet->npcControllerUi.Get();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(ui->content.Get(), nullptr);
  std::vector<std::string> buttons;
  engine::Transform* content = ui->content->transform();
  for (int i = 0; i < content->childCount(); ++i) buttons.push_back(content->GetChild(i)->gameObject()->name());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Attack", "DeleteItem"}));
  EXPECT_FALSE(ui->content->activeSelf()) << "hidden until the creature is picked";
  toilet->ShowUIControls(true);
  EXPECT_TRUE(ui->content->activeSelf());

  ui->Attack();
  EXPECT_TRUE(toilet->isEnemy);
  EXPECT_TRUE(toilet->npcStatus == NPCStatus::GotoTarget || toilet->npcStatus == NPCStatus::FreeWalk);
  EXPECT_FALSE(ui->content->activeSelf());

  Ptr record = toilet->pass;
  engine::Ref<GameObject> body = toilet->gameObject();
  toilet->ShowUIControls(true);
  ui->DeleteItem();
  Frames(2);
  EXPECT_EQ(body.Get(), nullptr);
  auto& listed = EnvObjectManager::Instance->scenePassports;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), record), 0);
}

// A target nearer than 7 is noticed in any direction; one nearer than 20 only ahead; farther, none.
TEST_F(ToiletLevel, WhatTheAlertCheckNotices) {
  const struct {
    const char* name;
    Vector3 at;
    bool noticed;
  } cases[] = {
      {"5 behind", {0, 0, -5}, true},      {"5 aside", {5, 0, 0}, true},
      {"15 ahead", {0, 0, 15}, true},      {"15 ahead and aside", {10, 0, 11}, true},
      {"15 behind", {0, 0, -15}, false},   {"15 aside", {15, 0, 0}, false},
      {"25 ahead", {0, 0, 25}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCToilet* toilet = Toilet(0, 0);
    NPCController* target = Target(c.at.x, c.at.z);
    ASSERT_TRUE(toilet && target);
    // Level with the target, so the distances are the ones in the table.
    const Vector3 level(0, target->transform()->position().y, 0);
    toilet->transform()->SetPositionAndRotation(level, engine::Quaternion::identity);
    target->transform()->SetPosition(level + c.at);
    toilet->CheckAlertStatus();
    EXPECT_EQ(toilet->alert, c.noticed);
    EXPECT_EQ(toilet->targetToAttack.Get(), c.noticed ? target->transform() : nullptr);
    if (c.noticed) {
      const Vector3 fwd = toilet->transform()->forward();
      EXPECT_NEAR(fwd.y, 0, 1e-4f) << "turns upright";
      EXPECT_GT(Vector3::Dot(fwd, c.at.normalized()), 0.99f) << "turns to the target";
    }
    ext->DestroyItem(toilet->pass);
    ext->DestroyItem(target->pass);
    Frames(1);
  }
}

// Switched on, it notices a target ahead, walks up to 7, then fires both guns once every 0.5 s with
// one follow-up pending; a target that steps out of reach is followed again.
TEST_F(ToiletLevel, WalksUpAndFiresTwiceASecondWhileInReach) {
  NPCToilet* toilet = Toilet(0, 0);
  NPCController* target = Target(0, 15);
  ASSERT_TRUE(toilet && target);
  toilet->walkSpeed = 2;
  // Seen from afar in every direction, wherever its first wander takes it.
  toilet->farAngle = 360;
  engine::LogCapture log;
  toilet->SetEnemyStatus();
  ASSERT_TRUE(Within(0.5f, [&] { return toilet->alert; })) << "never noticed the target";
  ASSERT_TRUE(Within(20, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; })) << "never got to it";
  EXPECT_LE(Flat(toilet->transform(), target->transform()), toilet->nearDistance + 0.3f);
  EXPECT_GT(Flat(toilet->transform(), target->transform()), 3) << "fires from range, not from beside it";

  const std::vector<float> passes = AttackPasses(log, 3);
  ASSERT_GE(passes.size(), 5u);
  for (size_t i = 1; i < passes.size(); ++i)
    EXPECT_NEAR(passes[i] - passes[i - 1], 0.5f, 1.5f / 60) << "pass " << i;
  EXPECT_LE(passes.size(), 7u) << "one follow-up at a time";
  for (const auto& ref : toilet->_hazmats) {
    GameObject* shot = ref->attackEffect.Get();
    ASSERT_NE(shot, nullptr) << "every gun fires";
    EXPECT_EQ(shot->name().rfind(Hazmat::kBullet, 0), 0u) << shot->name();
  }
  EXPECT_EQ(toilet->targetToAttack.Get(), target->transform());

  // Out of reach: it walks after the target and stops firing until it is back in reach.
  target->transform()->SetPosition({0, 0, 30});
  target->agent->Warp({0, 0, 30});
  ASSERT_TRUE(Within(1, [&] { return toilet->npcStatus == NPCStatus::GotoTarget; }));
  const float before = Flat(toilet->transform(), target->transform());
  const int passCount = log.Count(LogLevel::Info, kAttackPass);
  Seconds(1);
  EXPECT_EQ(log.Count(LogLevel::Info, kAttackPass), passCount) << "no fire while out of reach";
  EXPECT_LT(Flat(toilet->transform(), target->transform()), before - 1) << "closes in";
  EXPECT_TRUE(Within(20, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; }));
}

// Put in an attack on a target 5 away; `log` sees the passes.
struct ToiletAttack : ToiletLevel {
  NPCToilet* toilet = nullptr;
  NPCController* target = nullptr;
  void SetUp() override {
    ToiletLevel::SetUp();
    toilet = Toilet(0, 0);
    target = Target(0, 5);
    ASSERT_TRUE(toilet && target);
    toilet->SetEnemyStatus();
    ASSERT_TRUE(Within(2, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; }));
  }
};

// The target dying or being removed mid-attack: the next follow-up drops it, ends the alert and sets
// the creature walking; no more fire at it.
TEST_F(ToiletAttack, TargetGoneMidAttackEndsTheAlert) {
  const struct {
    const char* name;
    bool removed;
  } cases[] = {{"dies", false}, {"removed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removed) ext->DestroyItem(target->pass);
    else target->pass->eqSer.isDead = true;
    engine::LogCapture log;
    Seconds(0.6f);
    EXPECT_FALSE(toilet->alert);
    EXPECT_EQ(toilet->targetToAttack.Get(), nullptr) << "the handle is cleared";
    EXPECT_TRUE(toilet->npcStatus == NPCStatus::GotoTarget || toilet->npcStatus == NPCStatus::FreeWalk);
    EXPECT_EQ(log.Count(LogLevel::Info, kAttackPass), 0);
    // A fresh target for the next case.
    target = Target(toilet->transform()->position().x, toilet->transform()->position().z + 5);
    ASSERT_TRUE(Within(2, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; }));
  }
}

// With the hit router in place its bullets land: they wear the target down until it falls, never hit
// the creature itself, and the follow-up after the death drops the target and walks on.
TEST_F(ToiletAttack, ItsBulletsKillTheTargetAndItWalksOn) {
  hub->collisionDismembermentPhysics = hub->gameObject()->AddComponent<CollisionDismembermentPhysics>();
  target->pass->eqSer.healthAmount = 60;
  ASSERT_TRUE(Within(20, [&] { return target->pass->eqSer.isDead; })) << "the bullets never killed it";
  EXPECT_EQ(toilet->pass->eqSer.healthAmount, toilet->pass->eqSer.maxHealth) << "no bullet hits the creature";
  EXPECT_TRUE(Within(0.6f, [&] { return !toilet->alert; }));
  EXPECT_EQ(toilet->targetToAttack.Get(), nullptr);
  EXPECT_TRUE(toilet->npcStatus == NPCStatus::GotoTarget || toilet->npcStatus == NPCStatus::FreeWalk);
}

// Killed while its follow-up waits: the follow-up ends there, so a target that stepped away does not set
// the corpse walking; 2.5 s on the death effect and the death event, 10 s later the item is gone.
TEST_F(ToiletAttack, DyingDuringTheWaitEndsTheRoutineAndRemovesTheItem) {
  int deaths = 0;
  NPCToilet::onNPCDead.AddListener([&](Ptr p) { deaths += p == toilet->pass; });
  Ptr record = toilet->pass;
  engine::Ref<GameObject> body = toilet->gameObject();
  toilet->ApplyHit(100000, Vector3::zero, nullptr, 0, false);
  Frames(1);
  ASSERT_TRUE(record->eqSer.isDead);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Death);
  target->transform()->SetPosition({0, 0, 12});
  target->agent->Warp({0, 0, 12});
  const Vector3 at = toilet->transform()->position();
  engine::LogCapture log;
  Seconds(1);
  EXPECT_EQ(log.Count(LogLevel::Info, kAttackPass), 0);
  EXPECT_TRUE(toilet->agent->isStopped());
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Death);
  EXPECT_LT(Flat(toilet->transform(), target->transform()), 12.5f);
  EXPECT_LT(std::abs(toilet->transform()->position().z - at.z), 0.05f) << "the corpse stays put";

  Seconds(1.6f);
  EXPECT_EQ(deaths, 1);
  EXPECT_NE(GameObject::Find("DeathEffect_Green (Clone)"), nullptr) << "the record's death effect";
  EXPECT_NE(body.Get(), nullptr);
  Seconds(10.2f);
  EXPECT_EQ(body.Get(), nullptr) << "removed 10 s after the effect";
}

// The switch: off stands it in Idle with the alert cleared and no more fire, on sets it walking.
TEST_F(ToiletAttack, TheSwitchStopsAndRestartsIt) {
  toilet->SetEnemyStatus();
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle);
  EXPECT_FALSE(toilet->alert);
  EXPECT_FALSE(toilet->isEnemy);
  engine::LogCapture log;
  const Vector3 at = toilet->transform()->position();
  Seconds(2);
  EXPECT_EQ(log.Count(LogLevel::Info, kAttackPass), 0) << "the pending follow-up ended";
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle) << "no alert checks while off";
  EXPECT_LT((toilet->transform()->position() - at).magnitude(), 0.1f);

  toilet->SetEnemyStatus();
  EXPECT_TRUE(toilet->isEnemy);
  EXPECT_NE(toilet->npcStatus, NPCStatus::Idle);
  EXPECT_TRUE(Within(2, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; })) << "fights again";

  // The fight toggle's form: asking for the state it is in changes nothing.
  toilet->SetEnemyStatus(true);
  EXPECT_TRUE(toilet->isEnemy);
  toilet->SetEnemyStatus(false);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle);
  toilet->SetEnemyStatus(false);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle);
}

// Hits land after their delay; one arriving meanwhile is dropped; the first survived hit stands it in
// Idle once, later ones leave its status alone; a hit to 0 kills it.
TEST_F(ToiletLevel, HitsLandAfterTheirDelayOneAtATime) {
  NPCToilet* toilet = Toilet(0, 0);
  ASSERT_NE(toilet, nullptr);
  toilet->SetEnemyStatus();
  int& hp = toilet->pass->eqSer.healthAmount;
  const int full = hp;
  int changes = 0;
  NPCToilet::onEquipmentChange.AddListener([&](Ptr) { ++changes; });

  toilet->ApplyHit(10, Vector3::zero, nullptr, 0.3f, false);
  Seconds(0.15f);
  EXPECT_TRUE(toilet->locked);
  toilet->ApplyHit(25, Vector3::zero, nullptr, 0.05f, false);
  EXPECT_EQ(hp, full);
  Seconds(0.2f);
  EXPECT_FALSE(toilet->locked);
  EXPECT_EQ(hp, full - 10) << "the second hit came within the first one's delay";
  Seconds(0.3f);
  EXPECT_GT(toilet->blood->particleCount(), 0) << "blood 0.2 s into the hit";
  ASSERT_NE(toilet->audioSource->clip(), nullptr);
  const std::string voice = toilet->audioSource->clip()->name();
  EXPECT_TRUE(voice == "Hit1" || voice == "Hit2") << "a clip of the record's hurt sounds, not " << voice;
  Seconds(0.3f);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Idle) << "the first survived hit stands it still";
  EXPECT_EQ(changes, 1);

  toilet->SetEnemyStatus();
  ASSERT_NE(toilet->npcStatus, NPCStatus::Idle);
  toilet->ApplyHit(10, Vector3::zero, nullptr, 0.1f, false);
  Seconds(1);
  EXPECT_EQ(hp, full - 20);
  EXPECT_NE(toilet->npcStatus, NPCStatus::Idle) << "later hits leave the status alone";

  toilet->ApplyHit(hp, Vector3::zero, nullptr, 0.1f, false);
  Seconds(0.2f);
  EXPECT_TRUE(toilet->pass->eqSer.isDead);
  EXPECT_EQ(toilet->npcStatus, NPCStatus::Death);
  toilet->ApplyHit(10, Vector3::zero, nullptr, 0, false);
  Seconds(0.1f);
  EXPECT_EQ(hp, 0) << "a corpse takes no hits";
}

// Touching lava kills it whatever lies below; other triggers do not.
TEST_F(ToiletLevel, LavaKillsItWhateverLiesBelow) {
  const struct {
    const char* name;
    const char* trigger;
    bool groundBelow;
    bool dies;
  } cases[] = {
      {"lava over ground", "SM_Env_Lava_01", true, true},
      {"lava", "SM_Env_Lava_02", false, true},
      {"water", "SM_Env_Water_01", false, false},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCToilet* toilet = Toilet(x += 10, 0);
    ASSERT_NE(toilet, nullptr);
    Frames(2);
    if (c.groundBelow) {
      GameObject* ground = GameObject::Create("LavaGround");
      ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
      ground->transform()->SetPosition(toilet->transform()->position() + Vector3(0, -0.3f, 0));
      ground->AddComponent<engine::BoxCollider>()->SetSize({2, 0.2f, 2});
    }
    GameObject* pool = GameObject::Create(c.trigger);
    pool->transform()->SetPosition(toilet->transform()->position());
    pool->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Frames(3);
    EXPECT_EQ(toilet->pass->eqSer.isDead, c.dies);
    EXPECT_EQ(toilet->npcStatus == NPCStatus::Death, c.dies);
  }
}

// A target without body parts (the crystal) is aimed at by its raised position, and stays a target.
TEST_F(ToiletLevel, ATargetWithoutBodyPartsIsAimedAtByPosition) {
  NPCToilet* toilet = Toilet(0, 0);
  Ptr crystal = Spawn(EquipmentType::CrystalRock);
  ASSERT_TRUE(toilet && crystal && crystal->gO.Get());
  engine::Transform* rock = crystal->gO->transform();
  rock->SetPosition({0, 0, 5});
  crystal->eqSer.healthAmount = crystal->eqSer.maxHealth = 1000000;
  engine::LogCapture log;
  toilet->SetEnemyStatus();
  ASSERT_TRUE(Within(2, [&] { return toilet->npcStatus == NPCStatus::AttackTarget; }));
  EXPECT_EQ(toilet->targetToAttack.Get(), rock);
  Frames(2);
  const Vector3 raised = rock->position() + Vector3(0, 1.1f * rock->localScale().x, 0);
  for (const auto& ref : toilet->_hazmats) {
    ASSERT_NE(ref->targetGO.Get(), nullptr);
    EXPECT_LT((ref->targetGO->transform()->position() - raised).magnitude(), 1e-3f);
  }
  Seconds(1.6f);
  EXPECT_GE(log.Count(LogLevel::Info, kAttackPass), 4) << "keeps firing at it";
  EXPECT_TRUE(toilet->alert);
}

}  // namespace
}  // namespace game::test
