// Player camera: view limits, the view frame without an up axis, obstacles, autofollow, mode
// selection, the rig moving between avatars, field-of-view offsets and the free camera.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/camera_movement_controller.h"
#include "game/controls/camera_view_configuration.h"
#include "game/controls/camera_view_controller.h"
#include "game/controls/controls_types.h"
#include "game/controls/player_camera_controller.h"
#include "tests/support/scripted_world_fixture.h"

using namespace engine;
using game::AvatarOverallInput;
using game::CameraCollisionController;
using game::CameraMovementController;
using game::CameraViewConfiguration;
using game::CameraViewController;
using game::PlayerCameraController;
using Mode = CameraViewConfiguration::CameraConfiguration;

namespace {

// Shared by the vector, distance and field-of-view checks, whose values pass through rotations and
// interpolation and so are rarely exact.
constexpr float kTol = 1e-3f;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// The expected look direction for angles in degrees. Positive pitch looks down and positive yaw
// turns right, so Forward(0, 90) is Vector3::right.
Vector3 Forward(float pitch, float yaw) { return Quaternion::Euler(pitch, yaw, 0) * Vector3::forward; }

AvatarOverallInput::VirtualInputComponent DirectionInput() {
  AvatarOverallInput::VirtualInputComponent v;
  v.Type = AvatarOverallInput::InputType::Direction;
  return v;
}

}  // namespace

// Each case feeds the same input to an identity view several times, so the angle would be steps
// times input if nothing limited it. Five steps of 30 make 150, which the 70 limit cuts to 70. Ten
// steps of 40 make 400, which wraps to 40.
TEST(CameraViewAngles, LimitsWrapOrClampEachAngle) {
  struct Case {
    const char* name;
    // xLimit bounds yaw, driven by input.x, and yLimit bounds pitch, driven by input.y.
    Vector2 xLimit, yLimit;
    bool isLimited;
    Vector2 input;
    int steps;
    Vector3 expectedForward;
  };
  // A range of -180 to 180 means no limit: the angle wraps round. Narrower ranges clamp.
  const Vector2 yaw360{-180, 180}, pitch70{-70, 70}, pitch360{-180, 180};
  const Case cases[] = {
      {"pitch stops 70 down", yaw360, pitch70, true, {0, 30}, 5, Forward(70, 0)},
      {"pitch stops 70 up", yaw360, pitch70, true, {0, -30}, 5, Forward(-70, 0)},
      {"yaw wraps past 180", yaw360, pitch70, true, {40, 0}, 10, Forward(0, 40)},
      {"pitch clamps while yaw goes on", yaw360, pitch70, true, {10, 30}, 4, Forward(70, 40)},
      {"yaw limits clamp right", {-45, 45}, pitch70, true, {20, 0}, 5, Forward(0, 45)},
      {"yaw limits clamp left", {-45, 45}, pitch70, true, {-20, 0}, 5, Forward(0, -45)},
      {"both unlimited turns over the top", yaw360, pitch360, true, {0, 30}, 5, Forward(150, 0)},
      {"no up axis turns over the top", yaw360, pitch70, false, {0, 30}, 5, Forward(150, 0)},
  };
  for (const Case& c : cases) {
    // The quaternion is the only state carried from step to step, so the limits have to work on
    // angles recovered from it.
    Quaternion view = Quaternion::identity;
    for (int i = 0; i < c.steps; ++i) CameraViewController::UpdateViewAngles(view, c.input, c.isLimited, c.xLimit, c.yLimit);
    ExpectNear(view * Vector3::forward, c.expectedForward, c.name);
  }
}

TEST(CameraViewAngles, OriginRotationFollowsFlattenedForwardAndSkipsZeroUp) {
  Quaternion r = Quaternion::identity;
  // Dropping the part of (1, 1, 0) along up leaves (1, 0, 0), and a factor of 1 takes the new
  // frame at once.
  CameraViewController::UpdateOriginRotation(r, Vector3(1, 1, 0), Vector3::up, 1);
  ExpectNear(r * Vector3::forward, Vector3::right, "forward flattened onto the plane of up");
  // The frame now faces yaw 90 and the target is yaw 0, so half the way is 45.
  CameraViewController::UpdateOriginRotation(r, Vector3::forward, Vector3::up, 0.5f);
  ExpectNear(r * Vector3::forward, Forward(0, 45), "half way by the slerp factor");
  const Quaternion before = r;
  // A zero up defines no plane to flatten onto, so the previous frame is kept exactly, even at
  // factor 1.
  CameraViewController::UpdateOriginRotation(r, Vector3::back, Vector3::zero, 1);
  EXPECT_EQ(r, before) << "zero up changes nothing";
  // Flattening a forward that is parallel to up leaves no heading, so only the up axis of the
  // result is checked.
  CameraViewController::UpdateOriginRotation(r, Vector3::up, Vector3::up, 1);
  ExpectNear(r * Vector3::up, Vector3::up, "forward along up still gives a frame with that up");
}

namespace {

/// Avatar "Avatar" with a pivot, a body carrying a collider behind the pivot, and the rig below:
///   Avatar  (AvatarOverallInput "ViewDelta", CameraViewConfiguration, CameraCollisionController)
///     Pivot (0, 1.5, 0)
///     Body/Backpack (box collider between pivot and camera)
///     Rig   (CameraViewController, PlayerCameraController, Camera)
class CameraRigTest : public engine::test::ScriptedWorldTest {
 protected:
  // Takes the modes by value because it fills in their Origin before storing them. Callers can
  // leave Origin unset.
  GameObject* MakeAvatar(const std::string& name, std::vector<CameraViewConfiguration::Entry> modes,
                         Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    auto* input = go->AddComponent<AvatarOverallInput>();
    input->Inputs.push_back({"ViewDelta", DirectionInput()});
    auto* config = go->AddComponent<CameraViewConfiguration>();
    GameObject* pivot = GameObject::Create(name + "Pivot", go->transform());
    pivot->transform()->SetLocalPosition({0, 1.5f, 0});
    // Has to happen before the list is moved into the configuration on the next line.
    for (auto& m : modes) m.value.Origin = pivot->transform();
    config->Configurations = std::move(modes);
    go->AddComponent<CameraCollisionController>();
    return go;
  }

  /// The rig under `parent`, activated once its components are in place.
  void MakeRig(Transform* parent) {
    rig = GameObject::Create("Rig", parent, false);
    view = rig->AddComponent<CameraViewController>();
    player = rig->AddComponent<PlayerCameraController>();
    camera = rig->AddComponent<Camera>();
    rig->SetActive(true);
  }

  // The backpack box spans z -0.75 to -0.45, right on the line from the pivot to the camera, so
  // tests with a longer distance also prove that the avatar's own colliders are skipped. Each call
  // overwrites the fixture's pointers, so a test that builds in a loop destroys the previous
  // avatar first.
  void Build(Mode mode) {
    avatar = MakeAvatar("Avatar", {{"Third", mode}});
    body = GameObject::Create("Body", avatar->transform());
    GameObject* backpack = GameObject::Create("Backpack", body->transform());
    backpack->transform()->SetPosition({0, 1.5f, -0.6f});
    backpack->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.3f, 0.3f, 0.3f));
    MakeRig(avatar->transform());
  }

  // The direction stays in force on every following frame until it is set again, so one call and
  // Frame(5) turn the view five times. The avatar must have a "ViewDelta" input, as the result of
  // Find is not checked.
  void SetView(Vector2 delta) { input()->Find("ViewDelta")->Direction = delta; }
  AvatarOverallInput* input() const { return avatar->GetComponent<AvatarOverallInput>(); }
  Vector3 LookForward() const { return input()->LookRotation * Vector3::forward; }

  // The box is 0.2 thick and its centre lies 0.1 further back, so for a wall behind the pivot the
  // side facing the pivot is exactly at nearFaceZ. Wall(-1.9f) spans z -2.1 to -1.9.
  GameObject* Wall(float nearFaceZ, const char* name = "Wall") {
    GameObject* wall = GameObject::Create(name);
    wall->transform()->SetPosition({0, 1.5f, nearFaceZ - 0.1f});
    wall->AddComponent<BoxCollider>(Vector3::zero, Vector3(4, 4, 0.2f));
    return wall;
  }

  // None of these own their objects. Once the avatar is destroyed they dangle until the next Build
  // sets them again.
  GameObject* avatar = nullptr;
  GameObject* body = nullptr;
  GameObject* rig = nullptr;
  CameraViewController* view = nullptr;
  PlayerCameraController* player = nullptr;
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraRigTest, WithoutGravityTheGravityUpModeTurnsFreely) {
  struct Case {
    const char* name;
    Vector3 gravity;
    Vector3 expected;
  };
  // Up is taken as the opposite of gravity, so zero gravity gives no up axis and the pitch limit
  // no longer applies. Five frames of 30 degrees then reach 150 instead of stopping at 70.
  const Case cases[] = {{"gravity down: pitch stops at 70", {0, -9.81f, 0}, Forward(70, 0)},
                        {"zero gravity: over the top", Vector3::zero, Forward(150, 0)}};
  for (const Case& c : cases) {
    Mode mode;
    mode.OriginUpSource = Mode::UpAxisSource::NegativePhysicsGravity;
    Build(mode);
    Physics::SetGravity(c.gravity);
    SetView({0, 30});
    Frame(5);
    ExpectNear(LookForward(), c.expected, c.name);
    // Removes the rig along with its avatar, so the next case does not run beside this one.
    Object::DestroyImmediate(avatar);
  }
}

TEST_F(CameraRigTest, ObstaclesPullTheCameraInAtOnceAndItEasesOut) {
  Mode mode;
  mode.Distance = 5;
  mode.DistanceLerp = 0.5f;
  Build(mode);
  // Neither a trigger nor an object on the ignore-raycast layer stops the camera.
  GameObject* trigger = Wall(-1.0f, "Trigger");
  // With near faces at 1.0 and 1.2 behind the pivot, either object would hold the camera well
  // short of the 2.5 expected on the first frame.
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Wall(-1.2f, "IgnoreRaycast")->SetLayer(2);
  const Vector3 pivot(0, 1.5f, 0);

  // The distance starts at 0 and closes half of the remaining gap to 5 each frame: 2.5, then 3.75,
  // then 4.375.
  const float easing[] = {2.5f, 3.75f, 4.375f};
  for (float expected : easing) {
    Frame();
    EXPECT_NEAR(view->camDistance, expected, kTol) << "the avatar's own collider is looked through";
  }
  ExpectNear(input()->CameraPosition, pivot + Vector3::back * 4.375f, "camera behind the pivot");
  ExpectNear(rig->transform()->position(), input()->CameraPosition, "the rig stands at the camera position");

  // The camera is swept as a sphere of radius 0.1. It touches the face at 1.9 when its centre has
  // travelled 1.8, and one more radius is taken off, giving 1.7. DistanceLerp plays no part when
  // moving inwards.
  GameObject* wall = Wall(-1.9f);
  Frame();
  EXPECT_NEAR(view->camDistance, 1.7f, kTol) << "sphere hit at 1.8, less the radius, at once";

  // A collider the avatar picks up deep in its hierarchy is looked through from the next frame.
  GameObject* held = GameObject::Create("Held", body->transform());
  // This box spans z -1.35 to -1.05, in front of the wall. If it were not recognised as the
  // avatar's, the distance would drop to about 0.85.
  held->transform()->SetPosition({0, 1.5f, -1.2f});
  held->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.3f, 0.3f, 0.3f));
  GameObject* stowed = GameObject::Create("Stowed", body->transform(), false);
  auto* stowedCollider = stowed->AddComponent<SphereCollider>(Vector3::zero, 0.1f);
  Frame();
  EXPECT_NEAR(view->camDistance, 1.7f, kTol);
  // Asks the collider list directly, because an unchanged distance cannot show whether an inactive
  // collider was listed.
  EXPECT_TRUE(view->Collision->IsAvatarCollider(stowedCollider)) << "inactive colliders are listed too";

  // Destroyed at once so that the next frame already finds the path free. Easing restarts from the
  // current 1.7, which gives 3.35.
  Object::DestroyImmediate(wall);
  Frame();
  EXPECT_NEAR(view->camDistance, 1.7f + (5 - 1.7f) * 0.5f, kTol) << "out by DistanceLerp of the gap";

  // The sphere travels 0.05 before it touches, and taking off the radius would give -0.05. The
  // result is clamped to exactly 0, so the camera never passes to the front of the pivot.
  Wall(-0.15f);
  Frame();
  EXPECT_EQ(view->camDistance, 0.0f) << "a wall inside the camera radius gives 0, never less";
  ExpectNear(input()->CameraPosition, pivot, "camera at the pivot");
}

TEST_F(CameraRigTest, TheLookRayStopsAtTheFirstObstacleAndSkipsTheAvatar) {
  Mode mode;
  mode.FocusDistance = 10;
  Build(mode);
  Frame();
  ExpectNear(input()->LookPosition, {0, 1.5f, 10}, "nothing ahead: the full reach");
  // Turns the view for a single frame. The input is cleared afterwards, since a second frame of
  // 180 would turn it back to the front.
  SetView({180, 0});
  Frame();
  SetView({});
  // Moved so that it is centred at z 4, in the direction the view faced before. A ray still using
  // the old heading would stop at 3.9.
  Wall(4.0f)->transform()->SetPosition({0, 1.5f, 4});
  GameObject* ahead = GameObject::Create("Ahead");
  // Half of the 0.2 thickness puts the near face at z -4, the expected hit. The backpack lies on
  // the same ray at about -0.6 and must be passed over.
  ahead->transform()->SetPosition({0, 1.5f, -4.1f});
  ahead->AddComponent<BoxCollider>(Vector3::zero, Vector3(4, 4, 0.2f));
  Frame();
  ExpectNear(input()->LookPosition, {0, 1.5f, -4}, "turned round, past the avatar's backpack");
}

TEST_F(CameraRigTest, AutofollowZeroRotationWaitsForTheTimeoutAndViewInputResetsIt) {
  Mode mode;
  mode.Autofollow = Mode::AutofollowMode::ZeroRotation;
  mode.AutofollowLerp = 0.5f;
  mode.AutofollowTimeout = 0.04f;  // a little over two frames
  Build(mode);
  SetView({30, 0});
  Frame();
  ExpectNear(LookForward(), Forward(0, 30), "input turns the view");
  SetView({});
  // The third frame takes the timer below zero but does not move the view yet; following begins on
  // the frame after.
  Frame(3);
  ExpectNear(LookForward(), Forward(0, 30), "held while the timer runs down");
  EXPECT_LT(view->viewResetTimer, 0);
  // With a lerp of 0.5 each frame halves the angle left: 30 becomes 15, then 7.5.
  Frame();
  ExpectNear(LookForward(), Forward(0, 15), "then half way back each frame");
  Frame();
  ExpectNear(LookForward(), Forward(0, 7.5f), "half way again");

  // This input is held for two frames. The first is spent on resetting the timer and leaves the
  // view at 7.5, and the second adds 20 to give 27.5.
  SetView({20, 0});
  Frame();
  ExpectNear(LookForward(), Forward(0, 7.5f), "input while following only resets the timer");
  EXPECT_NEAR(view->viewResetTimer, 0.04f, 1e-6f);
  Frame();
  ExpectNear(LookForward(), Forward(0, 27.5f), "and turns the view from the next frame");
}

TEST_F(CameraRigTest, AutofollowByVelocityKeepsTheLocalVelocity) {
  GameObject* platform = GameObject::Create("Platform");
  // On this platform local forward points to world right and local -x to world forward, so a
  // velocity taken in the wrong space gives a visibly different direction.
  platform->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  Mode mode;
  mode.Autofollow = Mode::AutofollowMode::AvatarVelocity;
  // A lerp of 1 and a timeout of 0 make the view take the followed direction without easing or
  // waiting, so the checks below see the direction itself.
  mode.AutofollowLerp = 1;
  mode.AutofollowTimeout = 0;
  Build(mode);
  // Passing false keeps the local pose, so the avatar takes on the platform's rotation instead of
  // holding its world one.
  avatar->transform()->SetParent(platform->transform(), false);
  Frame(2);
  ExpectNear(LookForward(), Vector3::right, "standing: along the avatar's forward, turned by the platform");
  for (int i = 0; i < 2; ++i) {
    // Steps of 0.2 are large enough to count as movement; the 0.05 step further down is not.
    avatar->transform()->SetLocalPosition(avatar->transform()->localPosition() + Vector3(-0.2f, 0, 0));
    Frame();
  }
  ExpectNear(LookForward(), Vector3::forward, "moving local -x on the turned platform is world forward");
  Frame(5);
  ExpectNear(LookForward(), Vector3::forward, "stopped: the last movement stays in force");
  // If this step counted, the view would swing to world right, as it goes along local forward.
  avatar->transform()->SetLocalPosition(avatar->transform()->localPosition() + Vector3(0, 0, 0.05f));
  Frame();
  ExpectNear(LookForward(), Vector3::forward, "a step inside the dead zone is no new direction");
}

TEST_F(CameraRigTest, ModeSelectionKeepsAValidModeElseTakesTheFirst) {
  // Built with a default mode only to get an avatar with a pivot and a rig. The list is replaced
  // below.
  Build({});
  auto* config = avatar->GetComponent<CameraViewConfiguration>();
  Mode first, third;
  // Only MakeAvatar fills in Origin, so modes added by hand have to borrow the pivot from the one
  // it prepared.
  first.Origin = third.Origin = config->Configurations[0].value.Origin;
  third.Distance = 4;
  // Lets the last check of this test reach the full distance of 4 in a single frame.
  third.DistanceLerp = 1;
  config->Configurations = {{"First", first}, {"Third", third}};
  struct Case {
    const char* name;
    std::string current, requested, expected;
  };
  const Case cases[] = {
      {"named mode", "First", "Third", "Third"},
      {"missing name keeps a valid mode", "Third", "Missing", "Third"},
      {"missing name, stale mode: the first", "Stale", "Missing", "First"},
      {"empty name: the first", "", "", "First"},
  };
  for (const Case& c : cases) {
    // Writes the field directly, past SetActiveMode, which is how the case can start from a name
    // that is not in the list.
    config->ActiveMode = c.current;
    // An impossible distance as a marker. It shows that the mode is applied to the view even when
    // the active name stays the same, as in the second case.
    view->Mode.Distance = -1;
    config->SetActiveMode(c.requested);
    EXPECT_EQ(config->activeMode(), c.expected) << c.name;
    EXPECT_EQ(view->Mode.Distance, config->Find(c.expected)->Distance) << c.name;
  }
  EXPECT_EQ(config->camController.Get(), view);
  // Looking up an unknown name gives null and does not insert an entry, unlike operator[] of
  // std::map.
  EXPECT_EQ((*config)["Nope"], nullptr);

  config->SetActiveMode("Third");
  // The view has to hold its own copy of the mode, since the entry it was chosen from is destroyed
  // here.
  config->Configurations.clear();
  LogCapture log;
  config->SetActiveMode("First");
  EXPECT_EQ(config->ActiveMode, "Third") << "no modes: unchanged";
  EXPECT_EQ(log.Count(LogLevel::Warning, "no camera modes"), 1);
  Frame();
  EXPECT_NEAR(view->camDistance, 4, kTol) << "the mode in force outlives the list it came from";
}

TEST_F(CameraRigTest, SelectionCycleStepsOverModesOutsideIt) {
  Mode in, out;
  in.IsInSelectionCycle = true;
  Build(in);
  auto* config = avatar->GetComponent<CameraViewConfiguration>();
  config->Configurations = {{"A", in}, {"B", out}, {"C", in}};
  struct Step {
    bool forward;
    std::string expected;
  };
  // Only A and C are in the cycle. Forward from A skips B to reach C and then wraps to A; backward
  // from A wraps to C and then skips B again.
  const Step steps[] = {{true, "C"}, {true, "A"}, {false, "C"}, {false, "A"}};
  for (const Step& s : steps) {
    config->SelectInCycle(s.forward);
    EXPECT_EQ(config->activeMode(), s.expected);
  }
  // cycleActiveMode is an index into the list, and 1 is B, which is outside the cycle. Both
  // SelectInCycle and ReturnToCycle then leave the mode and the index alone.
  config->cycleActiveMode = 1;
  config->SetActiveMode("C");
  config->SelectInCycle(true);
  config->ReturnToCycle();
  EXPECT_EQ(config->activeMode(), "C") << "from a mode outside the cycle nothing moves";
  EXPECT_EQ(config->cycleActiveMode, 1);
  // Index 0 is A. Choosing B by name does not move this index, which is why ReturnToCycle can go
  // back to A.
  config->cycleActiveMode = 0;
  config->SetActiveMode("B");
  config->ReturnToCycle();
  EXPECT_EQ(config->activeMode(), "A");
}

TEST_F(CameraRigTest, MovingTheRigUnderAnotherAvatarHandsThePlayerOver) {
  // The distances identify the mode in force: 3 is the character's Third, 6 the vehicle's Third
  // and 1 the vehicle's First.
  Mode character, vehicleThird, vehicleFirst;
  character.Distance = 3;
  vehicleThird.Distance = 6;
  vehicleFirst.Distance = 1;
  avatar = MakeAvatar("Character", {{"First", {}}, {"Third", character}});
  GameObject* vehicle = MakeAvatar("Vehicle", {{"First", vehicleFirst}, {"Third", vehicleThird}});
  // Two levels below the vehicle, so its input must be found by climbing the parents and not just
  // by looking at the direct one.
  GameObject* seat = GameObject::Create("Seat", GameObject::Create("Body", vehicle->transform())->transform());
  avatar->AddComponent<SphereCollider>(Vector3::zero, 0.5f);
  GameObject* layouts = GameObject::Create("Layouts");
  auto charLayout = Template::Parse(R"({"name": "CharacterLayout"})", "character layout");
  auto carLayout = Template::Parse(R"({"name": "VehicleLayout"})", "vehicle layout");
  ASSERT_TRUE(charLayout && carLayout);
  auto* charInput = avatar->GetComponent<AvatarOverallInput>();
  auto* carInput = vehicle->GetComponent<AvatarOverallInput>();
  charInput->AvatarLayoutPrefab = AssetRef<Template>(charLayout, "Templates/CharacterLayout");
  carInput->AvatarLayoutPrefab = AssetRef<Template>(carLayout, "Templates/VehicleLayout");
  int carEnters = 0, charExits = 0;
  carInput->OnPlayerEnter.AddListener([&] { ++carEnters; });
  charInput->OnPlayerExit.AddListener([&] { ++charExits; });
  // Put together by hand because MakeRig activates the rig itself, leaving no moment to set the
  // layout parent first. The first layout is expected straight after activation, before any frame.
  rig = GameObject::Create("Rig", avatar->transform(), false);
  view = rig->AddComponent<CameraViewController>();
  player = rig->AddComponent<PlayerCameraController>();
  player->AvatarLayoutParent = layouts->transform();
  rig->SetActive(true);
  // The vehicle's first mode is First, so finding it in Third later shows that the mode name is
  // carried over from the previous avatar.
  avatar->GetComponent<CameraViewConfiguration>()->SetActiveMode("Third");

  auto activeLayouts = [&] {
    std::vector<std::string> names;
    // Filters on the active flag to tell what is shown. The childCount check in the loop covers
    // layouts that were hidden but not destroyed.
    for (Transform* t : layouts->transform()->children())
      if (t->gameObject()->activeSelf()) names.push_back(t->name());
    return names;
  };
  struct Step {
    const char* name;
    Transform* newParent;
    GameObject* expectedAvatar;
    const char* layout;
    float distance;
  };
  const Step steps[] = {{"sit down", seat->transform(), vehicle, "VehicleLayout (Clone)", 6},
                        {"stand up", nullptr, avatar, "CharacterLayout (Clone)", 3}};
  ASSERT_EQ(player->ControllableAvatar.Get(), charInput);
  EXPECT_TRUE(charInput->HasPlayer());
  EXPECT_EQ(activeLayouts(), std::vector<std::string>{"CharacterLayout (Clone)"});
  for (const Step& s : steps) {
    // Moves the character with the rig still below it. The rig's own parent never changes, so the
    // frame has to notice a change higher up.
    avatar->transform()->SetParent(s.newParent);
    Frame();
    auto* expected = s.expectedAvatar->GetComponent<AvatarOverallInput>();
    EXPECT_EQ(player->ControllableAvatar.Get(), expected) << s.name;
    // Together with the next line this shows that exactly one avatar has the player after each
    // move.
    EXPECT_EQ(charInput->HasPlayer(), expected == charInput) << s.name;
    EXPECT_EQ(carInput->HasPlayer(), expected == carInput) << s.name;
    EXPECT_EQ(activeLayouts(), std::vector<std::string>{s.layout}) << s.name;
    EXPECT_EQ(layouts->transform()->childCount(), 1) << s.name << ": the old layout is destroyed";
    EXPECT_EQ(s.expectedAvatar->GetComponent<CameraViewConfiguration>()->activeMode(), "Third") << s.name;
    EXPECT_EQ(view->Mode.Distance, s.distance) << s.name;
    EXPECT_EQ(view->Collision.Get(), s.expectedAvatar->GetComponent<CameraCollisionController>()) << s.name;
    EXPECT_TRUE(view->Collision->IsAvatarCollider(avatar->GetComponent<SphereCollider>()))
        << s.name << ": the seated character's collider counts as the vehicle's";
  }
  // One enter and one exit over both moves: the hand-over is raised once, and standing up adds
  // nothing to these two counters.
  EXPECT_EQ(carEnters, 1);
  EXPECT_EQ(charExits, 1);
}

TEST_F(CameraRigTest, OffsetsApplyAtOnceAndFadeByThirtyPercentAFrame) {
  struct Case {
    float fovLerp;
    float expectedFov[2];
  };
  // With a lerp of 1 the field of view is the mode's 60 plus the offset: 70, then 67. With 0.5 it
  // goes half the way each frame: from 60 towards 70 gives 65, then towards 67 gives 66.
  const Case cases[] = {{1, {70, 67}}, {0.5f, {65, 66}}};
  for (const Case& c : cases) {
    Mode mode;
    mode.FOV = 60;
    mode.FOVLerp = c.fovLerp;
    Build(mode);
    // Starts at the mode's own value, so the settling frame before the offsets does not change it.
    camera->SetFieldOfView(60);
    Frame();
    // The offset is used in full on the first frame and then multiplied by 0.7, so it reads 7
    // after one frame and 4.9 after two.
    view->FOVOffset = 10;
    view->PositionOffset = {0, 0, 1};
    Frame();
    EXPECT_NEAR(camera->fieldOfView(), c.expectedFov[0], kTol) << c.fovLerp;
    EXPECT_NEAR(view->FOVOffset, 7, kTol);
    // The offset moves only the rig; the CameraPosition reported on the avatar stays without it.
    ExpectNear(rig->transform()->position(), input()->CameraPosition + Vector3::forward, "position offset");
    ExpectNear(view->PositionOffset, {0, 0, 0.7f}, "position offset fades");
    Frame();
    EXPECT_NEAR(camera->fieldOfView(), c.expectedFov[1], kTol) << c.fovLerp;
    EXPECT_NEAR(view->FOVOffset, 4.9f, kTol);
    Object::DestroyImmediate(avatar);
  }
}

TEST_F(CameraRigTest, FreeCameraMovesAlongItsBasis) {
  using Motion = CameraMovementController::MotionType;
  struct Case {
    const char* name;
    Motion motion;
    Vector3 euler;
    Vector2 horizontal;
    bool rise, descend;
    Vector3 expectedStep;
  };
  // The camera moves 0.1 a frame, and this is its share on each axis at 45 degrees. It serves both
  // the pitched forward direction and the rise-and-right case, where (1, 1, 0) is scaled back to
  // length 1.
  const float s = 0.1f * 0.70710678f;
  const Case cases[] = {
      {"local right", Motion::Local, {}, {1, 0}, false, false, {0.1f, 0, 0}},
      {"local forward turned right", Motion::Local, {0, 90, 0}, {0, 1}, false, false, {0.1f, 0, 0}},
      {"local forward pitched down", Motion::Local, {45, 0, 0}, {0, 1}, false, false, {0, -s, s}},
      {"global forward stays level", Motion::Global, {45, 0, 0}, {0, 1}, false, false, {0, 0, 0.1f}},
      {"rise and right capped at length 1", Motion::Local, {}, {1, 0}, true, false, {s, s, 0}},
      {"descend", Motion::Global, {}, {}, false, true, {0, -0.1f, 0}},
      {"rise wins over descend", Motion::Global, {}, {}, true, true, {0, 0.1f, 0}},
  };
  for (const Case& c : cases) {
    GameObject* cam = GameObject::Create("FreeCamera");
    cam->transform()->SetEulerAngles(c.euler);
    auto* in = cam->AddComponent<AvatarOverallInput>();
    // All three inputs are added before the first Find or frame, since the map is built on first
    // read and would miss later ones.
    in->Inputs.push_back({"CameraHorizontal", DirectionInput()});
    in->Inputs.push_back({"CameraRise", {}});
    in->Inputs.push_back({"CameraDescend", {}});
    auto* mover = cam->AddComponent<CameraMovementController>();
    // Set to the opposite type first, so that the toggle on the next line produces the wanted one
    // and is tested in both directions.
    mover->Motion = c.motion == Motion::Local ? Motion::Global : Motion::Local;
    mover->ToggleMotionType();
    in->Find("CameraHorizontal")->Direction = c.horizontal;
    in->Find("CameraRise")->SetIsPressed(c.rise);
    in->Find("CameraDescend")->SetIsPressed(c.descend);
    Frame(2);
    // Two frames ran from the origin, so the position is twice the step for one frame.
    ExpectNear(cam->transform()->position(), c.expectedStep * 2, c.name);
    Object::DestroyImmediate(cam);
  }
}

TEST_F(CameraRigTest, ARigFromContentTakesItsAvatarAndMode) {
  // Has to come before the template is parsed and instantiated, as the components are named by
  // text.
  game::RegisterControlsTypes();
  // Enumerations are written as numbers here; the checks below pin an OriginUpSource of 2 to
  // AvatarUp and an Autofollow of 2 to ZeroRotation, so reordering those enumerators would break
  // stored content. The rig has no Camera component, so the view controller must also run without
  // one.
  auto tmpl = Template::Parse(R"({ "name": "Avatar",
    "components": [
      { "type": "AvatarOverallInput", "fields": { "Inputs": [ { "key": "ViewDelta", "value": { "Type": 2 } } ] } },
      { "type": "CameraViewConfiguration", "fields": { "Configurations": [
          { "key": "Third", "value": { "Origin": { "path": "Pivot" }, "OriginUpSource": 2, "OriginForwardSource": 2,
                                       "Distance": 4, "DistanceLerp": 1, "XLimit": [-45, 45], "Autofollow": 2 } } ] } },
      { "type": "CameraCollisionController" } ],
    "children": [
      { "name": "Pivot", "transform": { "position": [0, 1.5, 0] } },
      { "name": "Rig", "components": [ { "type": "CameraViewController" }, { "type": "PlayerCameraController" } ] } ] })",
                              "camera rig template");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  ASSERT_NE(go, nullptr);
  auto* rigView = go->transform()->Find("Rig")->gameObject()->GetComponent<CameraViewController>();
  ASSERT_NE(rigView, nullptr);
  // No frame has run yet, so the mode, the pivot and the player flag must all be set up during
  // instantiation.
  EXPECT_EQ(go->GetComponent<CameraViewConfiguration>()->activeMode(), "Third");
  EXPECT_EQ(rigView->Mode.Origin.Get(), go->transform()->Find("Pivot")) << "the pivot points into the copy";
  EXPECT_EQ(rigView->Mode.OriginUpSource, Mode::UpAxisSource::AvatarUp);
  EXPECT_EQ(rigView->Mode.Autofollow, Mode::AutofollowMode::ZeroRotation);
  EXPECT_EQ(rigView->Mode.XLimit, Vector2(-45, 45));
  EXPECT_EQ(rigView->Mode.YLimit, Vector2(-70, 70)) << "defaults for what the text leaves out";
  EXPECT_TRUE(go->GetComponent<AvatarOverallInput>()->HasPlayer());
  // At yaw 90 the avatar faces +x, so 4 units behind it is x -4, at the pivot's height of 1.5. A
  // DistanceLerp of 1 gets there in the single frame.
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  Frame();
  ExpectNear(go->GetComponent<AvatarOverallInput>()->CameraPosition, Vector3(-4, 1.5f, 0),
             "behind the turned avatar, at the mode's distance");
}
