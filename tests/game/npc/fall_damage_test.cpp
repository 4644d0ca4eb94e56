// Fall damage on a code-built body whose vertical speed the test sets each frame.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/fall_damage.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Vector3;

struct Falls : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    Seconds(0.5f);  // past the first 0.4 s of the run
    hub->DragRagDoll = GameObject::Create("Drag")->AddComponent<DragRagDoll>();
  }
  /// A floating body (no gravity, no contacts) with its own target and fall damage.
  GameObject* Body(bool withRigidbody = true) {
    GameObject* go = GameObject::Create("Faller");
    go->transform()->SetPosition({0, 20, 0});
    if (withRigidbody) go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    probe = go->AddComponent<HitProbe>();
    fall = go->AddComponent<FallDamage>();
    Frames(1);
    return go;
  }
  /// Falls for `seconds`, then stands still for a second.
  void Fall(GameObject* go, float seconds) {
    auto* body = go->GetComponent<engine::Rigidbody>();
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      if (body) body->SetVelocity({0, -3, 0});
      Frames(1);
    }
    for (int i = 0; i < 60; ++i) {
      if (body) body->SetVelocity(Vector3::zero);
      Frames(1);
    }
  }
  HitProbe* probe = nullptr;
  FallDamage* fall = nullptr;
};

// A landing hurts when the fall lasted longer than 0.4 s: 50 a second with a maximum of 2 s; shorter
// falls and falls worth 0 start no hit; every landing clears the start.
TEST_F(Falls, TheFallDamageTable) {
  const struct {
    const char* name;
    float seconds;
    float maxFallingTime;
    int damage;  // 0: no hit
  } cases[] = {
      {"one second", 1.0f, 2, 50},
      {"half a second", 0.5f, 2, 25},
      {"too short", 0.3f, 2, 0},
      {"worth nothing", 1.0f, 1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = Body();
    fall->maxFallingTime = c.maxFallingTime;
    Fall(go, c.seconds);
    EXPECT_FALSE(fall->falling) << "the landing ends the fall";
    EXPECT_EQ(fall->startFallingTime, 0);
    ASSERT_EQ(probe->hits.size(), c.damage > 0 ? 1u : 0u);
    if (c.damage > 0) {
      EXPECT_NEAR(probe->hits[0].damage, c.damage, 1);
      EXPECT_EQ(probe->hits[0].delay, FallDamage::kHitDelay);
      EXPECT_FALSE(probe->hits[0].needRagdoll);
    }
    engine::Object::Destroy(go);
    Frames(1);
  }
}

// A fall that starts while the body is dragged does not count; without a rigid body nothing happens.
TEST_F(Falls, DraggedOrWithoutABodyNothingCounts) {
  GameObject* go = Body();
  auto dragged = std::make_shared<EquipmentPassport>();
  dragged->gO = go;
  hub->DragRagDoll->grabbedPassport = dragged;
  Fall(go, 1);
  EXPECT_TRUE(probe->hits.empty());
  hub->DragRagDoll->grabbedPassport = nullptr;
  Fall(go, 1);
  EXPECT_EQ(probe->hits.size(), 1u) << "let go, it counts again";

  GameObject* loose = Body(false);
  Fall(loose, 1);
  EXPECT_TRUE(probe->hits.empty());
  EXPECT_FALSE(fall->isFallingJustNow);
}

}  // namespace
}  // namespace game::test
