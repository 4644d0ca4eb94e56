// The climbing course of the forest stage on the real frame loop: a steered NPC pushed straight ahead
// steps up, vaults, climbs up and hangs then climbs, in that order, and ends on the last ledge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/play/comp_character_controller.h"
#include "game/play/comp_smb_event_currator.h"
#include "tests/support/level_scene_fixture.h"

namespace game::test {
namespace {

using engine::Vector3;

// Drives an NPC along the Level4 course with a constant forward stick and judges the run by the
// curator's state events, the root's final position and the captured warnings. The listener goes
// on before play starts, so no early move is missed, and the motor is looked up only after
// PlayByNPC. The stick is released before the last climb finishes, so no further move is asked
// for.
struct ClimbingCourse : LevelScene {};

TEST_F(ClimbingCourse, SteeredNpcClimbsEveryObstacleInTurn) {
  ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level4));
  engine::GameObject* course = engine::GameObject::Find("ClimbingCourse");
  ASSERT_NE(course, nullptr);
  engine::GameObject* real = SpawnAt(EquipmentType::YellowGirl, -4.5f, -9.5f, 0);
  ASSERT_NE(real, nullptr);
  auto* npc = real->GetComponent<NPCController>();
  auto* climb = real->GetComponent<Tarnwick::Comp_CharacterController>();
  auto* curator = real->GetComponent<Tarnwick::Comp_SMBEventCurrator>();
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(climb, nullptr) << "the NPC template carries the climbing controller";
  ASSERT_NE(curator, nullptr);
  std::vector<std::string> starts;
  // Keeps only the start of each state: "VaultEnter" is listed, "VaultExit" is not. The length
  // test comes first because size() - 5 is unsigned and would wrap for a shorter name.
  curator->m_event.AddListener([&](std::string e) {
    if (e.size() > 5 && e.compare(e.size() - 5, 5, "Enter") == 0) starts.push_back(e);
  });
  PlayFrames(2);
  npc->npcControllerUi->PlayByNPC();
  NPCThirdPersonController* motor = npc->_npcThirdPersonController.Get();
  ASSERT_NE(motor, nullptr);
  // With yaw 0 the forward stick means +z, so x should stay near the spawn's -4.5.
  motor->_cameraTargetYaw = 0;
  PlayFrames(2);

  engine::LogCapture log;
  float highest = real->transform()->position().y;
  // Stops at the fifth start or after 1200 frames, so a stuck NPC shows up as a short list below
  // instead of an endless loop.
  for (int frame = 0; frame < 60 * 20 && starts.size() < 5; ++frame) {
    npc->_input->MoveInput({0, 1});
    PlayFrames(1);
    highest = std::max(highest, real->transform()->position().y);
  }
  // Let the last climb finish.
  npc->_input->MoveInput({});
  for (int frame = 0; frame < 60 * 3 && climb->_climbing; ++frame) PlayFrames(1);

  EXPECT_EQ(starts, (std::vector<std::string>{"StepUpEnter", "VaultEnter", "ClimbUpEnter", "StandToFreeHangEnter",
                                              "ClimbUpEnter"}));
  EXPECT_FALSE(climb->_climbing);
  const Vector3 at = real->transform()->position();
  EXPECT_NEAR(at.y, 2.4f, 0.1f) << "on top of the high ledge";
  EXPECT_GT(at.z, 4.0f);
  EXPECT_NEAR(at.x, -4.5f, 0.3f) << "straight ahead";
  std::string warnings;
  for (const engine::LogEntry& e : log.Entries())
    if (e.level == engine::LogLevel::Warning) warnings += e.message + "\n";
  EXPECT_EQ(warnings.find("climb"), std::string::npos) << "every move ends by its own event:\n" << warnings;
}

}  // namespace
}  // namespace game::test
