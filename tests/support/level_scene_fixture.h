#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/content/content_api.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/routine/worker_pool.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/scene_loader.h"
#include "game/equipment/scene_names.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_enemy.h"
#include "game/play/ray_cast.h"
#include "tests/support/base_scene_fixture.h"

namespace game {
// Readable scene names in parameterised tests' failure messages.
inline void PrintTo(SceneNames scene, std::ostream* os) { *os << ToString(scene); }
}  // namespace game

namespace game::test {

/// The shipped base scene and one level on top of it, the way a build starts.
struct LevelScene : BaseScene {
  RayCast* heights = nullptr;

  /// Loads the shipped base scene and takes its hub, loaders and registry.
  void LoadBase() {
    ASSERT_TRUE(engine::PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Base").IsValid());
    hub = GameManager::Instance.Get();
    loader = SceneLoader::Instance.Get();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(loader, nullptr);
    heights = hub->RayCast.Get();
    ASSERT_NE(heights, nullptr);
    equipment = EquipmentSystem::Instance.Get();
    ASSERT_NE(equipment, nullptr);
    loaderEq = equipment->loaderEquipment.Get();
    ext = equipment->equipmentControllerExt.Get();
    registry = EnvObjectManager::Instance.Get();
    RecordPopupRequests();
  }

  /// Loads the level over the base and lets the hub prepare it as the current scene.
  void LoadLevel(SceneNames scene) {
    LoadBase();
    ASSERT_TRUE(
        engine::SceneManager::LoadScene(std::string(ToString(scene)), engine::LoadSceneMode::Additive).IsValid());
    ASSERT_TRUE(RunUntilLevelPrepared());
    if (scene != SceneNames::Level1) {
      loader->currScene = scene;
      loader->StartCoroutine(hub->LoadLevel());
      Frames(2);
    }
  }

  /// Plays frames until a level change the scene loader runs has loaded and prepared its level.
  bool RunUntilLevelChanged(int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (!loader->LoadRunning()) return true;
      PlayFrames(1);
    }
    return !loader->LoadRunning();
  }

  /// Frames as the runner plays them: worker jobs waited for at each frame boundary.
  void PlayFrames(int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      engine::WorkerPool::Shared().WaitIdle();
    }
  }

  /// Spawns the catalogue record of `type` into the level and places its real object as a session's
  /// "at" does: on the ground at (x, z), turned `yaw` degrees, its agent warped there, and a brain that
  /// came on at creation started again from there. The real object, or none (with a test failure).
  engine::GameObject* SpawnAt(EquipmentType type, float x, float z, float yaw = 0) {
    if (!ext || !loaderEq || !loaderEq->sceneContainer) {
      ADD_FAILURE() << "the level's items are not ready";
      return nullptr;
    }
    auto record = ext->GetEquipmentByType(type);
    if (!record) {
      ADD_FAILURE() << "no catalogue record of " << ToString(type);
      return nullptr;
    }
    const float ground = heights->GetHeight(x, z);
    if (ground == RayCast::kNoGround) {
      ADD_FAILURE() << "no ground at " << x << ", " << z;
      return nullptr;
    }
    engine::GameObject* vo = loaderEq->CreateEquipment(record, true, loaderEq->sceneContainer->transform(), true);
    auto* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
    engine::GameObject* real = eq && eq->equipment ? eq->equipment->gO.Get() : nullptr;
    if (!real) {
      ADD_FAILURE() << ToString(type) << " has no real object";
      return nullptr;
    }
    const engine::Vector3 spot(x, ground, z);
    real->transform()->SetPosition(spot);
    real->transform()->SetEulerAngles(engine::Vector3(0, yaw, 0));
    if (auto* agent = real->GetComponent<engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled()) {
      EXPECT_TRUE(agent->Warp(spot)) << "no walkable ground near " << x << ", " << z;
    }
    if (auto* npc = real->GetComponent<NPCController>())
      if (NPCEnemy* brain = npc->npcEnemy.Get(); brain && brain->isInit) {
        npc->SetEnemyStatus(false);
        npc->SetEnemyStatus(true);
      }
    return real;
  }
};

}  // namespace game::test
