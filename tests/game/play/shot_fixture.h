#pragma once

// A bare world with the game's types, layers and a lone game manager whose projectile list is the
// shipped one, for firing and sweeping shots without a level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/content.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/services/not_built.h"

namespace game::test {

struct Shots : ::testing::Test {
  engine::World world;
  GameManager* hub = nullptr;

  void SetUp() override {
    game::ResetGameState();
    game::RegisterGameTypes();
    engine::Content::SetRoot(SANDBOX_CONTENT_DIR);
    ASSERT_TRUE(engine::PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    hub = go->AddComponent<GameManager>();
    hub->collisionDismembermentPhysics = go->AddComponent<RecordingRouter>();
    RecordingRouter::calls = 0;
    for (const char* name : {"BulletSmallFireOBJ", "ArrowOBJ", "MagicRedOBJ"})
      hub->projectiles.emplace_back(std::string("Templates/Projectiles/") + name);
    ClearNotBuiltCalls();
  }
  void TearDown() override {
    game::ResetGameState();
    engine::PhysicsSettings::ResetToDefaults();
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(world.time().fixedDeltaTime);
  }

  /// A static box on a named layer.
  engine::GameObject* Wall(const char* layer, engine::Vector3 centre, engine::Vector3 size, const char* name = "Wall") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(engine::LayerMask::NameToLayer(layer));
    go->transform()->SetPosition(centre);
    go->AddComponent<engine::BoxCollider>(engine::Vector3::zero, size);
    return go;
  }

  /// The hit router, counting what reaches it (its own routing has tests of its own).
  struct RecordingRouter : CollisionDismembermentPhysics {
    static inline int calls = 0;
    void DismemberCollider(engine::Collider*) override { ++calls; }
  };
  static int RouterCalls() { return RecordingRouter::calls; }

  /// A weapon record naming a projectile, with its speed and shots per burst.
  static std::shared_ptr<EquipmentPassport> Record(const char* effect, float itemSpeed, int shots) {
    auto record = std::make_shared<EquipmentPassport>();
    record->eqSer.EffectName = effect;
    record->eqSer.itemSpeed = itemSpeed;
    record->eqSer.healthAmount = shots;
    return record;
  }
};

}  // namespace game::test
