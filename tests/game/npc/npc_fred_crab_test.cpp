// The crab creature: its generated content, its parts once spawned from its record, its stage machine on
// the real frame loop (notice, position, face, jump, land, get up, again), losing its target, its hits and
// its death.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_fred_crab.h"
#include "tests/game/npc/npc_level_fixture.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using game::EquipmentType;
using game::NPCFredCrab;
using Stage = game::NPCFredCrab::EAIStage;

namespace {

const std::string kContent = SANDBOX_CONTENT_DIR;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Angle in degrees between the crab's forward and the way to a point, on the ground plane.
float FacingError(const Transform* crab, Vector3 point) {
  Vector3 f = crab->forward(), to = point - crab->position();
  f.y = to.y = 0;
  return Vector3::Angle(f, to);
}

}  // namespace

TEST(CrabContent, GeneratorRewritesTheCrabByteForByte) {
  test::TempDir dir;
  const std::string cmd = std::string("\"") + CRAB_GEN_PATH + "\" \"" + dir.Path().string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::string> files = {"Models/CrabQuibbet.gltf", "Templates/CrabQuibbet.json",
                                    "Templates/CrabQuibbetRagdoll.json", "Animations/Crab.controller.json"};
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Animations"))
    if (entry.path().filename().string().ends_with(".clip.json"))
      files.push_back("Animations/" + entry.path().filename().string());
  EXPECT_GE(files.size(), 4u + 7u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string made = ReadFile(dir.Path() / file);
    EXPECT_GT(made.size(), 200u);
    EXPECT_TRUE(made == ReadFile(kContent + "/" + file)) << "content/" << file << " is stale: rerun crab_gen";
  }
}

namespace game::test {

struct CrabLevel : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    for (const char* name : {"Templates/DeathEffect_Blood", "Templates/DeathEffect_Green"})
      hub->deathEffects.emplace_back(engine::Resources::Load<engine::Template>(name), name);
  }

  /// The crab spawned from its record and put down at (x, z) facing `yaw` degrees.
  NPCFredCrab* SpawnCrab(float x, float z, float yaw = 0, const Ptr& record = nullptr) {
    Ptr item = Spawn(record ? record : Catalogue(EquipmentType::CrabQuibbet));
    engine::GameObject* go = item ? item->gO.Get() : nullptr;
    NPCFredCrab* crab = go ? go->GetComponent<NPCFredCrab>() : nullptr;
    EXPECT_NE(crab, nullptr);
    if (!crab) return nullptr;
    go->transform()->SetPositionAndRotation({x, 0, z}, Quaternion::Euler(0, yaw, 0));
    if (auto* body = go->GetComponent<Rigidbody>()) body->SetRotation(Quaternion::Euler(0, yaw, 0));
    return crab;
  }

  /// A light stand-in of a human the crab hunts: a scene item with a record, at (x, z).
  Ptr Target(float x, float z) {
    Ptr item = Spawn(ProbeRecord(EquipmentType::YellowGirl));
    EXPECT_TRUE(item && item->gO);
    if (item && item->gO) item->gO->transform()->SetPosition({x, 0, z});
    return item;
  }

  /// One attack cycle and the start of the next against a target `height` above the floor.
  void RunCycle(float height) {
    NPCFredCrab* crab = SpawnCrab(0, 0, 90);  // facing +x, the target off to its left
    ASSERT_NE(crab, nullptr);
    Ptr target = Target(0, 9);
    target->gO->transform()->SetPosition({0, height, 9});
    const Vector3 enemy = target->gO->transform()->position();
    ProceduralRagdoll* body = crab->Ragdoll.Get();
    ASSERT_NE(body, nullptr);

    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::PositionToAttack; }, 1));
    EXPECT_TRUE(crab->alert);
    EXPECT_EQ(crab->Enemy.Get(), target->gO->transform());
    // The attack spot lies 4 to 5 from the target, on the crab's side of it.
    const float spot = Vector3::Distance(crab->attackPosition, enemy);
    EXPECT_GE(spot, 4 - 1e-3f);
    EXPECT_LE(spot, 5 + 1e-3f);
    EXPECT_LT(crab->attackPosition.z, enemy.z);

    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::StartAttacking; }, 20));
    EXPECT_LT(ProceduralRagdoll::HorizontalDistance(crab->transform()->position(), crab->attackPosition),
              0.2f * crab->nearPointToleranceLowerer + 0.05f);

    // It turns in place, walking, until it faces the target; only then does the jump start.
    bool jumpedUnfaced = false;
    ASSERT_TRUE(RunUntil([&] {
      if (crab->attackExecution && FacingError(crab->transform(), enemy) >= 7.5f) jumpedUnfaced = true;
      return crab->aiStage == Stage::DuringAttack;
    }, 10));
    EXPECT_FALSE(jumpedUnfaced);
    EXPECT_TRUE(body->isFreeFall());
    const float launchDistance = ProceduralRagdoll::HorizontalDistance(body->rootLimb()->position(), enemy);

    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::OnTheGround; }, 6));
    EXPECT_GE(crab->attackDur, 0.6f);
    // The thrown body went toward the target.
    EXPECT_LT(ProceduralRagdoll::HorizontalDistance(body->rootLimb()->position(), enemy), launchDistance);

    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::GetUp; }, 30));
    EXPECT_EQ(body->lastGetUp(), GetUpType::None);  // the probe is reset at the get-up
    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::PositionToAttack; }, 2));
    EXPECT_TRUE(crab->alert);
    EXPECT_EQ(crab->Enemy.Get(), target->gO->transform());
    // And jumps again.
    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::DuringAttack; }, 20));
    EXPECT_TRUE(body->isFreeFall());
    ext->DestroyItem(target);
    ext->DestroyItem(crab->pass);
    Frames(1);
  }

  /// Runs frames until `done` holds or `seconds` of game time have passed; whether it held.
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

TEST_F(CrabLevel, SpawnedFromItsRecordItComesUpWithAllItsParts) {
  Ptr record = Catalogue(EquipmentType::CrabQuibbet)->Clone();
  record->eqSer.healthAmount = 45;  // a crab already hurt keeps that as its maximum
  LogCapture cap;
  NPCFredCrab* crab = SpawnCrab(0, 0, 0, record);
  ASSERT_NE(crab, nullptr);
  Frames(3);
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << [&] {
    std::string out;
    for (const LogEntry& e : cap.Entries()) out += e.message + "\n";
    return out;
  }();

  ASSERT_TRUE(crab->pass);
  EXPECT_EQ(crab->pass->eqSer.maxHealth, 45);
  EXPECT_TRUE(crab->initialized);
  EXPECT_TRUE(crab->aiStage == Stage::FreeWalk || crab->aiStage == Stage::GotoTarget);
  EXPECT_TRUE(crab->rig && crab->agent && crab->audioSource && crab->blood && crab->_healthBar);
  ASSERT_TRUE(crab->emptyTarget);
  EXPECT_EQ(crab->emptyTarget->name(), "NPCController Target " + crab->gameObject()->name());

  // The animator plays the crab's clips by name and carries the additive struggle layer.
  Animator* animator = crab->TargetAnimator.Get();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->layerCount(), 2);
  for (const char* clip : {"Idle", "Jump Attack", "Roll", "Walk", "Fall", "Try Get Up", "Get Up"}) {
    animator->Play(clip, 0, 0);
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(clip)) << clip;
  }

  // The body: a shell, two claws on arms, eight two-jointed legs; eye stalks ride on the shell.
  ProceduralRagdoll* body = crab->Ragdoll.Get();
  ASSERT_TRUE(body && body->isReady());
  std::set<std::string> limbs;
  for (const RagdollMuscle& m : body->muscles())
    if (m.body) limbs.insert(m.bone->name());
  EXPECT_EQ(limbs.size(), 21u);
  for (const char* limb : {"Body", "ArmL", "ClawL", "ArmR", "ClawR", "LegL1", "LegL4Tip", "LegR1", "LegR4Tip"})
    EXPECT_TRUE(limbs.count(limb)) << limb;
  EXPECT_NE(crab->transform()->Find("Crab/Body/EyeStalkL"), nullptr);
  EXPECT_NE(crab->transform()->Find("Crab/Body/EyeStalkR"), nullptr);
  EXPECT_FALSE(body->isFreeFall());
}

// A crab facing +z at crabZ, a target at targetZ on the same line, and whether the crab notices it.
struct NoticeCase {
  const char* what;
  float crabZ, targetZ;
  bool noticed;
};

TEST_F(CrabLevel, NoticesNearTargetsAnywhereAndFarOnesOnlyAhead) {
  const NoticeCase cases[] = {
      {"15 behind", 0, -15, true},
      {"40 ahead", -20, 20, true},
      {"40 behind", 20, -20, false},
      {"55 ahead", -27, 28, false},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    NPCFredCrab* crab = SpawnCrab(0, c.crabZ);
    ASSERT_NE(crab, nullptr);
    Ptr target = Target(0, c.targetZ);
    Frames(12);
    EXPECT_EQ(crab->alert, c.noticed);
    EXPECT_EQ(crab->Enemy.Get() == target->gO->transform(), c.noticed);
    ext->DestroyItem(target);
    ext->DestroyItem(crab->pass);
    Frames(1);
  }
}

// Where the target stands: the facing test looks at the ground plane, so one up on a ledge is faced
// (and jumped at) the same way as one on the floor.
struct CycleCase {
  const char* what;
  float targetHeight;
};

TEST_F(CrabLevel, AttackCycleRunsOnTheFrameLoopAndRepeats) {
  const CycleCase cases[] = {{"target on the floor", 0}, {"target on a ledge above", 2.5f}};
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunCycle(c.targetHeight);
  }
}

TEST_F(CrabLevel, RootMotionOfAnEarlierFrameNeverStopsTheWalk) {
  NPCFredCrab* crab = SpawnCrab(0, 0);
  ASSERT_NE(crab, nullptr);
  Ptr target = Target(0, 9);
  ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::PositionToAttack; }, 1));
  Seconds(0.5f);
  // As if the wind-up's root motion had been the last to move the root.
  crab->wasRootMotion = true;
  Frames(2);
  EXPECT_FALSE(crab->wasRootMotion);
  const Vector3 before = crab->transform()->position();
  Seconds(0.5f);
  EXPECT_GT(ProceduralRagdoll::HorizontalDistance(crab->transform()->position(), before), 0.2f);
}

TEST_F(CrabLevel, OnItsBackItTriesToRollOverAtMostEveryFewSecondsAndGetsUpOnlyFaceDown) {
  NPCFredCrab* crab = SpawnCrab(0, 0);
  ASSERT_NE(crab, nullptr);
  Ptr target = Target(0, -15);
  ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::PositionToAttack; }, 1));
  ProceduralRagdoll* body = crab->Ragdoll.Get();
  ASSERT_TRUE(body && body->isReady());

  // Thrown down on its back: the body turned over about its length, limp, lying still.
  body->EnableFreeFallRagdoll(1, 0);
  const Vector3 centre = body->rootLimb()->position() + Vector3::up * 0.1f;
  const Quaternion over = Quaternion::AngleAxis(180, crab->transform()->forward());
  for (Rigidbody* limb : body->LimbBodies()) {
    limb->SetPosition(centre + over * (limb->position() - centre));
    limb->SetRotation(over * limb->rotation());
    limb->SetVelocity(Vector3::zero);
    limb->SetAngularVelocity(Vector3::zero);
  }
  crab->aiStage = Stage::OnTheGround;
  Frames(1);
  EXPECT_EQ(body->ProbeGetUp(Vector3::up, true, false, 0.35f, RagdollBodyPlan::FourLegged), GetUpType::Back);

  struct Attempt {
    float at, sign;
  };
  std::vector<Attempt> attempts;
  float previous = crab->tryGetUpDur;
  auto watch = [&] {
    if (crab->tryGetUpDur > previous + 1) attempts.push_back({Time::time(), crab->tryGetSign});
    previous = crab->tryGetUpDur;
    return crab->aiStage == Stage::GetUp;
  };
  // Without the roll-over torque it cannot right itself: the attempts keep coming, paced and alternating.
  const Vector3 torque = crab->GetUpHelperTorque;
  crab->GetUpHelperTorque = Vector3::zero;
  EXPECT_FALSE(RunUntil([&] { return watch() && false; }, 9));
  EXPECT_EQ(crab->aiStage, Stage::OnTheGround);
  ASSERT_GE(attempts.size(), 2u);
  // An attempt counts 2 s in fixed steps, one a frame; then at least 1.5 s of game time pass.
  const float attempt = 2 / Time::fixedDeltaTime() * Time::deltaTime();
  for (size_t i = 1; i < attempts.size(); ++i) {
    EXPECT_GE(attempts[i].at - attempts[i - 1].at, attempt + 1.5f - 0.02f) << "attempt " << i;
    EXPECT_LE(attempts[i].at - attempts[i - 1].at, attempt + 1.5f + 0.1f) << "attempt " << i;
    EXPECT_EQ(attempts[i].sign, -attempts[i - 1].sign) << "attempt " << i;
  }
  // With it, an attempt rolls it onto its feet and it gets up.
  crab->GetUpHelperTorque = torque;
  ASSERT_TRUE(RunUntil(watch, 20));
  // It got up the right way round, and from lying still.
  EXPECT_GT(Vector3::Dot(body->rootLimb()->rotation() * Vector3::up, Vector3::up), 0.6f);
  EXPECT_LT(body->SpineVelocity().magnitude(), 0.3f + 0.2f);
}

TEST_F(CrabLevel, AgainstAShippedNpcTheThrownBodyTouchesItAndTheAttacksGoOn) {
  NPCFredCrab* crab = SpawnCrab(0, 0);
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 8, 180);
  ASSERT_TRUE(crab && npc);
  LogCapture cap;
  int jumps = 0;
  bool touched = false;
  Stage last = crab->aiStage;
  for (int i = 0; i < 60 * 20; ++i) {
    Frames(1);
    if (crab->aiStage == Stage::DuringAttack && last != Stage::DuringAttack) ++jumps;
    // In the air, only a touch of the target fades to the fall.
    if (crab->aiStage == Stage::DuringAttack && crab->anim.current() == "Fall") touched = true;
    last = crab->aiStage;
  }
  EXPECT_EQ(crab->Enemy.Get(), npc->transform());
  EXPECT_GE(jumps, 2);
  EXPECT_TRUE(touched);
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
}

// When the target dies, relative to the attack, and the stage the crab is in at that moment.
struct LossCase {
  const char* what;
  Stage killAt;
  bool removeInstead;
};

TEST_F(CrabLevel, LosingItsTargetEndsTheAlertOnceTheBodyIsBackOnItsFeet) {
  const LossCase cases[] = {
      {"dies while the crab walks to its spot", Stage::PositionToAttack, false},
      {"removed while the crab walks to its spot", Stage::PositionToAttack, true},
      {"dies while the crab flies", Stage::DuringAttack, false},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.what);
    NPCFredCrab* crab = SpawnCrab(0, 0);
    ASSERT_NE(crab, nullptr);
    Ptr target = Target(0, 5.5f);
    ASSERT_TRUE(RunUntil([&] { return crab->aiStage == c.killAt; }, 20));
    if (c.removeInstead)
      ext->DestroyItem(target);
    else
      target->eqSer.isDead = true;
    ASSERT_TRUE(RunUntil([&] { return !crab->alert; }, 30));
    EXPECT_FALSE(crab->Enemy);
    EXPECT_TRUE(crab->aiStage == Stage::FreeWalk || crab->aiStage == Stage::GotoTarget);
    EXPECT_FALSE(crab->Ragdoll->isFreeFall());
    // Nothing else to hunt: it stays idle.
    Seconds(2);
    EXPECT_FALSE(crab->alert);
    EXPECT_TRUE(crab->aiStage == Stage::FreeWalk || crab->aiStage == Stage::GotoTarget);
    if (!c.removeInstead) ext->DestroyItem(target);
    ext->DestroyItem(crab->pass);
    Frames(1);
  }
}

TEST_F(CrabLevel, HitsLowerHealthAfterTheirDelayAndALethalOneLeavesItLimpAndStill) {
  NPCFredCrab* crab = SpawnCrab(0, 0);
  ASSERT_NE(crab, nullptr);
  Ptr target = Target(0, 8);
  ASSERT_TRUE(RunUntil([&] { return crab->aiStage == Stage::PositionToAttack; }, 1));
  Ptr record = crab->pass;
  const int full = record->eqSer.healthAmount;

  crab->ApplyHit(10, crab->transform()->position(), nullptr, 0.1f, false);
  Frames(3);
  EXPECT_EQ(record->eqSer.healthAmount, full);
  Seconds(0.1f);
  EXPECT_EQ(record->eqSer.healthAmount, full - 10);
  Seconds(0.3f);
  EXPECT_GT(crab->blood->particleCount(), 0);

  // Two hits at once both land.
  crab->ApplyHit(5, Vector3::zero, nullptr, 0, false);
  crab->ApplyHit(5, Vector3::zero, nullptr, 0, false);
  Frames(1);
  EXPECT_EQ(record->eqSer.healthAmount, full - 20);

  Seconds(1.5f);  // the blood has settled
  const int bloodBefore = crab->blood->particleCount();
  LogCapture cap;
  auto logged = [&](const std::string& part) {
    for (const LogEntry& e : cap.Entries())
      if (e.message.find(part) != std::string::npos) return true;
    return false;
  };
  crab->ApplyHit(1000, Vector3::zero, nullptr, 0, false);
  Frames(1);
  EXPECT_TRUE(record->eqSer.isDead);
  ProceduralRagdoll* body = crab->Ragdoll.Get();
  EXPECT_TRUE(body->isFreeFall());
  const Stage stage = crab->aiStage;
  Seconds(0.5f);
  EXPECT_LE(crab->blood->particleCount(), bloodBefore);  // a lethal hit bleeds no burst
  Seconds(1.5f);
  EXPECT_EQ(crab->aiStage, stage);
  EXPECT_FALSE(crab->alert);
  EXPECT_TRUE(body->isFreeFall());
  EXPECT_LT(body->muscleWeight(), 0.05f);
  EXPECT_FALSE(logged("death effect"));

  // The death effect 2.5 s after death, the crab gone 10 s after that.
  engine::Ref<engine::GameObject> crabObject = crab->gameObject();
  Seconds(1);
  EXPECT_TRUE(logged("death effect DeathEffect_Blood")) << [&] {
    std::string out;
    for (const LogEntry& e : cap.Entries()) out += e.message + "\n";
    return out;
  }();
  Seconds(9);
  EXPECT_TRUE(crabObject);
  Seconds(1);
  EXPECT_FALSE(crabObject);
}

}  // namespace game::test
