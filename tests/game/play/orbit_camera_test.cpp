// The orbit camera (zoom limits, pull-in before walls but never before its own colliders, still while
// the cursor is free) and the desktop key pairs' move axes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/cursor.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics.h"
#include "engine/process/process_state.h"
#include "engine/render/camera.h"
#include "game/boot/game_state.h"
#include "game/play/comp_camera_controller.h"
#include "game/play/comp_player_inputs.h"

namespace game::Tarnwick {
namespace {

using engine::Vector3;

// Drives the orbit camera and the paired movement keys with scripted input and checks the
// resulting distances, positions and axes. Scroll events are queued for a coming frame, the
// world's input hook delivers them, and the controller then updates its target distance and
// position. The camera tests therefore queue input or change the scene first and run frames
// afterwards. The key test has no such hook and steps the input system itself, one numbered frame
// at a time.
struct OrbitCamera : ::testing::Test {
  engine::World world;
  std::shared_ptr<engine::ScriptedInput> script = std::make_shared<engine::ScriptedInput>();
  Comp_CameraController* orbit = nullptr;
  engine::Camera* cam = nullptr;
  engine::GameObject* character = nullptr;

  void SetUp() override {
    game::ResetGameState();
    engine::InputSystem::SetSource(script);
    // Input frames take their number from the world's clock, so an event queued for a frame number
    // arrives in the world frame of that number.
    world.AddHook(engine::FramePhase::InputPoll, [this] {
      engine::InputSystem::BeginFrame(world.time().frameCount, world.time().unscaledDeltaTime);
    });
    character = engine::GameObject::Create("Character");
    character->transform()->SetPosition({0, 1, 0});
    // The character's own body sits between the focus and the camera; it never blocks.
    engine::GameObject* body = engine::GameObject::Create("Body", character->transform());
    // Two behind the focus and 0.5 thick, the box fills z -2.25 to -1.75, across the line to a
    // camera 5 behind.
    body->transform()->SetLocalPosition({0, 0, -2});
    body->AddComponent<engine::BoxCollider>(Vector3::zero, Vector3(3, 3, 0.5f));
    cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    orbit = character->AddComponent<Comp_CameraController>();
    // These fields are set before the first frame runs. The vertical angle of 0 keeps the view
    // level, so the expected camera height is simply the focus height of 1.
    orbit->_camera = cam;
    orbit->_followTransform = character->transform();
    orbit->_defaultVerticalAngle = 0;
    orbit->_minDistance = 1;
    orbit->_maxDistance = 8;
  }
  void TearDown() override { engine::ResetProcessState(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0f / 60);
  }
  // Queues the scroll for the next frame, so it takes effect only once Frames is called.
  void Scroll(float amount) {
    engine::InputEvent e;
    e.type = engine::InputEventType::Scroll;
    e.delta = {0, amount};
    script->Add(world.time().frameCount + 1, e);
  }
};

TEST_F(OrbitCamera, ZoomStaysWithinItsLimits) {
  Frames(1);
  // Both amounts are far larger than the range from 1 to 8, so each must end exactly on a limit:
  // scrolling up on the near one, scrolling down on the far one.
  for (const auto& c : {std::pair{100.0f, 1.0f}, std::pair{-100.0f, 8.0f}}) {
    Scroll(c.first);
    Frames(1);
    EXPECT_FLOAT_EQ(orbit->_targetDistance, c.second) << c.first;
  }
}

// Behind the focus along the follow point's forward; a wall in between pulls the camera in to the
// cast's hit, the character's own collider never does.
TEST_F(OrbitCamera, WallsPullTheCameraInOwnCollidersDoNot) {
  // With nothing blocking, the target lies at the starting distance of 5, even though the body box
  // is in between.
  Frames(2);
  EXPECT_NEAR(orbit->_targetPosition.z, -5, 1e-3f);
  EXPECT_NEAR(orbit->_targetPosition.y, 1, 1e-3f);
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 1, -3.5f});
  wall->AddComponent<engine::BoxCollider>(Vector3::zero, Vector3(4, 4, 0.2f));
  // Hands the new wall's pose to physics, so the cast in the very next frame can meet it.
  engine::Physics::SyncTransforms();
  Frames(1);
  // The wall's near face is at -3.5 + 0.1 = -3.4, and a sphere of radius 0.2 touching it has its
  // centre at -3.2.
  EXPECT_NEAR(orbit->_targetPosition.z, -3.2f, 0.02f) << "the sphere of 0.2 stops short of the wall";
  // The target jumps within one frame but the camera itself gets two seconds to catch up, hence
  // the wider tolerance.
  Frames(120);
  EXPECT_NEAR(cam->transform()->position().z, -3.2f, 0.05f) << "the camera follows its target";
}

TEST_F(OrbitCamera, StillWhileTheCursorIsFree) {
  Frames(1);
  engine::Cursor::SetLockState(engine::CursorLockMode::None);
  // A place the orbit would never choose, so any update would visibly move the camera away from
  // it.
  cam->transform()->SetPosition({7, 7, 7});
  Scroll(5);
  Frames(10);
  EXPECT_EQ(cam->transform()->position(), Vector3(7, 7, 7));
  // The scroll arrived during these frames, yet the distance is still the starting 5.
  EXPECT_FLOAT_EQ(orbit->_targetDistance, 5);
}

struct KeyPairs : ::testing::Test {
  engine::World world;
  std::shared_ptr<engine::ScriptedInput> script = std::make_shared<engine::ScriptedInput>();
  void SetUp() override {
    engine::ResetProcessState();
    engine::InputSystem::SetSource(script);
  }
  void TearDown() override { engine::ResetProcessState(); }
};

// Either key of a pair counts; opposite keys together cancel.
TEST_F(KeyPairs, MoveAxesFromEitherKeyOfAPair) {
  using K = engine::KeyCode;
  Comp_PlayerInputs* keys = engine::GameObject::Create("Keys")->AddComponent<Comp_PlayerInputs>();
  keys->Forward = {K::W, K::UpArrow};
  keys->Backward = {K::S, K::DownArrow};
  keys->Right = {K::D, K::RightArrow};
  keys->Left = {K::A, K::LeftArrow};
  // Keys held together, and the raw axis values they must give. W with the down arrow makes 1 - 1
  // = 0, although the two keys come from different columns of the pairs.
  const struct {
    std::vector<K> held;
    int forward, right;
  } cases[] = {
      {{}, 0, 0},     {{K::W}, 1, 0},          {{K::UpArrow}, 1, 0},          {{K::S}, -1, 0},
      {{K::W, K::DownArrow}, 0, 0}, {{K::A}, 0, -1}, {{K::RightArrow, K::W}, 1, 1}, {{K::D, K::A}, 0, 0},
  };
  // A case uses two frames: keys go down on the odd one, where the axes are read, and up on the
  // even one. The number in a failure message is that frame, so the second case reports 3.
  int frame = 0;
  for (const auto& c : cases) {
    for (K k : c.held) {
      engine::InputEvent down;
      down.type = engine::InputEventType::KeyDown;
      down.key = k;
      script->Add(frame + 1, down);
      engine::InputEvent up = down;
      up.type = engine::InputEventType::KeyUp;
      script->Add(frame + 2, up);
    }
    engine::InputSystem::BeginFrame(++frame, 0.1f);
    EXPECT_EQ(keys->MoveAxisForwardRaw(), c.forward) << "case " << frame;
    EXPECT_EQ(keys->MoveAxisRightRaw(), c.right) << "case " << frame;
    // The press must also be seen as new in this frame, on at least one pair.
    if (!c.held.empty()) {
      EXPECT_TRUE(keys->Forward.PressedDown() || keys->Backward.PressedDown() || keys->Right.PressedDown() ||
                  keys->Left.PressedDown());
    }
    // Delivers the releases, so the next case starts with no key held.
    engine::InputSystem::BeginFrame(++frame, 0.1f);
  }
}

}  // namespace
}  // namespace game::Tarnwick
