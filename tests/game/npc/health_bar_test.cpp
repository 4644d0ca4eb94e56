// The health bar and the command panel on shipped NPC kinds: showing, draining, turning to the camera,
// and the panel's buttons as the template binds them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

struct NpcBar : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(engine::Camera::kMainCameraTag);
    cam->transform()->SetPosition({3, 6, -12});
    cam->AddComponent<engine::Camera>();
    npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
    bar = npc->_healthBar.Get();
    ASSERT_NE(bar, nullptr);
    npc->pass->eqSer.maxHealth = npc->pass->eqSer.healthAmount = 100;
    bar->Init();
  }
  bool Shown() const { return bar->showHealth && bar->UI_health->activeSelf(); }

  NPCController* npc = nullptr;
  HealthBar* bar = nullptr;
};

// A hit from 100 to 70: shown at once, draining from 0.5 s on, one point on every third frame, 30 steps.
TEST_F(NpcBar, TheBarDrainsFrameByFrame) {
  EXPECT_FALSE(Shown()) << "hidden at full health";
  EXPECT_EQ(bar->mainCamera.Get(), engine::Camera::main());
  npc->StartCoroutine(npc->GetHit(30, Vector3::zero, 0.1f, false));
  while (npc->pass->eqSer.healthAmount == 100) Frames(1);
  EXPECT_TRUE(Shown());
  const float hitAt = engine::Time::time();
  std::vector<int> steps;
  float shown = bar->startHealth;
  float drainFrom = -1;
  for (int f = 0; f < 200; ++f) {
    Frames(1);
    if (bar->startHealth < shown) {
      if (drainFrom < 0) drainFrom = engine::Time::time();
      steps.push_back(engine::Time::frameCount());
      shown = bar->startHealth;
    }
  }
  EXPECT_NEAR(drainFrom - hitAt, HealthBar::kDrainDelay, 3.5f / 60);
  ASSERT_EQ(steps.size(), 30u);
  for (int frame : steps) EXPECT_EQ(frame % 3, 0);
  EXPECT_EQ(steps.back() - steps.front(), 87) << "30 steps over 90 frames";
  EXPECT_EQ(bar->startHealth, 70);
  EXPECT_FALSE(bar->changeHealth);
  EXPECT_NEAR(bar->slider->value(), 0.7f, 1e-5f);
}

// Shown only while 0 < health < maximum; a maximum of 0 never shows.
TEST_F(NpcBar, UpdateParamsBoundaries) {
  const struct {
    int health, max;
    bool shown;
  } cases[] = {{100, 100, false}, {99, 100, true}, {1, 100, true}, {0, 100, false}, {-5, 100, false}, {0, 0, false},
               {5, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.health << " of " << c.max);
    npc->pass->eqSer.healthAmount = c.health;
    npc->pass->eqSer.maxHealth = c.max;
    bar->UpdateParams();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(bar->UI_health->activeSelf(), c.shown);
  }
  Seconds(2);  // the drains of the shown cases run against a maximum of 0 without trouble
}

// Healing jumps the bar to the new value and ends a drain.
TEST_F(NpcBar, HealingJumpsAndEndsTheDrain) {
  npc->pass->eqSer.healthAmount = 40;
  bar->UpdateParams();
  Seconds(1);
  ASSERT_TRUE(bar->changeHealth);
  npc->pass->eqSer.healthAmount = 90;
  bar->HealingPerson();
  EXPECT_FALSE(bar->changeHealth);
  EXPECT_EQ(bar->startHealth, 90);
  EXPECT_NEAR(bar->slider->value(), 0.9f, 1e-5f);
}

// The shown bar and the panel turn to the camera on frames whose count leaves 1 after division by 15,
// and stay put on the others.
TEST_F(NpcBar, BarAndPanelFaceTheCameraOnFrameFifteenPlusOne) {
  npc->pass->eqSer.healthAmount = 50;
  bar->UpdateParams();
  engine::Transform* panel = npc->npcControllerUi->transform();
  const Vector3 eye = engine::Camera::main()->transform()->position();
  int turns = 0;
  for (int f = 0; f < 45; ++f) {
    for (engine::Transform* t : {bar->transform(), panel}) t->SetRotation(Quaternion::identity);
    Frames(1);
    const bool turnFrame = engine::Time::frameCount() % 15 == 1;
    for (engine::Transform* t : {bar->transform(), panel}) {
      const Vector3 toward = (t->position() - eye).normalized();
      if (turnFrame) {
        EXPECT_GT(Vector3::Dot(t->forward(), toward), 0.9999f) << "frame " << engine::Time::frameCount();
        EXPECT_GT(t->up().y, 0.5f) << "upright";
      } else {
        EXPECT_EQ(t->rotation(), Quaternion::identity) << "frame " << engine::Time::frameCount();
      }
    }
    turns += turnFrame;
  }
  EXPECT_EQ(turns, 3);
}

// The panel's buttons, pressed as the template binds them; each hides the panel.
TEST_F(NpcBar, PanelButtons) {
  NPCControllerUI* panel = npc->npcControllerUi.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->content->activeSelf()) << "hidden from Init";
  auto press = [&](const char* name) {
    npc->ShowUIControls(true);
    ASSERT_TRUE(panel->content->activeSelf());
    GameObject* button = panel->content->transform()->Find(name)->gameObject();
    button->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(panel->content->activeSelf()) << name << " hides the panel";
  };
  press("MoveForward");
  EXPECT_EQ(npc->npcStatus, NPCStatus::MoveForward);
  press("Stop");
  EXPECT_EQ(npc->npcStatus, NPCStatus::Stop);
  press("Attack");
  EXPECT_TRUE(npc->npcEnemy->isInit) << "the brain toggled on";
  press("Attack");
  EXPECT_FALSE(npc->npcEnemy->isInit);

  hub->uiCanvasControllerInp = GameObject::Create("Controls")->AddComponent<UICanvasControllerInp>();
  engine::LogCapture log;
  for (int i = 0; i < 2; ++i) press("PlayByNPC");
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "analytics: GET_NPC_Control title BikerQuibbet"), 2) << "every time";
  EXPECT_TRUE(npc->IsUnderControlNPC);
  EXPECT_EQ(hub->uiCanvasControllerInp->brevantInputs.Get(), npc->_input.Get());
  EXPECT_EQ(hub->controlledNPC.Get(), npc);

  // Deleting the steered NPC ends the control first, then removes the item.
  engine::Ref<GameObject> body = npc->gameObject();
  int ends = 0;
  UICanvasControllerInp::DisableNPCControl.AddListener([&](bool) { ++ends; });
  press("DeleteItem");
  EXPECT_EQ(ends, 1) << "control ended through the canvas";
  Frames(1);
  EXPECT_FALSE(body);
}

// On an owner with no NPC controller the buttons that need one do nothing; deleting still removes it.
TEST_F(NpcBar, APanelOverAnOwnerWithoutController) {
  Ptr item = Spawn(ProbeRecord(EquipmentType::BikerQuibbet));
  GameObject* owner = item->gO.Get();
  ASSERT_NE(owner, nullptr);
  auto* panel = GameObject::Create("Panel", owner->transform())->AddComponent<NPCControllerUI>();
  panel->Init(owner->GetComponent<InitProbe>());
  EXPECT_FALSE(panel->npcController);
  engine::LogCapture log;
  panel->MoveForward();
  panel->Stop();
  panel->PlayByNPC();
  EXPECT_FALSE(log.Contains("pressed"));
  EXPECT_FALSE(log.Contains("GET_NPC_Control"));
  engine::Ref<GameObject> body = owner;
  panel->DeleteItem();
  Frames(1);
  EXPECT_FALSE(body);
}

}  // namespace
}  // namespace game::test
