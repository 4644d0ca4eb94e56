// The inventory session played on the real frame loop over the shipped Base and Level1 scenes:
// every tap goes through the event system by screen point, as a finger would.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/content/content_api.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/building/building_placer.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "engine/routine/worker_pool.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/ui/inventory_view.h"
#include "tests/support/base_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

struct InventorySession : game::test::BaseScene {
  std::shared_ptr<ScriptedInput> session;

  void SetUp() override {
    BaseScene::SetUp();
    session = ScriptedInput::LoadFile(std::string(SANDBOX_CONTENT_DIR) + "/Sessions/inventory.json");
    ASSERT_TRUE(session);
    InputSystem::SetSource(session);
    ASSERT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    ASSERT_TRUE(SceneManager::LoadScene("Base").IsValid());
    ASSERT_TRUE(SceneManager::LoadScene("Level1", LoadSceneMode::Additive).IsValid());
    hub = GameManager::Instance.Get();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(RunUntilLevelPrepared());
  }

  /// The session's item commands, done the way the runner does them.
  void RunCommand(const Json& cmd) {
    auto* eq = EquipmentSystem::Instance.Get();
    auto* loaderEquipment = eq->loaderEquipment.Get();
    auto* items = eq->equipmentControllerExt.Get();
    if (cmd.contains("spawn")) {
      auto record = items->GetEquipmentByType(*EquipmentTypeFromName(cmd["spawn"].get<std::string>()));
      loaderEquipment->CreateEquipment(record, true, loaderEquipment->sceneContainer->transform(), true);
    } else if (cmd.contains("toPocket")) {
      auto type = *EquipmentTypeFromName(cmd["toPocket"].get<std::string>());
      for (const auto& item : items->GetEquipmentsFromContainer(eq->scene))
        if (item->equipmentType == type) {
          items->PickUpEquipment(item);
          break;
        }
    }
  }
};

TEST_F(InventorySession, EveryTabSpawnsItsFirstCardUnderTheScreenCentre) {
  LogCapture log;
  // Where the centre ray of the level's camera meets "Default" just before a card is tapped.
  auto centreHit = [] {
    RaycastHit hit;
    Camera* cam = Camera::main();
    if (cam) Physics::Raycast(cam->ScreenPointToRay(Vector3(540, 960, 0)), hit, 200.0f, LayerMask::GetMask({"Default"}));
    return hit.point;
  };
  std::map<int, const Json*> commands;
  for (const Json& c : *session->Extra("commands")) commands[c["frame"].get<int>()] = &c;
  // Each card's tap ends a frame after it begins; the item is placed at the end of that frame.
  const std::map<int, const char*> landings = {{122, "VosselYellow"}, {172, "Sword_Small_03"}, {222, "SM_Wep_Grenade_01"}};
  std::map<std::string, Vector3> landed, aimed;
  std::map<std::string, bool> held;
  const int last = session->lastFrame();
  while (world.time().frameCount < last) {
    const int frame = world.time().frameCount;
    if (auto it = commands.find(frame); it != commands.end()) RunCommand(*it->second);
    if (auto it = landings.find(frame + 1); it != landings.end()) aimed[it->second] = centreHit();
    if (auto it = landings.find(frame); it != landings.end())
      if (GameObject* go = GameObject::Find(it->second)) {
        // An item dropped onto the NPC standing there is taken into its hand: the NPC's place counts.
        Transform* t = go->transform();
        while (t->parent() && t->gameObject()->GetComponent<Rigidbody>() == nullptr && t->parent()->parent()) t = t->parent();
        landed[it->second] = t->position();
        held[it->second] = go->GetComponent<Rigidbody>() == nullptr && std::string(it->second) != "VosselYellow";
      }
    Frames(1);
    WorkerPool::Shared().WaitIdle();
  }

  for (const auto& [frame, name] : landings) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(landed.count(name));
    const Vector3 p = landed[name], aim = aimed[name];
    EXPECT_NEAR(p.x, aim.x, 0.05f);
    EXPECT_NEAR(p.z, aim.z, 0.05f);
    // An NPC's agent puts it straight onto the navigation mesh below, so only items keep the height.
    // Items have bodies, so they start falling from there.
    if (std::string(name) != "VosselYellow" && !held[name]) {
      EXPECT_LE(p.y, aim.y + 0.25f);
      EXPECT_GE(p.y, aim.y);
    }
  }
  // The building card hands the foundation to the placer; no record is made for it.
  Component* controls = hub->buildControls.Get();
  ASSERT_NE(controls, nullptr);
  auto* placer = controls->gameObject()->GetComponent<BuildingPlacer>();
  ASSERT_NE(placer, nullptr);
  EXPECT_EQ(placer->selectedPart(), "Foundation");
  EXPECT_EQ(placer->mode(), BuildMode::Place);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: SPAWN_ITEM title VOSSELYELLOW"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: SPAWN_TOTAL count"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
