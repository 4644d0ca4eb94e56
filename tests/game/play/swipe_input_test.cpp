// The swipe camera on the shipped Base and Level1 scenes, driven by scripted touches on the frame
// loop: the pan's dead zone and bounds, the pinch's height and distance limits, and what stops it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/npc/drag_rag_doll.h"
#include "game/play/swipe_input.h"
#include "game/play/vexor_projectile_script.h"
#include "game/services/popup_manager.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

struct SwipeCamera : game::test::LevelScene {
  SwipeInput* swipe = nullptr;
  Transform* rig = nullptr;
  CameraRig* follow = nullptr;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    InputSystem::SetSource(script);
    swipe = hub->swipeInput.Get();
    ASSERT_NE(swipe, nullptr);
    rig = swipe->rig();
    follow = swipe->FollowCamera->GetComponent<CameraRig>();
    ASSERT_NE(follow, nullptr);
    hub->UiView->HideView(EquipViewTypes::Inventory);  // the start-up's inventory covers the screen
    PlayFrames(40);  // past the pause of the view changes
    ASSERT_TRUE(swipe->isInit);
  }
  void TearDown() override {
    InputSystem::SetSource(nullptr);
    LevelScene::TearDown();
  }

  int Next() const { return Time::frameCount() + 1; }
  /// Puts the rig somewhere with no easing left toward where it was.
  void Place(Vector3 at) {
    rig->SetPosition(at);
    swipe->targetPosition = at;
  }
  void Touch(int frame, InputEventType type, int finger, Vector2 at) {
    InputEvent e;
    e.type = type;
    e.fingerId = finger;
    e.position = at;
    script->Add(frame, e);
  }
  /// One finger down at `from`, moved to `to` on the next frame, lifted a second later; plays it,
  /// running `afterDown` between the two frames.
  void Swipe(Vector2 from, Vector2 to, const std::function<void()>& afterDown = {}) {
    const int f = Next();
    Touch(f, InputEventType::TouchBegin, 0, from);
    Touch(f + 1, InputEventType::TouchMove, 0, to);
    Touch(f + 62, InputEventType::TouchEnd, 0, to);
    PlayFrames(1);
    if (afterDown) afterDown();
    PlayFrames(63);
  }
  /// Two fingers down, each moved once by its own offset, then lifted; plays it.
  void Pinch(Vector2 a, Vector2 b, Vector2 moveA, Vector2 moveB) {
    const int f = Next();
    Touch(f, InputEventType::TouchBegin, 0, a);
    Touch(f, InputEventType::TouchBegin, 1, b);
    Touch(f + 1, InputEventType::TouchMove, 0, a + moveA);
    Touch(f + 1, InputEventType::TouchMove, 1, b + moveB);
    Touch(f + 3, InputEventType::TouchEnd, 0, a + moveA);
    Touch(f + 3, InputEventType::TouchEnd, 1, b + moveB);
    PlayFrames(5);
  }
};

TEST_F(SwipeCamera, StartPutsTheRigOnTheLevelCameraWithTheHandSelected) {
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_LT((rig->position() - cam->transform()->position()).magnitude(), 1e-4f);
  ASSERT_TRUE(swipe->currentEquipment);
  EXPECT_EQ(swipe->currentEquipment->equipmentType, EquipmentType::Hand);
  EXPECT_TRUE(Input::multiTouchEnabled());
  EXPECT_TRUE(swipe->firePoint);
  EXPECT_EQ(swipe->firePoint->parent(), rig) << "the fire point travels with the rig";
}

TEST_F(SwipeCamera, OneFingerPansAgainstTheSwipeBeyondTheDeadZoneOnlyWhileTheDragIsIdle) {
  enum Drag { Idle, Busy, LetGoBeforeTheMove };
  struct Case {
    const char* name;
    Vector2 move;
    Drag drag;
    bool pans;
  };
  const Case cases[] = {
      {"inside the dead zone", {1.0f, 0.9f}, Idle, false},
      {"to the right", {100, 0}, Idle, true},
      {"while something is dragged", {100, 0}, Busy, false},
      {"after the finger's drag has ended", {100, 0}, LetGoBeforeTheMove, false},
  };
  DragRagDoll* drag = hub->DragRagDoll.Get();
  ASSERT_NE(drag, nullptr);
  using State = DragRagDoll::DraggingState;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The drag controller's state set by hand, held still so the finger cannot change it.
    drag->TrySetEnabled(c.drag == Idle);
    drag->currentDraggingState = c.drag == Idle ? State::None : State::DraggingObject;
    const Vector3 before = rig->position();
    Swipe({540, 700}, Vector2(540, 700) + c.move, [&] {
      if (c.drag == LetGoBeforeTheMove) drag->currentDraggingState = State::None;
    });
    const Vector3 moved = rig->position() - before;
    if (!c.pans) {
      EXPECT_LT(moved.magnitude(), 1e-4f);
      continue;
    }
    // 100 px to the right sends the destination 2 units to the rig's left; a second of easing
    // covers most of it, and the height stays.
    EXPECT_LT(moved.x, -1.0f);
    EXPECT_GT(moved.x, -2.0f);
    EXPECT_NEAR(moved.z, 0, 1e-3f);
    EXPECT_NEAR(moved.y, 0, 1e-4f);
    EXPECT_NEAR(swipe->targetPosition.x, before.x - 2, 1e-3f);
    EXPECT_LT((Camera::main()->transform()->position() - rig->position()).magnitude(), 1e-4f)
        << "the main camera stays on the free rig";
  }
  drag->currentDraggingState = DragRagDoll::DraggingState::None;
  drag->TrySetEnabled(true);
}

TEST_F(SwipeCamera, HeightAndFollowDistanceAreHeldToTheirLimits) {
  struct Case {
    float start, value, speed;
    float height, distance;
  };
  const Case cases[] = {
      {10, 1, 1, 11, 12},
      {10, -50, 1, 8, 11},
      {10, 50, 1, 16, 19},
      {9, -0.5f, 1, 8.5f, 11},
      {15, 100, 0.06f, 16, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.value << " x " << c.speed);
    Vector3 p = rig->position();
    p.y = c.start;
    rig->SetPosition(p);
    const Vector3 focus = p + rig->forward() * follow->cameraDistance;
    swipe->ChangeHeight(c.value, c.speed);
    EXPECT_FLOAT_EQ(rig->position().y, c.height);
    EXPECT_GT(Vector3::Dot(rig->forward(), (focus - rig->position()).normalized()), 0.9999f)
        << "the camera still looks at the point it looked at";
    EXPECT_FLOAT_EQ(follow->cameraDistance, c.distance);
    EXPECT_FLOAT_EQ(rig->position().x, p.x);
    EXPECT_FLOAT_EQ(rig->position().z, p.z);
  }
}

TEST_F(SwipeCamera, SpreadingLowersPinchingRaisesAndNeitherActsWhileAnNpcIsSteered) {
  Vector3 p = rig->position();
  p.y = 12;
  rig->SetPosition(p);
  // Spread from 200 px apart to 300: the camera goes down by 100 x 0.06.
  Pinch({440, 900}, {640, 900}, {-50, 0}, {50, 0});
  EXPECT_NEAR(rig->position().y, 8, 1e-4f);  // 12 - 6, held at the lowest
  Pinch({400, 900}, {700, 900}, {50, 0}, {-50, 0});
  EXPECT_NEAR(rig->position().y, 14, 1e-4f);
  EXPECT_NEAR(Camera::main()->transform()->position().y, 14, 1e-4f);

  GameManager::isUnderControl = true;
  Pinch({400, 900}, {700, 900}, {50, 0}, {-50, 0});
  EXPECT_NEAR(rig->position().y, 14, 1e-4f);
  GameManager::isUnderControl = false;
}

TEST_F(SwipeCamera, OutsideTheBoundsTheTargetIsPushedBackInsideByFourSeventhsOfTheHeight) {
  Scene level3 = world.CreateScene("Level3");
  SceneManager::sceneLoaded().Invoke(level3, LoadSceneMode::Additive);
  struct Case {
    Vector3 at;
    float targetX, targetZ;
  };
  // Height 14: a margin of 8 inside (-30, -30) .. (30, 20).
  const Case cases[] = {
      {{35, 14, 0}, 22, 0},
      {{-35, 14, 0}, -22, 0},
      {{0, 14, 25}, 0, 12},
      {{0, 14, -31}, 0, -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.z);
    Place(c.at);
    // A small swipe starts the easing; the bounds then decide the target.
    Swipe({540, 700}, {543, 700});
    // The small swipe itself shifts the target by 0.06 along x.
    EXPECT_NEAR(swipe->targetPosition.x, c.targetX, 0.1f);
    EXPECT_NEAR(swipe->targetPosition.z, c.targetZ, 0.1f);
    EXPECT_LT((rig->position() - Vector3(c.targetX, 14, c.targetZ)).magnitude(),
              (c.at - Vector3(c.targetX, 14, c.targetZ)).magnitude());
  }
  // Any other level has bounds far away.
  Scene level1 = world.CreateScene("Level1");
  SceneManager::sceneLoaded().Invoke(level1, LoadSceneMode::Additive);
  Place({35, 14, 0});
  Swipe({540, 700}, {640, 700});
  EXPECT_NEAR(swipe->targetPosition.x, 33, 1e-3f);
}

TEST_F(SwipeCamera, ControlChangesPopupsAndViewsPauseSwipingForHalfASecond) {
  struct Case {
    const char* name;
    void (*raise)();
  };
  const Case cases[] = {
      {"an NPC taken over", [] { NPCController::isUnderControl.Invoke(true); }},
      {"a popup opened and closed", [] {
         PopupManager::PopupOpen.Invoke(true);
         PopupManager::PopupOpen.Invoke(false);
       }},
      {"a view opened", [] { UIView::onSimpleViewOpened.Invoke(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.raise();
    EXPECT_FALSE(swipe->isInit);
    const Vector3 before = rig->position();
    Swipe({540, 700}, {640, 700});  // within the pause: the Moved frame is ignored
    EXPECT_LT((rig->position() - before).magnitude(), 1e-4f);
    EXPECT_TRUE(swipe->isInit);
    EXPECT_EQ(swipe->startTime, 0);
    EXPECT_LT((swipe->targetPosition - rig->position()).magnitude(), 1e-4f);
    Swipe({540, 700}, {640, 700});
    EXPECT_GT((rig->position() - before).magnitude(), 1.0f) << "swiping again after the pause";
  }
}

TEST_F(SwipeCamera, NoSwipeWhileAPopupStaysOpen) {
  PopupManager* popups = hub->popupManager.Get();
  ASSERT_NE(popups, nullptr);
  auto ask = [&](PopupType kind) {
    auto info = popups->Build(kind);
    info->AddTitle("a popup").AddButton("OK", nullptr, true);
    popups->Add(info);
  };
  ask(PopupType::Simple);
  PlayFrames(40);
  const Vector3 before = rig->position();
  Swipe({540, 700}, {640, 700});
  EXPECT_LT((rig->position() - before).magnitude(), 1e-4f);
  popups->Close(PopupType::Simple);
  PlayFrames(40);
  Swipe({540, 700}, {640, 700});
  const Vector3 after = rig->position();
  EXPECT_GT((after - before).magnitude(), 1.0f);
  // A congratulation lets the queue go on as it opens (its closed notice comes before its open one):
  // the gestures come back after the pause all the same.
  ask(PopupType::Congratulation);
  PlayFrames(40);
  Swipe({540, 700}, {640, 700});
  EXPECT_GT((rig->position() - after).magnitude(), 1.0f);
}

TEST_F(SwipeCamera, ACameraShotLeavesTheFirePointTowardWhatThePointerIsOver) {
  struct Case {
    const char* name;
    EquipmentType type;
    float speed;
    Vector2 pointer;
    bool made, aimed, launched;
  };
  // The screen centre looks at the ground; the top edge at the sky.
  const Case cases[] = {
      {"the hand", EquipmentType::Hand, 45, {540, 960}, false, false, false},
      {"a weapon over the ground", EquipmentType::SM_Wep_Revolver_01, 45, {540, 960}, true, true, true},
      {"no speed", EquipmentType::SM_Wep_Revolver_01, 0, {540, 960}, true, true, false},
      {"over the sky", EquipmentType::SM_Wep_Revolver_01, 45, {540, 1919}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = ext->GetEquipmentByType(c.type)->Clone();
    record->eqSer.itemSpeed = c.speed;
    BottomInventoryItemUI::SetCurrentBottomEquipment.Invoke(record);
    InputEvent move;
    move.type = InputEventType::MouseMove;
    move.position = c.pointer;
    script->Add(Next(), move);
    PlayFrames(1);
    swipe->FireCameraPressed();
    VexorProjectileScript* shot = nullptr;
    for (Scene scene : world.loadedScenes())
      for (GameObject* root : scene.GetRootGameObjects())
        if (auto* p = root->GetComponent<VexorProjectileScript>(); p) shot = p;
    ASSERT_EQ(shot != nullptr, c.made);
    if (!shot) continue;
    const Vector3 from = swipe->firePoint->position();
    EXPECT_LT((shot->transform()->position() - from).magnitude(), 1e-3f);
    EXPECT_EQ(shot->currentWeapon == record, c.aimed);
    RaycastHit hit;
    const bool hits = Physics::Raycast(Camera::main()->ScreenPointToRay(Vector3(c.pointer.x, c.pointer.y, 0)), hit, 100, ~0);
    ASSERT_EQ(hits, c.aimed);
    if (c.aimed) {
      EXPECT_GT(Vector3::Dot(shot->transform()->forward(), (hit.point - from).normalized()), 0.999f);
    }
    Frames(1, 0.02f);  // one physics step
    Rigidbody* body = shot->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->velocity().magnitude() > 1.0f, c.launched);
    Object::DestroyImmediate(shot->gameObject());
  }
}

}  // namespace
