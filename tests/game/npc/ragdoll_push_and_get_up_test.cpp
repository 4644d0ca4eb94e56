// Pushing a shipped NPC kind into its ragdoll and standing it up again: the template's dummy, the kit's
// calls, the rest that leads to a get-up and what holds it back, the state played, and aimed pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/layers.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/collider.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/ragdoll_push_and_get_up.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::ProceduralRagdoll;
using engine::Vector3;

/// A body that cannot stand (no spine, or no whole leg or arm).
struct Crippled : NPCRagdollDismember {
  bool CanGetUp() const override { return false; }
};

/// A push whose sphere casts answer from a script; every cast is recorded.
struct ScriptedPush : RagdollPushAndGetUp {
  struct Cast {
    Vector3 origin, direction;
  };
  std::vector<Cast> casts;
  std::function<engine::Collider*()> answer = [] { return nullptr; };

 protected:
  bool CastForLimb(Vector3 origin, Vector3 direction, engine::RaycastHit& hit) override {
    casts.push_back({origin, direction});
    hit.collider = answer();
    return hit.collider != nullptr;
  }
};

struct PushAndGetUp : NpcLevel {
  struct Npc {
    NPCController* controller;
    RagdollPushAndGetUp* push;
    ProceduralRagdoll* kit;
    float Pelvis() const { return kit->rootLimb()->position().y; }
  };

  Npc Spawn(float x) {
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, x, 0);
    Frames(2);
    EXPECT_NE(npc->ragdollPushAndGetUp.Get(), nullptr);
    EXPECT_NE(npc->ragdollKit.Get(), nullptr);
    return {npc, npc->ragdollPushAndGetUp.Get(), npc->ragdollKit.Get()};
  }

  /// Runs frames until `done` holds or `seconds` pass; whether it held.
  bool RunUntil(float seconds, const std::function<bool()>& done) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

// The template's NPC stands on its dummy: the kit is set up with the dummy under "Dismember" on
// "RagdollDummy", marked, kinematic while animated; a push from the side throws it down, and after
// lying still it gets up again.
TEST_F(PushAndGetUp, APushedNpcFallsAndGetsUpAgain) {
  Npc n = Spawn(0);
  ASSERT_TRUE(n.kit->isReady());
  GameObject* dummy = n.controller->transform()->Find("Dismember/Dummy")->gameObject();
  ASSERT_NE(dummy, nullptr);
  ASSERT_NE(dummy->GetComponent<engine::DummyRootMarker>(), nullptr);
  EXPECT_EQ(n.kit->dummyRoot.Get(), dummy->transform());
  const int dummyLayer = engine::LayerMask::NameToLayer("RagdollDummy");
  for (engine::Collider* c : dummy->GetComponentsInChildren<engine::Collider>(true))
    EXPECT_EQ(c->gameObject()->layer(), dummyLayer) << c->gameObject()->name();
  EXPECT_EQ(n.kit->LimbBodies().size(), 12u);
  EXPECT_TRUE(n.kit->allKinematic()) << "a standing dummy follows its animation";
  Seconds(0.5f);
  const float standing = n.Pelvis();
  EXPECT_GT(standing, 0.8f);

  n.push->PushRagDoll(n.controller->transform()->position() + Vector3(1.5f, 1.3f, 0));
  EXPECT_TRUE(n.kit->isFreeFall());
  EXPECT_FALSE(n.kit->allKinematic());
  float lowest = standing;
  ASSERT_TRUE(RunUntil(8, [&] {
    lowest = std::min(lowest, n.Pelvis());
    return !n.kit->isFreeFall();
  })) << "it got up";
  EXPECT_LT(lowest, 0.45f) << "it lay on the floor";
  Seconds(2);
  EXPECT_GT(n.Pelvis(), 0.8f) << "the pelvis is back up";
  EXPECT_TRUE(n.kit->allKinematic()) << "standing again, the dummy follows the animation";
}

// A lying body gets up only when alive, whole enough, set up and not dragged; a dragged one gets up
// once it is let go.
TEST_F(PushAndGetUp, TheGetUpIsHeldBackByDeathLossDraggingAndMissingSetUp) {
  enum class Gate { None, Dead, CannotStand, Dragged, NotInitialised };
  const struct {
    const char* name;
    Gate gate;
    bool getsUp;
  } cases[] = {
      {"free to stand", Gate::None, true},
      {"dead", Gate::Dead, false},
      {"lost its legs", Gate::CannotStand, false},
      {"being dragged", Gate::Dragged, false},
      {"never initialised", Gate::NotInitialised, false},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Npc n = Spawn(x += 8);
    switch (c.gate) {
      case Gate::None: break;
      case Gate::Dead: n.controller->pass->eqSer.isDead = true; break;
      case Gate::CannotStand: n.push->_npcRagdollDismember = n.controller->gameObject()->AddComponent<Crippled>(); break;
      case Gate::Dragged: n.controller->npcStatus = NPCStatus::Dragging; break;
      case Gate::NotInitialised: n.push->isInit = false; break;
    }
    n.push->EnableRagDoll();
    const bool gotUp = RunUntil(5, [&] { return !n.kit->isFreeFall(); });
    EXPECT_EQ(gotUp, c.getsUp);
    if (c.gate == Gate::Dragged) {
      n.controller->npcStatus = NPCStatus::Idle;
      EXPECT_TRUE(RunUntil(3, [&] { return !n.kit->isFreeFall(); })) << "let go, it gets up";
    }
  }
}

// The half second of rest is summed over every rest frame since the last get-up: a push in between
// does not start it again.
TEST_F(PushAndGetUp, RestIsSummedAcrossAPush) {
  Npc n = Spawn(0);
  n.push->EnableRagDoll();
  ASSERT_TRUE(RunUntil(5, [&] { return n.push->toGetUpElapsed >= 0.3f; }));
  const float before = n.push->toGetUpElapsed;
  n.push->PushRagDoll(n.controller->transform()->position() + Vector3(0, 0.2f, 2));
  float secondRest = 0, last = before;
  int movingFrames = 0;
  ASSERT_TRUE(RunUntil(5, [&] {
    if (!n.kit->isFreeFall()) return true;
    const float now = n.push->toGetUpElapsed;
    if (now > last) secondRest += now - last;
    else ++movingFrames;
    last = now;
    return false;
  }));
  EXPECT_GE(n.push->toGetUpElapsed, 0.0f);
  EXPECT_GT(movingFrames, 0) << "the push moved the body";
  EXPECT_LT(secondRest, 0.5f - before + 0.05f);
}

// The get-up plays the state of how the body lies, moves the root under the hips, and a dead NPC is
// left lying.
TEST_F(PushAndGetUp, TheGetUpPlaysTheStateOfHowTheBodyLies) {
  const struct {
    engine::GetUpType lying;
    bool dead;
    const char* state;  // none: nothing happens
  } cases[] = {
      {engine::GetUpType::Back, false, "GetUpBack"},
      {engine::GetUpType::Face, false, "GetUpFront"},
      {engine::GetUpType::Back, true, nullptr},
  };
  float x = -10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "dead");
    Npc n = Spawn(x += 8);
    n.push->EnableRagDoll();
    n.push->isInit = false;  // keep the frame check out of it
    Seconds(1.5f);
    n.controller->pass->eqSer.isDead = c.dead;
    n.push->CanGetUp = c.lying;
    n.push->TriggerGetUp();
    engine::Animator* animator = n.controller->GetComponentInChildren<engine::Animator>(true);
    if (!c.state) {
      EXPECT_TRUE(n.kit->isFreeFall());
      continue;
    }
    EXPECT_FALSE(n.kit->isFreeFall());
    EXPECT_TRUE(animator->enabled());
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.state));
    EXPECT_LT(ProceduralRagdoll::HorizontalDistance(n.controller->transform()->position(),
                                                    n.kit->DummyBoneOf(n.kit->animatedRoot.Get())->position()),
              0.05f)
        << "the root stands under the hips";
  }
}

// The kit's weights and switches over time after going limp, after coming back, and after a drag's
// release, read at checkpoints.
TEST_F(PushAndGetUp, EnableAndDisableDriveTheKitOnTheirTimeline) {
  enum class Call { Enable, EnableNoFade, Disable, DisableDragging };
  struct Check {
    float at;
    bool animatorOn, freeFall, forcing;
    float muscle, blend;  // < 0: not checked
  };
  const struct {
    const char* name;
    Call call;
    std::vector<Check> checks;
  } cases[] = {
      {"limp", Call::Enable, {{0.1f, true, true, false, -1, -1}, {0.3f, false, true, false, -1, 1}, {0.9f, false, true, false, 0.01f, 1}}},
      {"limp without a muscle fade", Call::EnableNoFade, {{0.9f, false, true, false, 1, 1}}},
      {"back to the animation",
       Call::Disable,
       {{0.02f, true, false, true, -1, -1}, {0.5f, true, false, true, -1, -1}, {1.1f, true, false, false, 0.85f, -1}, {1.4f, true, false, false, 0.85f, 0}}},
      {"a drag's release", Call::DisableDragging, {{0.5f, false, true, true, -1, -1}, {1.4f, false, true, false, 0.85f, 0}}},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Npc n = Spawn(x += 8);
    n.push->isInit = false;  // no get-up of its own
    engine::Animator* animator = n.controller->GetComponentInChildren<engine::Animator>(true);
    if (c.call == Call::Disable || c.call == Call::DisableDragging) {
      n.push->EnableRagDoll();
      Seconds(1);
      ASSERT_FALSE(animator->enabled());
    }
    if (c.call == Call::EnableNoFade) n.push->FadeMusclesTo = 1;
    switch (c.call) {
      case Call::Enable:
      case Call::EnableNoFade: n.push->EnableRagDoll(); break;
      case Call::Disable: n.push->DisableRagDoll(); break;
      case Call::DisableDragging: n.push->DisableRagdollDragging(); break;
    }
    EXPECT_FALSE(n.kit->allKinematic());
    float t = 0;
    for (const Check& k : c.checks) {
      SCOPED_TRACE(k.at);
      Seconds(k.at - t);
      t = k.at;
      EXPECT_EQ(animator->enabled(), k.animatorOn);
      EXPECT_EQ(n.kit->isFreeFall(), k.freeFall);
      EXPECT_EQ(n.kit->isForcingToAnimatedPose(), k.forcing);
      if (k.muscle >= 0) {
        EXPECT_NEAR(n.kit->muscleWeight(), k.muscle, 1e-3f);
      }
      if (k.blend >= 0) {
        EXPECT_NEAR(n.kit->ragdollBlend(), k.blend, 1e-3f);
      }
    }
  }
}

// Set-up takes the ten bones once per call, and a drag's call without a record keeps the NPC's.
TEST_F(PushAndGetUp, InitListsTheTenBonesOnceAndKeepsTheRecord) {
  Npc n = Spawn(0);
  auto record = n.controller->pass;
  EXPECT_EQ(n.push->passport, record);
  ASSERT_EQ(n.push->bodyPieces.size(), 10u);
  EXPECT_EQ(n.push->bodyPieces.front()->name(), "Head");
  EXPECT_EQ(n.push->bodyPieces.back()->name(), "LeftLowerLeg");
  n.push->Init(nullptr, n.controller->GetComponent<engine::Animator>());
  EXPECT_EQ(n.push->passport, record);
  EXPECT_EQ(n.push->bodyPieces.size(), 10u);
}

// Aimed pushes: a cast that finds a dummy limb pushes that limb; casts that find nothing of the
// dummy fall back to a random piece's limb; a piece with no body at all is skipped.
TEST_F(PushAndGetUp, APushPushesTheLimbTheCastFindsOrFallsBack) {
  enum class Script { HitsForearm, HitsFloor, Misses };
  const struct {
    const char* name;
    Script script;
    bool bareBones;  // the pieces have no body and no dummy twin
    size_t casts;
    bool limp;
  } cases[] = {
      {"the cast finds a limb", Script::HitsForearm, false, 1, true},
      {"every cast finds the floor", Script::HitsFloor, false, 10, true},
      {"every cast misses", Script::Misses, false, 10, true},
      {"no piece has a body", Script::Misses, true, 10, false},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Npc n = Spawn(x += 8);
    n.push->SetEnabled(false);
    auto* push = n.controller->gameObject()->AddComponent<ScriptedPush>();
    push->Init(nullptr, n.controller->GetComponent<engine::Animator>());
    engine::Rigidbody* forearm = n.controller->transform()->Find("Dismember/Dummy")->Find("Hips/Spine/Chest/RightUpperArm/RightLowerArm")->gameObject()->GetComponent<engine::Rigidbody>();
    ASSERT_NE(forearm, nullptr);
    engine::Collider* floor = GameObject::Find("Floor")->GetComponent<engine::Collider>();
    if (c.script == Script::HitsForearm) push->answer = [&] { return forearm->GetComponent<engine::Collider>(); };
    if (c.script == Script::HitsFloor) push->answer = [&] { return floor; };
    if (c.bareBones) {
      push->bodyPieces.clear();
      for (int i = 0; i < 10; ++i) push->bodyPieces.emplace_back(GameObject::Create("Bone"));
    }
    const Vector3 from = n.controller->transform()->position() + Vector3(0, 1.2f, 2);
    push->PushRagDoll(from);
    EXPECT_EQ(push->casts.size(), c.casts);
    for (const auto& cast : push->casts) {
      EXPECT_EQ(cast.origin, from);
      EXPECT_NEAR(cast.direction.magnitude(), 1, 1e-4f);
    }
    EXPECT_EQ(n.kit->isFreeFall(), c.limp);
    EXPECT_TRUE(push->isInit);
    if (c.script != Script::HitsForearm) continue;
    Seconds(0.1f);
    std::vector<engine::Rigidbody*> limbs = n.kit->LimbBodies();
    const Vector3 dir = push->casts.front().direction;
    auto fastest = std::max_element(limbs.begin(), limbs.end(), [&](engine::Rigidbody* a, engine::Rigidbody* b) {
      return Vector3::Dot(a->velocity(), dir) < Vector3::Dot(b->velocity(), dir);
    });
    EXPECT_EQ(*fastest, forearm) << "the struck limb moves fastest along the push";
  }
}

}  // namespace
}  // namespace game::test
