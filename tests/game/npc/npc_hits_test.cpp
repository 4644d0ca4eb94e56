// Hits and deaths of shipped NPC kinds: the hit lock, the death decision, the crystal-defence cut rule,
// deferred statuses, the death timeline, lava, and the faults a hit or a death must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/collider.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/services/not_built.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Vector3;

int Calls(const std::string& prefix) {
  auto calls = NotBuiltCalls();
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

/// Stands in for the dismemberment bridge: parts are lost by bone name, a random cut takes the next name
/// of `cuts`, and the body stands while the spine, a leg and an arm remain.
struct BodyStandIn : NPCRagdollDismember {
  std::set<std::string> lost;
  std::vector<std::string> cuts;
  int randomCuts = 0;
  void ApplyDamage(engine::Transform* bone) override {
    if (bone) lost.insert(bone->gameObject()->name());
  }
  void ApplyHit(engine::Transform* bone) override {
    ++randomCuts;
    if (!bone && !cuts.empty()) {
      lost.insert(cuts.front());
      cuts.erase(cuts.begin());
    }
  }
  bool CanGetUp() const override {
    auto has = [&](const char* part) { return !lost.count(part); };
    return has("Spine") && (has("LeftUpperLeg") || has("RightUpperLeg")) && (has("LeftUpperArm") || has("RightUpperArm"));
  }
};

/// A code-built attacker whose object can be destroyed while its hit waits.
struct Attacker : engine::Behaviour {};

struct NpcHits : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    for (const char* name : {"Templates/DeathEffect_Blood", "Templates/DeathEffect_Green"})
      hub->deathEffects.emplace_back(engine::Resources::Load<engine::Template>(name), name);
  }

  /// An NPC with a stand-in body and the given health (its maximum unchanged).
  NPCController* Npc(float x, int health = -1) {
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, x, 0);
    Frames(1);
    body = npc->gameObject()->AddComponent<BodyStandIn>();
    npc->npcRagdollDismember = body;
    if (health >= 0) npc->pass->eqSer.healthAmount = health;
    return npc;
  }

  engine::Transform* Bone(const char* name) {
    return GameObject::Create(name)->transform();
  }

  /// Starts a hit the way an attacker does, on the attacker's own component.
  void Strike(engine::Behaviour* attacker, NPCController* npc, int damage, float delay, bool blade = false) {
    attacker->StartCoroutine(npc->GetHit(damage, npc->transform()->position(), delay, blade));
  }

  Attacker* NewAttacker() { return GameObject::Create("Attacker")->AddComponent<Attacker>(); }

  BodyStandIn* body = nullptr;
};

// Two projectile hits 0.05 s apart: the second is dropped while the first waits, but its limb is lost.
TEST_F(NpcHits, ASecondHitDuringTheDelayIsDroppedButItsBoneIsLost) {
  NPCController* npc = Npc(0);
  const int start = npc->pass->eqSer.healthAmount;
  npc->ApplyHit(10, Vector3::zero, Bone("LeftLowerArm"), 0.1f, false);
  EXPECT_TRUE(npc->locked);
  Frames(3);
  npc->ApplyHit(10, Vector3::zero, Bone("RightLowerArm"), 0.1f, false);
  EXPECT_EQ(body->lost, (std::set<std::string>{"LeftLowerArm", "RightLowerArm"}));
  Seconds(0.3f);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, start - 10) << "only the first hit cost health";
  EXPECT_FALSE(npc->locked);
  // During the recovery hits are accepted again.
  Strike(npc, npc, 5, 0.1f);
  Seconds(0.2f);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, start - 15);
}

// Who dies: health at or below 0, a lost spine (marked before the hit decides), or a body without legs;
// a cut that takes the last leg is decided before, so it kills at the next hit.
TEST_F(NpcHits, TheDeathDecision) {
  const struct {
    const char* name;
    int health;
    const char* bone;  // struck bone, or none
    std::vector<std::string> lostBefore;
    bool blade;
    std::vector<std::string> cuts;
    bool deadAfterFirst;
    bool deadAfterSecond;
  } cases[] = {
      {"one point left", 11, nullptr, {}, false, {}, false, false},
      {"exactly zero", 10, nullptr, {}, false, {}, true, true},
      {"below zero", 4, nullptr, {}, false, {}, true, true},
      {"spine at full health", -1, "Spine", {}, false, {}, true, true},
      {"one leg lost still stands", -1, "LeftUpperLeg", {}, false, {}, false, false},
      {"cut of the last leg kills next time", -1, nullptr, {"LeftUpperLeg"}, true, {"RightUpperLeg"}, false, true},
      {"both arms gone", -1, "RightUpperArm", {"LeftUpperArm"}, false, {}, true, true},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCController* npc = Npc(x += 5, c.health);
    for (const std::string& part : c.lostBefore) body->lost.insert(part);
    body->cuts = c.cuts;
    const int before = npc->pass->eqSer.healthAmount;
    npc->ApplyHit(10, Vector3::zero, c.bone ? Bone(c.bone) : nullptr, 0.1f, c.blade);
    Seconds(0.2f);
    EXPECT_EQ(npc->pass->eqSer.healthAmount, before - 10) << "health may go below zero";
    EXPECT_EQ(npc->pass->eqSer.isDead, c.deadAfterFirst);
    Seconds(0.6f);
    // A hit of nothing: only the body decides.
    npc->ApplyHit(0, Vector3::zero, nullptr, 0.1f, false);
    Seconds(0.2f);
    EXPECT_EQ(npc->pass->eqSer.isDead, c.deadAfterSecond);
  }
}

// A blade hit pushes and cuts on an NPC that allows it; in the crystal-defence scene only once health
// after the hit is below a third of the maximum (100: from 33 down).
TEST_F(NpcHits, BladeCutsAndTheCrystalDefenceThirdOfMaximum) {
  const struct {
    const char* name;
    SceneNames scene;
    int healthAfter;
    bool blade;
    bool allow;
    bool cuts;
  } cases[] = {
      {"sandbox, any health", SceneNames::Level1, 90, true, true, true},
      {"sandbox, no blade", SceneNames::Level1, 90, false, true, false},
      {"sandbox, not allowed", SceneNames::Level1, 90, true, false, false},
      {"defence at 34", SceneNames::Level2, 34, true, true, false},
      {"defence at 33", SceneNames::Level2, 33, true, true, true},
      {"defence at 1", SceneNames::Level2, 1, true, true, true},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCController* npc = Npc(x += 5);
    npc->pass->eqSer.maxHealth = 100;
    npc->pass->eqSer.healthAmount = c.healthAfter + 10;
    npc->allowHitDismember = c.allow;
    SceneLoader::Instance->currScene = c.scene;
    ClearNotBuiltCalls();
    Strike(npc, npc, 10, 0.1f, c.blade);
    Seconds(0.2f);
    EXPECT_EQ(npc->ragdollKit->isFreeFall(), c.cuts) << "a cutting blow throws the body into its ragdoll";
    EXPECT_EQ(body->randomCuts, c.cuts ? 1 : 0);
    EXPECT_FALSE(npc->pass->eqSer.isDead);
  }
}

// A status asked for during a hit's delay waits for the end of the recovery; a hit with nothing asked
// leaves the status as it was; asking during the recovery acts at once.
TEST_F(NpcHits, StatusesRequestedDuringAHitWaitForTheRecovery) {
  NPCController* npc = Npc(0);
  npc->SetStatus(NPCStatus::Stop);
  Strike(npc, npc, 5, 0.1f);
  Seconds(1);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop) << "nothing asked: unchanged";
  EXPECT_EQ(npc->delayStatus, NPCStatus::None);

  Strike(npc, npc, 5, 0.1f);
  npc->SetStatus(NPCStatus::FreeWalk);
  EXPECT_EQ(npc->delayStatus, NPCStatus::FreeWalk);
  Seconds(0.5f);
  EXPECT_EQ(npc->npcStatus, NPCStatus::FreeWalk) << "reported, not yet acted on";
  EXPECT_FALSE(npc->targetToWalk);
  Seconds(0.2f);
  EXPECT_EQ(npc->npcStatus, NPCStatus::GotoTarget) << "applied after the 0.5 s recovery";
  EXPECT_EQ(npc->delayStatus, NPCStatus::None);

  Strike(npc, npc, 5, 0.1f);
  Seconds(0.2f);
  npc->SetStatus(NPCStatus::Stop);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop);
  EXPECT_EQ(npc->delayStatus, NPCStatus::None) << "the recovery defers nothing";
  Seconds(1);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop);
}

// A killing hit on the game clock: dead after the delay, the effect and the death event 2.5 s later,
// the body, its effect and its item 10 s after that; a dropped weapon can be picked up meanwhile.
TEST_F(NpcHits, TheDeathTimeline) {
  NPCController* npc = Npc(0, 10);
  Ptr sword = FreeItem(EquipmentType::Sword_Small_03);
  ASSERT_TRUE(npc->SetCurrentEquipment(sword));
  engine::Ref<GameObject> body = npc->gameObject();
  engine::Ref<GameObject> point = npc->emptyTarget;
  float deadAt = -1, eventAt = -1;
  std::vector<Ptr> changes;
  NPCController::onNPCDead.AddListener([&](Ptr p) {
    EXPECT_EQ(p, npc->pass);
    eventAt = engine::Time::time();
  });
  NPCController::onEquipmentChange.AddListener([&](Ptr p) { changes.push_back(p); });
  engine::LogCapture log;
  const float hitAt = engine::Time::time();
  Strike(npc, npc, 10, 0.1f);
  while (!npc->pass->eqSer.isDead && engine::Time::time() < hitAt + 1) Frames(1);
  deadAt = engine::Time::time();
  EXPECT_NEAR(deadAt - hitAt, 0.1f, 0.02f);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Death);
  EXPECT_EQ(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Death));
  EXPECT_EQ(changes.size(), 1u);
  Frames(1);
  EXPECT_FALSE(point) << "the way-point goes at once";
  auto* reach = sword->gO->GetComponent<engine::SphereCollider>();
  ASSERT_NE(reach, nullptr) << "the dropped sword waits for a new owner";
  EXPECT_TRUE(reach->isTrigger());
  EXPECT_EQ(reach->radius(), NPCController::kDroppedItemReach);

  Seconds(2.45f);
  EXPECT_LT(eventAt, 0) << "not before 2.5 s";
  Seconds(0.1f);
  EXPECT_NEAR(eventAt - deadAt, 2.5f, 0.03f);
  GameObject* effect = GameObject::Find("DeathEffect_Blood (Clone)");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform()->position(), npc->transform()->position() + npc->transform()->up());
  EXPECT_EQ(effect->transform()->localScale(), npc->transform()->localScale());
  EXPECT_TRUE(log.Contains("analytics: NPC_DEAD title BIKERQUIBBET"));
  engine::Ref<GameObject> effectRef = effect;

  Seconds(9.9f);
  EXPECT_TRUE(body) << "still there before 12.5 s";
  Seconds(0.2f);
  EXPECT_FALSE(body);
  EXPECT_FALSE(effectRef);
}

// Deaths without the animation (guillotine, restored bodies) set no Death status; a second death of the
// same NPC does nothing.
TEST_F(NpcHits, DeathWithoutAnimationAndASecondDeath) {
  NPCController* npc = Npc(0);
  int deaths = 0;
  NPCController::onNPCDead.AddListener([&](Ptr) { ++deaths; });
  npc->StartCoroutine(npc->DeathEvent(false));
  EXPECT_TRUE(npc->pass->eqSer.isDead);
  EXPECT_NE(npc->npcStatus, NPCStatus::Death);
  EXPECT_NE(npc->animator->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::Death));
  Seconds(1);
  npc->StartCoroutine(npc->DeathEvent(true));
  Seconds(2);
  EXPECT_EQ(deaths, 1);
}

// A death while the player steers the NPC hands control back at once, before the 2.5 s wait.
TEST_F(NpcHits, ADeathUnderControlEndsTheControlFirst) {
  NPCController* npc = Npc(0);
  hub->uiCanvasControllerInp = GameObject::Create("Controls")->AddComponent<UICanvasControllerInp>();
  hub->controlledNPC = npc;
  int ends = 0;
  UICanvasControllerInp::DisableNPCControl.AddListener([&](bool) { ++ends; });
  npc->StartCoroutine(npc->DeathEvent(true));
  EXPECT_EQ(ends, 1) << "control ended through the canvas";
}

// Lava kills only where no "Ground" collider lies on the vertical line through the NPC (anywhere
// between 500 and -500); a dead NPC's next lava contact does nothing.
TEST_F(NpcHits, Lava) {
  const struct {
    const char* name;
    bool ground;
    Vector3 groundAt;  // relative to the NPC
    bool dies;
  } cases[] = {
      {"no ground", false, {}, true},
      {"ground below", true, {0, -3, 0}, false},
      {"ground far above", true, {0, 400, 0}, false},
      {"ground beside", true, {4, -3, 0}, true},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NPCController* npc = Npc(x += 8);
    engine::LogCapture log;
    if (c.ground) {
      GameObject* ground = GameObject::Create("LavaGround");
      ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
      ground->transform()->SetPosition(npc->transform()->position() + c.groundAt);
      ground->AddComponent<engine::BoxCollider>()->SetSize({2, 0.2f, 2});
    }
    // The NPC stands in the lava: the physics reports the contact.
    GameObject* lava = GameObject::Create("SM_Env_Lava_01");
    lava->transform()->SetPosition(npc->transform()->position());
    auto* trigger = lava->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    Frames(2);
    // One line a contact of the NPC's colliders while it lives.
    const int contacts = log.Count(engine::LogLevel::Info, "lava death");
    EXPECT_GE(contacts, 1);
    EXPECT_EQ(npc->pass->eqSer.isDead, c.dies);
    if (c.dies) {
      npc->OnTriggerEnter(trigger);
      EXPECT_EQ(log.Count(engine::LogLevel::Info, "lava death"), contacts) << "a corpse ignores lava";
    }
  }
}

// An attacker destroyed while its hit waits: the hit still lands on its victim and the victim is not
// left locked; a death started by something destroyed at once still completes.
TEST_F(NpcHits, AttackerDestroyedMidHitOrMidDeath) {
  NPCController* npc = Npc(0);
  const int start = npc->pass->eqSer.healthAmount;
  Attacker* attacker = NewAttacker();
  Strike(attacker, npc, 10, 0.5f);
  Seconds(0.2f);
  engine::Object::Destroy(attacker->gameObject());
  Seconds(1);
  EXPECT_FALSE(npc->locked);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, start - 10);

  NPCController* victim = Npc(6);
  engine::Ref<GameObject> body = victim->gameObject();
  int deaths = 0;
  NPCController::onNPCDead.AddListener([&](Ptr) { ++deaths; });
  Attacker* blade = NewAttacker();
  blade->StartCoroutine(victim->DeathEvent(false));
  engine::Object::Destroy(blade->gameObject());
  Seconds(2.6f);
  EXPECT_EQ(deaths, 1);
  Seconds(10);
  EXPECT_FALSE(body) << "removed";
}

// A death effect no template has is skipped with a warning; the death event and the removal still come.
TEST_F(NpcHits, AMissingDeathEffectIsSkipped) {
  NPCController* npc = Npc(0);
  npc->pass->eqSer.DeathEffectName = "NoSuchEffect";
  engine::Ref<GameObject> body = npc->gameObject();
  int deaths = 0;
  NPCController::onNPCDead.AddListener([&](Ptr) { ++deaths; });
  engine::LogCapture log;
  npc->StartCoroutine(npc->DeathEvent(true));
  Seconds(2.6f);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "NoSuchEffect"), 1);
  EXPECT_EQ(deaths, 1);
  Seconds(10);
  EXPECT_FALSE(body);
}

// A hit waiting when lava kills ends on the corpse: no health change, cut, push or blood.
TEST_F(NpcHits, AHitPendingWhenLavaKillsEndsOnTheCorpse) {
  NPCController* npc = Npc(0);
  const int start = npc->pass->eqSer.healthAmount;
  // Lava away from the NPC, so only the contact the test makes counts.
  GameObject* lava = GameObject::Create("SM_Env_Lava_02");
  lava->transform()->SetPosition({25, 0, 25});
  auto* trigger = lava->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  Frames(1);
  ClearNotBuiltCalls();
  Strike(npc, npc, 10, 0.3f, true);
  Seconds(0.1f);
  ASSERT_TRUE(npc->locked);
  npc->OnTriggerEnter(trigger);
  ASSERT_TRUE(npc->pass->eqSer.isDead);
  Seconds(1);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, start);
  EXPECT_EQ(Calls("RagdollPushAndGetUp::PushRagDoll"), 0);
  EXPECT_EQ(body->randomCuts, 0);
  ASSERT_TRUE(npc->blood);
  EXPECT_EQ(npc->blood->particleCount(), 0);
  EXPECT_FALSE(npc->locked);
}

// A survived hit bursts five blood particles 0.2 s into its recovery.
TEST_F(NpcHits, BloodComesAFifthOfASecondAfterTheHit) {
  NPCController* npc = Npc(0);
  ASSERT_TRUE(npc->blood);
  Strike(npc, npc, 10, 0.1f);
  Seconds(0.25f);
  EXPECT_EQ(npc->blood->particleCount(), 0);
  Seconds(0.1f);
  EXPECT_EQ(npc->blood->particleCount(), NPCController::kBloodParticles);
}

}  // namespace
}  // namespace game::test
