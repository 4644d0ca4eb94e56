// Steering an NPC by hand: the control canvas feeds the input state, the motor walks the body relative
// to the camera's heading, the camera rig follows the NPC's camera target, and ending control hands
// back only the steered NPC.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/on_screen_controls.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/ui/inventory_view.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::OnScreenControls;
using engine::Vector2;
using engine::Vector3;

/// The level with what steering needs: a main camera, the camera rig and the control canvas.
struct DirectControl : NpcLevel {
  engine::CameraRig* rig = nullptr;
  UICanvasControllerInp* controls = nullptr;
  GameObject* camera = nullptr;

  void SetUp() override {
    NpcLevel::SetUp();
    OnScreenControls::ResetAll();
    camera = GameObject::Create("Cameras");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    hub->Cameras = camera;
    rig = GameObject::Create("CameraRig")->AddComponent<engine::CameraRig>();
    hub->cameraRig = rig;
    hub->DragRagDoll = GameObject::Create("Drag")->AddComponent<DragRagDoll>();
    GameObject* canvas = GameObject::Create("ControlCanvas");
    GameObject* content = GameObject::Create("Content", canvas->transform());
    content->SetActive(false);
    controls = canvas->AddComponent<UICanvasControllerInp>();
    controls->content = content;
    hub->uiCanvasControllerInp = controls;
  }

  /// Takes the NPC with the panel's play button, as a player does.
  NPCThirdPersonController* Take(NPCController* npc) {
    npc->npcControllerUi->PlayByNPC();
    return npc->_npcThirdPersonController.Get();
  }

  static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
  float CameraYaw() const { return camera->transform()->eulerAngles().y; }
};

// The stick walks the body along the camera's heading turned by the stick's angle, at MoveSpeed, and
// the body turns to face that way whatever it faced before.
TEST_F(DirectControl, TheStickWalksRelativeToTheCameraHeading) {
  const struct {
    float targetYaw;  // of the camera target, which sets where the rig puts the camera
    Vector2 stick;
    float spawnYaw;
  } cases[] = {
      {0, {0, 1}, 0}, {90, {0, 1}, 180}, {-135, {1, 0}, 0}, {30, {-1, -1}, 90},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "target yaw " << c.targetYaw << ", stick " << c.stick.x << "," << c.stick.y);
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, x, 0, c.spawnYaw);
    x += 12;
    NPCThirdPersonController* motor = Take(npc);
    ASSERT_NE(motor, nullptr);
    motor->_cameraTargetYaw = c.targetYaw;
    Frames(10);
    npc->_input->MoveInput(c.stick);
    Frames(30);
    const float heading = CameraYaw() + std::atan2(c.stick.x, c.stick.y) * engine::MathF::Rad2Deg;
    const Vector3 expected = engine::Quaternion::Euler(0, heading, 0) * Vector3::forward;
    const Vector3 start = npc->transform()->position();
    Seconds(1);
    const Vector3 step = Flat(npc->transform()->position() - start);
    EXPECT_NEAR(step.magnitude(), motor->MoveSpeed, 0.15f);
    EXPECT_GT(Vector3::Dot(step.normalized(), expected), 0.995f) << "walks along the camera's heading";
    EXPECT_NEAR(engine::MathF::DeltaAngle(npc->transform()->eulerAngles().y, heading), 0, 2) << "faces its walk";

    // Letting go stops the body where it stands, keeping its yaw.
    int stops = 0;
    const int token = NPCThirdPersonController::stop.AddListener([&] { ++stops; });
    npc->_input->MoveInput({});
    const float yaw = npc->transform()->eulerAngles().y;
    Frames(2);
    const Vector3 rest = npc->transform()->position();
    Frames(20);
    EXPECT_EQ(stops, 22) << "every frame";
    EXPECT_EQ(motor->_speed, 0);
    EXPECT_LT(Flat(npc->transform()->position() - rest).magnitude(), 0.02f);
    EXPECT_NEAR(engine::MathF::DeltaAngle(npc->transform()->eulerAngles().y, yaw), 0, 0.5f);
    NPCThirdPersonController::stop.RemoveListener(token);
    controls->SetControlNPC(false);
    Frames(1);
  }
}

// An NPC nobody steers is never moved by its motor.
TEST_F(DirectControl, TheMotorLeavesAnUnsteeredNpcAlone) {
  NPCController* npc = SpawnNpc(EquipmentType::YellowGirl, 0, 0);
  npc->agent->SetEnabled(false);
  npc->_input->MoveInput({0, 1});
  const Vector3 start = npc->transform()->position();
  Seconds(0.5f);
  EXPECT_LT((npc->transform()->position() - start).magnitude(), 0.01f);
  EXPECT_EQ(npc->_npcThirdPersonController->_verticalVelocity, 0);
}

// Attacks pass at most once per 0.2 s; a release is an input too, so a long press attacks twice. The
// inputs arrive the way the attack button gives them, through its virtual control.
TEST_F(DirectControl, AttackInputsAreRateLimited) {
  const struct {
    const char* name;
    std::vector<std::pair<bool, int>> inputs;  // button state, then frames to wait
    int attacks;
  } cases[] = {
      {"ten taps inside 0.2 s", {{true, 1}, {false, 1}, {true, 1}, {false, 1}, {true, 1}, {false, 1}, {true, 1},
                                 {false, 1}, {true, 1}, {false, 1}}, 1},
      {"press and release 0.1 s apart", {{true, 6}, {false, 6}}, 1},
      {"press and release 0.3 s apart", {{true, 18}, {false, 6}}, 2},
      {"three presses 0.25 s apart", {{true, 1}, {false, 14}, {true, 1}, {false, 14}, {true, 1}, {false, 14}}, 3},
  };
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  Take(npc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Seconds(1);
    int attacks = 0;
    const int token = npc->_input->attackInput.AddListener([&] { ++attacks; });
    for (const auto& [held, frames] : c.inputs) {
      OnScreenControls::Set("attack", {held ? 1.0f : 0.0f, 0});
      Frames(frames);
    }
    EXPECT_EQ(attacks, c.attacks);
    npc->_input->attackInput.RemoveListener(token);
  }
  EXPECT_EQ(npc->npcStatus, NPCStatus::AttackTarget) << "each attack input strikes";
}

// Ending control hands back the steered NPC only: its body, agent and input state; every other NPC
// keeps what it had, and the camera, the canvas and dragging are freed.
TEST_F(DirectControl, EndingControlRestoresOnlyTheSteeredNpc) {
  NPCController* steered = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCController* other = SpawnNpc(EquipmentType::MutantGuy, 5, 0);
  Take(steered);
  EXPECT_TRUE(controls->content->activeSelf());
  EXPECT_FALSE(hub->DragRagDoll->enabled());
  EXPECT_TRUE(GameManager::isUnderControl);
  NPCBrevantInputs* in = steered->_input.Get();
  in->MoveInput({0.5f, 1});
  in->LookInput({1, 0});
  in->JumpInput(true);
  in->SprintInput(true);
  in->crouch = in->climbUp = true;
  other->_input->MoveInput({1, 0});
  other->agent->SetEnabled(false);

  controls->SetControlNPC(false);
  Frames(1);
  EXPECT_FALSE(steered->GetIsControlled());
  EXPECT_EQ(steered->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_TRUE(steered->agent->enabled());
  EXPECT_EQ(in->move, Vector2());
  EXPECT_EQ(in->look, Vector2());
  EXPECT_FALSE(in->jump || in->sprint || in->attack || in->crouch || in->climbUp);
  EXPECT_EQ(other->_input->move, Vector2(1, 0)) << "not the steered one";
  EXPECT_FALSE(other->agent->enabled()) << "not the steered one";
  EXPECT_FALSE(controls->content->activeSelf());
  EXPECT_EQ(rig->follow(), nullptr);
  EXPECT_EQ(rig->cameraDistance, UICanvasControllerInp::kFreeCameraDistance);
  EXPECT_TRUE(hub->DragRagDoll->enabled());
  EXPECT_FALSE(GameManager::isUnderControl);
  EXPECT_FALSE(hub->controlledNPC);
}

// Opening the inventory hides the controls only while the camera follows someone, and ending control
// with it open leaves them hidden.
TEST_F(DirectControl, TheInventoryHidesTheControlsOnlyWhileSteering) {
  controls->content->SetActive(true);
  InventoryView::onInventoryShow.Invoke(true);
  EXPECT_TRUE(controls->content->activeSelf()) << "no one followed: untouched";
  controls->content->SetActive(false);

  Take(SpawnNpc(EquipmentType::BikerQuibbet, 0, 0));
  InventoryView::onInventoryShow.Invoke(true);
  EXPECT_FALSE(controls->content->activeSelf());
  InventoryView::onInventoryShow.Invoke(false);
  EXPECT_TRUE(controls->content->activeSelf());
  InventoryView::onInventoryShow.Invoke(true);
  controls->SetControlNPC(false);
  EXPECT_FALSE(controls->content->activeSelf());
  InventoryView::onInventoryShow.Invoke(false);
  EXPECT_FALSE(controls->content->activeSelf()) << "the camera is free again";
}

// A jump waits out JumpTimeout on the ground and only the open sandbox lets the body jump; in the air
// the jump request is dropped and FallTimeout runs down before the fall counts.
TEST_F(DirectControl, JumpAndFallTimeouts) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCThirdPersonController* motor = Take(npc);
  NPCBrevantInputs* in = npc->_input.Get();
  EXPECT_EQ(motor->_jumpTimeoutDelta, motor->JumpTimeout);
  EXPECT_EQ(motor->_fallTimeoutDelta, motor->FallTimeout);
  Frames(5);
  ASSERT_TRUE(motor->Grounded);

  // Elsewhere than the sandbox the button does nothing.
  SceneLoader::Instance->currScene = SceneNames::Level2;
  in->JumpInput(true);
  Seconds(1);
  EXPECT_TRUE(in->jump);
  EXPECT_NEAR(npc->transform()->position().y, 0, 0.05f);
  SceneLoader::Instance->currScene = SceneNames::Level1;

  // Back in the sandbox the timer starts from where it stood, then the jump goes.
  in->JumpInput(false);
  motor->_jumpTimeoutDelta = motor->JumpTimeout;
  Seconds(0.25f);
  in->JumpInput(true);
  Frames(1);
  EXPECT_NEAR(npc->transform()->position().y, 0, 0.05f) << "still inside JumpTimeout";
  Seconds(0.5f);
  EXPECT_GT(npc->transform()->position().y, 0.5f) << "jumped once the timeout ran out";
  EXPECT_FALSE(motor->Grounded);
  EXPECT_FALSE(in->jump) << "cleared in the air";
  EXPECT_EQ(motor->_jumpTimeoutDelta, motor->JumpTimeout);
  EXPECT_LT(motor->_fallTimeoutDelta, 0) << "the fall counts after 0.15 s in the air";
  Seconds(1.5f);
  EXPECT_TRUE(motor->Grounded) << "landed";
  EXPECT_NEAR(npc->transform()->position().y, 0, 0.1f);
  EXPECT_EQ(motor->_fallTimeoutDelta, motor->FallTimeout);
}

// The rig follows the steered NPC's camera target; look input turns the target (a tiny one does not),
// the pitch stays within its clamps; at the end the rig lets go and the camera stays where it was.
TEST_F(DirectControl, TheCameraRigFollowsTheSteeredNpcAndLetsGo) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCThirdPersonController* motor = Take(npc);
  ASSERT_TRUE(motor->cameraTarget) << "the template names its camera target";
  engine::Transform* target = motor->cameraTarget->transform();
  EXPECT_EQ(rig->follow(), target);
  EXPECT_EQ(rig->cameraDistance, NPCControllerUI::kSteerCameraDistance);
  Seconds(2);
  EXPECT_LT(Vector3::Distance(camera->transform()->position(), rig->DesiredPosition()), 0.05f);
  EXPECT_EQ(camera->transform()->position(), rig->transform()->position()) << "the rig carries the camera";

  NPCBrevantInputs* in = npc->_input.Get();
  const float yaw = motor->_cameraTargetYaw;
  in->LookInput({0.05f, 0.05f});
  Frames(10);
  EXPECT_EQ(motor->_cameraTargetYaw, yaw) << "below the threshold";
  in->LookInput({0.5f, 0});
  Frames(10);
  EXPECT_NEAR(motor->_cameraTargetYaw - yaw, 10 * 0.5f / 60 / 0.01f, 0.1f);
  EXPECT_NEAR(target->eulerAngles().y, motor->_cameraTargetYaw, 0.1f);
  for (const Vector2 look : {Vector2(0, 1), Vector2(0, -1)}) {
    in->LookInput(look);
    Seconds(2);
    EXPECT_EQ(motor->_cameraTargetPitch, look.y > 0 ? motor->TopClamp : motor->BottomClamp);
  }
  in->LookInput({});

  controls->SetControlNPC(false);
  Frames(1);
  const Vector3 left = camera->transform()->position();
  npc->transform()->SetPosition({6, 0, 6});
  Frames(10);
  EXPECT_EQ(camera->transform()->position(), left) << "the camera is no longer carried";
}

// ClearAll ends control first, then removes every item whose object still stands; one already gone is
// skipped.
TEST_F(DirectControl, ClearAllEndsControlThenRemovesEveryItem) {
  NPCController* steered = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
  NPCController* gone = SpawnNpc(EquipmentType::YellowGirl, 4, 0);
  engine::Ref<GameObject> body = steered->gameObject();
  Take(steered);
  int ends = 0;
  UICanvasControllerInp::DisableNPCControl.AddListener([&](bool) { ++ends; });
  engine::Object::DestroyImmediate(gone->gameObject());
  controls->ClearAll();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(GameManager::isUnderControl);
  Frames(1);
  EXPECT_FALSE(body) << "removed";
  for (const auto& [type, list] : *registry->EnvObjects)
    for (const auto& pass : list) EXPECT_FALSE(pass->gO) << ToString(type) << " left standing";
}

}  // namespace
}  // namespace game::test
