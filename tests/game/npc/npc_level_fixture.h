#pragma once

// Shipped NPC kinds spawned the way the inventory does, on a flat navigable floor in a code-built level.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"
#include "game/npc/i_targetable.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_enemy.h"
#include "game/npc/player_animator.h"
#include "tests/support/item_fixture.h"

namespace game::test {

/// Something that can be struck; records every hit when the hit's delay has run out.
struct HitProbe : engine::Behaviour, ITargetable {
  struct Hit {
    int damage;
    engine::Vector3 point;
    float delay;
    bool needRagdoll;
    float landedAt;
  };
  std::vector<Hit> hits;
  std::shared_ptr<EquipmentPassport> passport;
  engine::GameObject* GetGameObject() override { return gameObject(); }
  std::shared_ptr<EquipmentPassport> GetPassport() override { return passport; }
  engine::Routine GetHit(int damage, engine::Vector3 point, float delay, bool needRagdoll) override {
    co_await engine::WaitForSeconds(delay);
    hits.push_back({damage, point, delay, needRagdoll, engine::Time::time()});
  }
};

/// The base scene with the first level prepared, a 60 x 60 m floor (top at y = 0) baked for walking.
struct NpcLevel : Level {
  using Ptr = std::shared_ptr<EquipmentPassport>;

  void SetUp() override {
    Level::SetUp();
    ASSERT_TRUE(engine::PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    engine::Random::InitState(11);
    Floor({0, -0.5f, 0}, {60, 1, 60});
  }

  /// A static box the navigation bakes, and the surface that bakes it.
  engine::NavMeshSurface* Floor(engine::Vector3 centre, engine::Vector3 size) {
    engine::GameObject* ground = engine::GameObject::Create("Floor");
    ground->transform()->SetPosition(centre);
    ground->AddComponent<engine::BoxCollider>()->SetSize(size);
    auto* surface = ground->AddComponent<engine::NavMeshSurface>();
    engine::NavMeshBuildSettings s = surface->buildSettings();
    s.agentRadius = 0.35f;
    s.cellSize = 0.2f;
    surface->SetBuildSettings(s);
    EXPECT_TRUE(surface->BuildNavMesh());
    return surface;
  }

  /// A shipped NPC kind spawned into the level and put down at (x, z) facing `yaw` degrees.
  NPCController* SpawnNpc(EquipmentType type, float x, float z, float yaw = 0) {
    Ptr item = Spawn(type);
    engine::GameObject* go = item ? item->gO.Get() : nullptr;
    NPCController* npc = go ? go->GetComponent<NPCController>() : nullptr;
    EXPECT_NE(npc, nullptr) << ToString(type);
    if (!npc) return nullptr;
    go->transform()->SetPositionAndRotation({x, 0, z}, engine::Quaternion::Euler(0, yaw, 0));
    if (auto* agent = go->GetComponent<engine::NavMeshAgent>()) agent->Warp({x, 0, z});
    return npc;
  }

  /// A stand-in target at (x, z) with no record.
  HitProbe* Probe(float x, float z) {
    engine::GameObject* go = engine::GameObject::Create("Probe");
    go->transform()->SetPosition({x, 0, z});
    return go->AddComponent<HitProbe>();
  }

  /// A catalogue item of `type` spawned free into the level, as a held-item candidate.
  Ptr FreeItem(EquipmentType type) { return Spawn(type); }

  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
};

}  // namespace game::test
