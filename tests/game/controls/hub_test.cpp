// Input hub and post-processor: which device is in use, the mode kept while nothing is active, the
// holder before any device, the clamps on the way into the avatar, and the touch-to-mouse switch.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/input_component_controller.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/player_camera_controller.h"
#include "tests/support/scripted_world_fixture.h"

using namespace engine;
using game::AvatarOverallInput;
using game::InputComponentController;
using game::InputHubController;
using game::InputPostprocessController;
using game::PlayerCameraController;
using Mode = InputHubController::Mode;
using Type = AvatarOverallInput::InputType;
using Virtual = AvatarOverallInput::VirtualInputComponent;

namespace {

// Stands in for a real device: notes when it is polled and fills its holder from `poll`.
class FakeDevice : public InputComponentController {
 public:
  // While this is unset, a poll leaves the holder as it was, so the device counts as inactive
  // unless a test wrote to the holder itself.
  std::function<void(Virtual&)> poll;
  // Not owned. It points at a vector local to the test, and null means the polls are not recorded.
  std::vector<std::string>* polled = nullptr;
  // Records the name of the object the device sits on, not the slot it fills, so a device placed
  // in a slot by hand shows up under its own object's name.
  void Process() override {
    if (polled) polled->push_back(gameObject()->name());
    if (poll) poll(VirtualInput);
  }
};

// The order must match Mode, whose device values start at 1: the tests turn a mode into a name
// with index mode - 1, so Mode::Gamepad leads to index 2.
const char* const kDeviceNames[] = {"Keyboard", "Mouse", "Gamepad", "Touchscreen"};

// One input's tree: rig (camera) > input object (hub, post-processor) > one child per device.
struct InputTree {
  GameObject* rig = nullptr;
  PlayerCameraController* camera = nullptr;
  GameObject* inputObject = nullptr;
  InputHubController* hub = nullptr;
  InputPostprocessController* post = nullptr;
  FakeDevice* devices[4] = {};  // in kDeviceNames order; null where left out
  // Gives null both for an unknown name and for a device left out of the tree. Callers use the
  // result unchecked, so they may only ask for names they passed to BuildTree.
  FakeDevice* device(const char* name) const {
    for (int i = 0; i < 4; ++i)
      if (std::string(kDeviceNames[i]) == name) return devices[i];
    return nullptr;
  }
};

// Without the post-processor nothing runs the hub by itself and a test calls Process() by hand;
// with it, the hub runs in the physics steps of the world loop.
InputTree BuildTree(std::vector<std::string> deviceNames = {"Keyboard", "Mouse", "Gamepad", "Touchscreen"},
                    bool withCamera = true, bool withPost = true) {
  InputTree t;
  GameObject* rig = t.rig = GameObject::Create("Rig");
  if (withCamera) t.camera = rig->AddComponent<PlayerCameraController>();
  t.inputObject = GameObject::Create("Movement", rig->transform());
  // The outer loop runs over kDeviceNames, so each device lands at its fixed index whatever the
  // order of deviceNames. A name that is not in the table is skipped silently.
  for (int i = 0; i < 4; ++i)
    for (const std::string& n : deviceNames)
      if (n == kDeviceNames[i])
        t.devices[i] = GameObject::Create(n, t.inputObject->transform())->AddComponent<FakeDevice>();
  // Added after the children, because the hub collects its devices when it is created on an active
  // object.
  t.hub = t.inputObject->AddComponent<InputHubController>();
  if (withPost) t.post = t.inputObject->AddComponent<InputPostprocessController>();
  return t;
}

// Holds one input for each way of copying: Jump keeps the default type and serves as the button,
// Movement copies a direction and Throttle an axis.
AvatarOverallInput* MakeAvatar() {
  auto* avatar = GameObject::Create("Avatar")->AddComponent<AvatarOverallInput>();
  avatar->Inputs.push_back({"Jump", {}});
  avatar->Inputs.push_back({"Movement", {Type::Direction, {}, 0, {}, {}, false}});
  avatar->Inputs.push_back({"Throttle", {Type::Axis, {}, 0, {}, {}, false}});
  return avatar;
}

// Switching off writes a zero direction instead of clearing poll; with no poll the holder would
// keep its last direction and stay active.
void Activate(FakeDevice* d, bool on) {
  d->poll = [on](Virtual& v) { v.Direction = on ? Vector2(0.5f, 0.0f) : Vector2(); };
}

}  // namespace

class Hub : public test::ScriptedWorldTest {};

TEST_F(Hub, TakesDirectChildrenAndPollsThemFromTouchscreenDown) {
  // A slot set in the content is kept; a device on a grandchild of the right name is not taken.
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  auto* presetMouse = elsewhere->AddComponent<FakeDevice>();
  // Created inactive so that the hub added below does not wake yet, which leaves time to fill its
  // Mouse slot first.
  GameObject* inputObject = GameObject::Create("Jump", nullptr, false);
  GameObject* nested = GameObject::Create("Nested", inputObject->transform());
  GameObject::Create("Gamepad", nested->transform())->AddComponent<FakeDevice>();
  std::vector<std::string> polled;
  // The child named Mouse records its polls too, so if the hub replaced the preset slot with it,
  // "Mouse" would appear in the list.
  for (const char* n : {"Keyboard", "Mouse", "Touchscreen"})
    GameObject::Create(n, inputObject->transform())->AddComponent<FakeDevice>()->polled = &polled;
  presetMouse->polled = &polled;
  auto* hub = inputObject->AddComponent<InputHubController>();
  hub->Mouse = presetMouse;  // as the content would set it, before creation
  inputObject->SetActive(true);

  EXPECT_EQ(hub->Mouse.Get(), presetMouse);
  EXPECT_EQ(hub->Gamepad.Get(), nullptr);
  hub->Process();
  // The order is touchscreen, gamepad, mouse, keyboard. The gamepad slot is empty and skipped, and
  // the preset mouse reports the name of its object, "Elsewhere".
  EXPECT_EQ(polled, (std::vector<std::string>{"Touchscreen", "Elsewhere", "Keyboard"}));
}

TEST_F(Hub, ModeIsTheActiveDeviceOfHighestPriority) {
  struct Case {
    std::vector<std::string> present, active;
    Mode mode;
  };
  // The order within `active` has no meaning: {Keyboard, Gamepad, Mouse} gives Gamepad because it
  // ranks above the other two. The last row has no active device and stays at the starting mode,
  // None.
  const Case cases[] = {
      {{"Keyboard", "Mouse", "Gamepad", "Touchscreen"}, {"Keyboard"}, Mode::Keyboard},
      {{"Keyboard", "Mouse", "Gamepad", "Touchscreen"}, {"Keyboard", "Mouse"}, Mode::Mouse},
      {{"Keyboard", "Mouse", "Gamepad", "Touchscreen"}, {"Keyboard", "Gamepad", "Mouse"}, Mode::Gamepad},
      {{"Keyboard", "Mouse", "Gamepad", "Touchscreen"}, {"Keyboard", "Touchscreen", "Gamepad"}, Mode::Touchscreen},
      {{"Keyboard", "Touchscreen"}, {"Keyboard"}, Mode::Keyboard},
      {{"Gamepad"}, {"Gamepad"}, Mode::Gamepad},
      {{"Keyboard", "Mouse", "Gamepad", "Touchscreen"}, {}, Mode::None},
  };
  for (const Case& c : cases) {
    InputTree t = BuildTree(c.present, true, false);
    for (const std::string& n : c.active) Activate(t.device(n.c_str()), true);
    int changes = 0;
    t.hub->OnInputModeChanged.AddListener([&] { ++changes; });
    t.hub->Process();
    // A second pass over unchanged devices must not raise the event again, so the count stays at
    // 1.
    t.hub->Process();
    SCOPED_TRACE(testing::Message() << c.active.size() << " active of " << c.present.size());
    EXPECT_EQ(t.hub->inputMode(), c.mode);
    EXPECT_EQ(changes, c.mode == Mode::None ? 0 : 1) << "raised on the change only";
    if (c.mode != Mode::None) {
      FakeDevice* inUse = t.device(kDeviceNames[static_cast<int>(c.mode) - 1]);
      // Compares addresses: Input() hands out the holder of the device itself, not a copy of it.
      EXPECT_EQ(&t.hub->Input(), &inUse->VirtualInput);
    }
    Object::DestroyImmediate(t.rig);
  }
}

// A touch wins over a held key by priority, and the mode then outlives the touch, because a pass
// with no active device keeps the last mode. Only a newly active device changes it back.
TEST_F(Hub, TouchTakesOverFromAHeldKeyAndStaysUntilTheKeyComesBack) {
  InputTree t = BuildTree({"Keyboard", "Touchscreen"}, true, false);
  // These polls read the engine's real input state, so the events pass through the script and the
  // frame loop before the hub sees them.
  t.device("Keyboard")->poll = [](Virtual& v) { v.SetIsPressed(engine::Input::GetKey(KeyCode::W)); };
  t.device("Touchscreen")->poll = [](Virtual& v) {
    v.Direction = engine::Input::touchCount() > 0 ? Vector2(0.0f, 0.6f) : Vector2();
  };
  std::vector<Mode> seenByListener;
  t.hub->OnInputModeChanged.AddListener([&] { seenByListener.push_back(t.hub->inputMode()); });

  // Only queues the event for the coming frame; the key state changes once that frame has run.
  auto key = [&](InputEventType type) {
    InputEvent e;
    e.type = type;
    e.key = KeyCode::W;
    script->Add(nextFrame(), e);
  };
  // The position is of no account here, since the touchscreen poll looks only at the number of
  // touches.
  auto finger = [&](InputEventType type) {
    InputEvent e;
    e.type = type;
    e.position = {100, 100};
    script->Add(nextFrame(), e);
  };
  struct Step {
    std::function<void()> act;
    Mode mode;
    const char* what;
  };
  const Step steps[] = {
      {[&] { key(InputEventType::KeyDown); }, Mode::Keyboard, "key held"},
      {[&] { finger(InputEventType::TouchBegin); }, Mode::Touchscreen, "finger down over the held key"},
      {[&] { key(InputEventType::KeyUp); }, Mode::Touchscreen, "key let go"},
      {[&] { finger(InputEventType::TouchEnd); }, Mode::Touchscreen, "finger lifted: nothing active"},
      {[] {}, Mode::Touchscreen, "still nothing active"},
      {[&] { key(InputEventType::KeyDown); }, Mode::Keyboard, "key pressed again"},
  };
  for (const Step& s : steps) {
    s.act();
    // The queued event needs its frame to run before Process() reads the devices; polling first
    // would see the state of the previous step.
    Frame(2);
    t.hub->Process();
    EXPECT_EQ(t.hub->inputMode(), s.mode) << s.what;
  }
  // Six steps give three events: steps three to five all stay on Touchscreen and raise nothing.
  EXPECT_EQ(seenByListener, (std::vector<Mode>{Mode::Keyboard, Mode::Touchscreen, Mode::Keyboard}))
      << "one event per change, raised after the mode is stored";
}

TEST_F(Hub, InputIsADefaultHolderUntilADeviceWasActiveAndAfterItsDeviceIsGone) {
  InputTree t = BuildTree({"Keyboard", "Mouse"}, true, false);
  t.hub->Process();
  // Kept as a reference so that its address can be compared at the end, when the hub must fall
  // back to this same holder.
  Virtual& before = t.hub->Input();
  EXPECT_NE(&before, &t.device("Keyboard")->VirtualInput);
  EXPECT_NE(&before, &t.device("Mouse")->VirtualInput);
  EXPECT_FALSE(before.isPressed());
  EXPECT_EQ(before.Direction, Vector2());

  Activate(t.device("Mouse"), true);
  t.hub->Process();
  EXPECT_EQ(&t.hub->Input(), &t.device("Mouse")->VirtualInput);
  Activate(t.device("Mouse"), false);
  // With the mouse inactive again the hub keeps both the mode and the holder, so readers see the
  // mouse's zeroed direction and not the default holder.
  t.hub->Process();
  EXPECT_EQ(&t.hub->Input(), &t.device("Mouse")->VirtualInput) << "kept with the mode";

  Object::DestroyImmediate(t.device("Mouse")->gameObject());
  t.hub->Process();
  EXPECT_EQ(&t.hub->Input(), &before) << "a destroyed device leaves the default holder, not freed memory";
  // Losing the device does not reset the mode. Mode and holder can therefore disagree: the mode
  // still says Mouse while Input() gives the default holder.
  EXPECT_EQ(t.hub->inputMode(), Mode::Mouse);
}

class Postprocess : public test::ScriptedWorldTest {
 protected:
  // Runs the real loop for `steps` physics steps.
  void Steps(int steps) {
    // Each frame lasts exactly one fixed step, so the number of frames equals the number of
    // physics steps.
    for (int i = 0; i < steps; ++i) world.RunFrame(Time::fixedDeltaTime());
  }
};

TEST_F(Postprocess, CopiesByTheAvatarInputsTypeWithOptionalClamps) {
  struct Case {
    const char* input;
    bool normalize;
    Vector2 direction;
    float axis;
    Vector2 wantDirection;
    float wantAxis;
  };
  // (0.8, 0.8) has length about 1.131, so normalizing scales it to 0.7071 on each axis, while
  // (0.3, -0.4) has length 0.5 and stays. An axis is cut to the range -1 to 1, so -2.5 becomes -1
  // unless the clamp is off.
  const Case cases[] = {
      {"Movement", true, {0.8f, 0.8f}, 0, {0.70710677f, 0.70710677f}, 0},
      {"Movement", false, {0.8f, 0.8f}, 0, {0.8f, 0.8f}, 0},
      {"Movement", true, {0.3f, -0.4f}, 0, {0.3f, -0.4f}, 0},
      {"Movement", true, {0, 0}, 0, {0, 0}, 0},
      {"Throttle", true, {}, 1.7f, {}, 1.0f},
      {"Throttle", true, {}, -2.5f, {}, -1.0f},
      {"Throttle", false, {}, -2.5f, {}, -2.5f},
      {"Throttle", true, {}, 0.4f, {}, 0.4f},
      // The avatar's type decides what is copied, not the device's.
      {"Throttle", true, {5.0f, 5.0f}, 0.25f, {}, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " normalize " << c.normalize << " dir (" << c.direction.x
                                    << ", " << c.direction.y << ") axis " << c.axis);
    InputTree t = BuildTree({"Gamepad"});
    AvatarOverallInput* avatar = MakeAvatar();
    // The post-processor finds the avatar through the camera above it in the tree, so this link is
    // what joins the devices to the avatar.
    t.camera->ControllableAvatar = avatar;
    t.post->AvatarInputName = c.input;
    t.post->NormalizeMagnitude = c.normalize;
    // Captures the case by value, so the poll does not depend on the loop's variable.
    t.device("Gamepad")->poll = [c](Virtual& v) {
      v.Direction = c.direction;
      v.Axis = c.axis;
    };
    // The first step may pass before the post-processor has had its first frame; the second one is
    // sure to copy the values.
    Steps(2);
    const Virtual* got = avatar->Find(c.input);
    EXPECT_NEAR(got->Direction.x, c.wantDirection.x, 1e-5f);
    EXPECT_NEAR(got->Direction.y, c.wantDirection.y, 1e-5f);
    EXPECT_FLOAT_EQ(got->Axis, c.wantAxis);
    Object::DestroyImmediate(avatar->gameObject());
    Object::DestroyImmediate(t.rig);
  }
}

TEST_F(Postprocess, ButtonPressAndReleaseReachTheAvatarOnce) {
  InputTree t = BuildTree({"Keyboard"});
  AvatarOverallInput* avatar = MakeAvatar();
  t.camera->ControllableAvatar = avatar;
  t.post->AvatarInputName = "Jump";
  bool held = false;
  // Passes on the held state in every step, so the holder has to tell a change from a repeat:
  // three steps with the button held still make one press.
  t.device("Keyboard")->poll = [&](Virtual& v) { v.SetIsPressed(held); };
  int presses = 0, releases = 0;
  avatar->Find("Jump")->OnPress.AddListener([&] { ++presses; });
  avatar->Find("Jump")->OnRelease.AddListener([&] { ++releases; });

  held = true;
  Steps(3);
  EXPECT_TRUE(avatar->Find("Jump")->isPressed());
  held = false;
  Steps(3);
  EXPECT_FALSE(avatar->Find("Jump")->isPressed());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(Postprocess, MissingCameraAvatarOrInputLogsOnceAndStillRunsTheHub) {
  struct Case {
    const char* what;
    bool camera, avatar;
    const char* input;
  };
  const Case cases[] = {
      {"no camera above", false, false, "Movement"},
      {"camera drives nobody", true, false, "Movement"},
      {"avatar lacks the input", true, true, "Sprint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputTree t = BuildTree({"Gamepad"}, c.camera);
    AvatarOverallInput* avatar = MakeAvatar();
    if (c.avatar) t.camera->ControllableAvatar = avatar;
    t.post->AvatarInputName = c.input;
    Steps(1);  // physics steps reach it from its first frame on
    std::vector<std::string> polled;
    // Set after the warm-up step, so the list counts only the five steps below.
    t.device("Gamepad")->polled = &polled;
    Activate(t.device("Gamepad"), true);
    // Capturing starts before the first physics step that reaches the post-processor, so its one
    // warning falls inside the capture and the following steps must add none.
    LogCapture log;
    Steps(5);
    EXPECT_EQ(log.Count(LogLevel::Warning, "InputPostprocessController"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "looked up without the map's error line";
    EXPECT_EQ(polled.size(), 5u);
    EXPECT_EQ(t.hub->inputMode(), Mode::Gamepad);
    // The gamepad reports (0.5, 0) throughout, so a zero here shows that nothing was copied to
    // another input instead.
    EXPECT_EQ(avatar->Find("Movement")->Direction, Vector2()) << "nothing written anywhere";
    Object::DestroyImmediate(avatar->gameObject());
    Object::DestroyImmediate(t.rig);
  }
}

// The switch is global state shared by the post-processors: the first one turns it off, and the
// value found at that moment returns only when the last one is gone.
TEST_F(Postprocess, TouchToMouseSwitchIsOffWhileAnyLivesAndRestoredAfterTheLast) {
  for (bool initial : {true, false}) {
    SCOPED_TRACE(initial);
    engine::Input::SetSimulateMouseWithTouches(initial);
    // The switch changes as soon as the component is created; no frame is run in this test.
    InputTree a = BuildTree({"Keyboard"});
    EXPECT_FALSE(engine::Input::simulateMouseWithTouches());
    InputTree b = BuildTree({"Keyboard"});
    Object::DestroyImmediate(a.inputObject);
    EXPECT_FALSE(engine::Input::simulateMouseWithTouches()) << "another post-processor still needs it off";
    Object::DestroyImmediate(b.inputObject);
    EXPECT_EQ(engine::Input::simulateMouseWithTouches(), initial);
    // Starts a second round after the count has dropped to zero, which shows that the old value is
    // saved anew and not just once per run.
    InputTree c = BuildTree({"Keyboard"});
    EXPECT_FALSE(engine::Input::simulateMouseWithTouches()) << "a later one switches it off again";
    Object::DestroyImmediate(c.inputObject);
    EXPECT_EQ(engine::Input::simulateMouseWithTouches(), initial);
  }
}
