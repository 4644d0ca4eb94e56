// Input devices: control names read as values (keys, mouse, gamepads), axes from two controls,
// the touch widgets' zones, outputs and clamps, the touch button's late release, and the animators
// that show the widgets.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/controls/controls_types.h"
#include "game/controls/input_animators.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/touchscreen_controllers.h"
#include "tests/support/ui_fixture.h"

namespace game {
namespace {

using namespace engine;
using T = InputEventType;

// The tolerance for values that have passed through float scaling, such as pixels times a
// sensitivity of 0.01.
constexpr float kEps = 1e-4f;

// The helpers queue events for the next frame, Frame() plays them into Input, and then the test
// reads a device or calls its Process() by hand. An event queued after Frame() therefore shows
// only after the following one.
class DevicesTest : public engine::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterControlsTypes();
  }

  // Events for the frame to come.
  void Key(KeyCode key, bool down) {
    InputEvent e;
    e.type = down ? T::KeyDown : T::KeyUp;
    e.key = key;
    script->Add(nextFrame(), e);
  }
  void Mouse(T type, Vector2 p, int button = 0) {
    InputEvent e;
    e.type = type;
    e.button = button;
    e.position = p;
    script->Add(nextFrame(), e);
  }
  void Scroll(float y) {
    InputEvent e;
    e.type = T::Scroll;
    e.delta = Vector2(0, y);
    script->Add(nextFrame(), e);
  }
  // A stick uses both components of the value, a trigger only x.
  void Pad(GamepadControl control, Vector2 value, int pad = 0) {
    InputEvent e;
    e.type = T::GamepadControl;
    e.pad = pad;
    e.control = control;
    e.value = value;
    script->Add(nextFrame(), e);
  }
  void ConnectPad(int pad = 0) {
    InputEvent e;
    e.type = T::GamepadConnect;
    e.pad = pad;
    script->Add(nextFrame(), e);
  }
  void Finger(T type, Vector2 p, int finger = 0) { At(nextFrame(), type, p, finger); }

  /// A widget on a full-screen canvas whose touch zone is the anchor box (screen fractions).
  template <class W>
  W* Widget(Vector2 anchorMin, Vector2 anchorMax) {
    // One canvas serves all widgets of a test and is made when first needed.
    if (!canvas) canvas = MakeCanvas();
    RectTransform* rt = RectTransform::Create("Touchscreen", canvas->transform());
    // With both offsets at zero the rect is exactly the anchor box: anchors (0, 0) to (0.5, 0.5)
    // on the 1080x1920 screen cover 540 by 960 pixels.
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetOffsetMin(Vector2::zero);
    rt->SetOffsetMax(Vector2::zero);
    return rt->gameObject()->AddComponent<W>();
  }

  // One device is kept for the whole test, so a changed DeviceIndex or control name carries over
  // to later calls.
  MechanicalAxisController* device() {
    if (!device_) device_ = GameObject::Create("Keyboard")->AddComponent<MechanicalAxisController>();
    return device_;
  }

  Canvas* canvas = nullptr;
  MechanicalAxisController* device_ = nullptr;
};

TEST_F(DevicesTest, AnalogButtonReadsEachKindOfNameAndInvertsOnlyAxesAndGamepads) {
  ConnectPad();
  Pad(GamepadControl::LeftTrigger, Vector2(0.8f, 0));
  Pad(GamepadControl::LeftStick, Vector2(0.6f, -0.8f));
  Key(KeyCode::W, true);
  Mouse(T::MouseDown, Vector2(100, 100), 1);
  // This frame gives the mouse a known position, (100, 100), from which the next move is measured.
  Frame();
  Mouse(T::MouseMove, Vector2(130, 80));
  Scroll(2.0f);
  // Held keys, buttons and gamepad values last from the frame before, while mouse movement and
  // scrolling belong to this frame alone, so they are queued last.
  Frame();
  // The move is 30 pixels right and 20 down and the axes read a tenth of that, 3 and -2.
  ASSERT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  ASSERT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);

  struct Case {
    const char* name;
    bool invert;
    float expected;
  };
  // Inverting changes the sign of what was read, so Mouse Y at -2 gives 2 and the stick's y at
  // -0.8 gives 0.8. Key names match in either case, and an empty name or None reads as 0.
  const Case cases[] = {
      {"", false, 0},
      {"None", true, 0},
      {"MouseRight", false, 1},
      {"MouseRight", true, 1},  // mouse buttons are never inverted
      {"MouseLeft", false, 0},
      {"MouseMiddle", false, 0},
      {"Mouse X", false, 3},
      {"Mouse X", true, -3},
      {"Mouse Y", true, 2},
      {"Mouse ScrollWheel", false, 2},
      {"Mouse ScrollWheel", true, -2},
      {"W", false, 1},
      {"W", true, 1},  // keys are never inverted
      {"w", false, 1},
      {"S", false, 0},
      {"left shift", false, 0},
      {"leftTrigger", false, 0.8f},
      {"leftTrigger", true, -0.8f},
      {"leftStick/x", false, 0.6f},
      {"leftStick/y", true, 0.8f},
      {"rightTrigger", false, 0},
      {"paddle", false, 0},  // unknown to the gamepad too
  };
  // The table is read under one capture, so the single error for 'paddle' also proves that no
  // other row logged one.
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.invert ? " inverted" : ""));
    EXPECT_NEAR(device()->GetAnalogButton(c.name, c.invert), c.expected, kEps);
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "unknown gamepad control 'paddle'"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "key names never reach the gamepad, gamepad names never the keys";

  // An index without a pad reads as 0 and does not fall back to the connected one; keys do not
  // depend on the index.
  device()->DeviceIndex = 1;  // only one pad is connected
  EXPECT_FLOAT_EQ(device()->GetAnalogButton("leftTrigger", false), 0.0f);
  EXPECT_FLOAT_EQ(device()->GetAnalogButton("W", false), 1.0f);
  device()->DeviceIndex = -1;
  EXPECT_FLOAT_EQ(device()->GetAnalogButton("leftTrigger", false), 0.0f);
}

TEST_F(DevicesTest, ButtonIsPastTheThresholdAndInvertedOnlyForSignedControls) {
  ConnectPad();
  Key(KeyCode::Space, true);
  Mouse(T::MouseDown, Vector2(10, 10), 0);
  Frame();
  struct Case {
    const char* name;
    float value;  // raw left trigger and stick y this row
    bool invert;
    bool expected;
  };
  // Inversion flips the value before it is compared with 0.5: the stick at -0.8 becomes 0.8 and
  // counts as pressed, while a trigger at 0.8 becomes -0.8 and does not.
  const Case cases[] = {
      {"leftTrigger", 0.8f, false, true},
      {"leftTrigger", 0.3f, false, false},
      {"leftTrigger", 0.5f, false, false},   // strictly past the threshold
      {"leftTrigger", 0.8f, true, false},    // inverted, a trigger (0..1) is never pressed
      {"leftStick/y", -0.8f, true, true},    // inverted: pressed the negative way, below -0.5
      {"leftStick/y", -0.3f, true, false},
      {"leftStick/y", -0.8f, false, false},
      {"leftStick/y", 0.8f, true, false},
      {"space", 0.0f, false, true},
      {"space", 0.0f, true, false},  // a held key reads 1, never below -0.5
      {"MouseLeft", 0.0f, true, false},
      {"", 0.8f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.value) + (c.invert ? " inverted" : ""));
    // Both controls are set from the row's one value and the name picks which is read; the trigger
    // is cut at 0 because it has no negative side.
    Pad(GamepadControl::LeftTrigger, Vector2(std::max(c.value, 0.0f), 0));
    Pad(GamepadControl::LeftStick, Vector2(0, c.value));
    Frame();
    EXPECT_EQ(device()->GetButton(c.name, c.invert, 0.5f), c.expected);
  }

  // The button device writes through the state property: one press and one release.
  auto* button = GameObject::Create("Button")->AddComponent<MechanicalButtonController>();
  button->Name = "leftTrigger";
  int presses = 0, releases = 0;
  button->VirtualInput.OnPress.AddListener([&] { ++presses; });
  button->VirtualInput.OnRelease.AddListener([&] { ++releases; });
  // Two frames pressed and two released: the state is written four times, but the events must fire
  // only when it changes.
  for (float trigger : {0.9f, 1.0f, 0.1f, 0.0f}) {
    Pad(GamepadControl::LeftTrigger, Vector2(trigger, 0));
    Frame();
    button->Process();
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(DevicesTest, AxisSubtractsTwoControlsOrReadsOneSignedControl) {
  ConnectPad();
  Pad(GamepadControl::LeftStick, Vector2(0.5f, -0.8f));
  Frame();
  struct Case {
    bool w, s;  // keys held this row
    const char* negative;
    const char* positive;
    bool invert;
    float sensitivity;
    float expected;
  };
  // With two different names the result is (positive - negative) times the sensitivity, negated
  // when inverted. An empty name on either side makes the whole axis 0, even with the other key
  // held. The same name twice is read as one signed control: 0.5 times 2 gives 1, where a
  // difference would always give 0.
  const Case cases[] = {
      {true, false, "S", "W", false, 1, 1},
      {false, true, "S", "W", false, 1, -1},
      {true, true, "S", "W", false, 1, 0},
      {false, false, "S", "W", false, 1, 0},
      {true, false, "S", "W", true, 1, -1},
      {true, true, "S", "W", true, 1, 0},
      {true, false, "S", "W", false, 2.5f, 2.5f},
      {true, false, "", "W", false, 1, 0},
      {true, false, "S", "", false, 1, 0},
      {false, false, "leftStick/x", "leftStick/x", false, 2, 1},
      {false, false, "leftStick/x", "leftStick/x", true, 2, -1},
      {false, false, "leftStick/y", "leftStick/y", false, 1, -0.8f},
      // Two names: each control clamped to 0..1 before the difference.
      {false, false, "leftStick/x", "leftStick/y", false, 1, -0.5f},
      {false, false, "W", "leftTrigger", false, 1, 0},
  };
  // The keys' present state is remembered so that an event is queued only when a row changes it.
  bool w = false, s = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.negative) + " / " + c.positive + (c.w ? " W" : "") + (c.s ? " S" : "") +
                 (c.invert ? " inverted" : ""));
    // The assignment inside the call updates the remembered state and passes it on as the event.
    if (c.w != w) Key(KeyCode::W, w = c.w);
    if (c.s != s) Key(KeyCode::S, s = c.s);
    Frame();
    EXPECT_NEAR(device()->GetAxis(c.negative, c.positive, c.invert, c.sensitivity), c.expected, kEps);
  }

  // The devices write what GetAxis gives.
  Key(KeyCode::W, true);
  Key(KeyCode::D, true);
  Frame();
  auto* direction = GameObject::Create("Direction")->AddComponent<MechanicalDirection2DController>();
  direction->HorizontalNegativeName = "A";
  direction->HorizontalPositiveName = "D";
  direction->HorizontalSensitivity = 0.5f;
  direction->VerticalNegativeName = "S";
  direction->VerticalPositiveName = "W";
  direction->VerticalInvert = true;
  direction->Process();
  // D held gives 1, halved by the sensitivity; W held gives 1 and is turned to -1 by the vertical
  // inversion.
  EXPECT_NEAR(direction->VirtualInput.Direction.x, 0.5f, kEps);
  EXPECT_NEAR(direction->VirtualInput.Direction.y, -1.0f, kEps);
  device()->NegativeName = "leftStick/x";
  device()->PositiveName = "leftStick/x";
  // The stick still holds the x of 0.5 from the start of the test, since a gamepad value stays
  // until another event replaces it.
  device()->Process();
  EXPECT_NEAR(device()->VirtualInput.Axis, 0.5f, kEps);
}

TEST_F(DevicesTest, MouseLookAxesReadZeroWhileAFingerIsOnTheScreen) {
  Key(KeyCode::W, true);
  // A first position, so that the later move has something to be measured from.
  Mouse(T::MouseMove, Vector2(100, 100));
  Frame();
  Finger(T::TouchBegin, Vector2(500, 500));
  // The mouse moves in the very frame the finger goes down, so a 0 below comes from the touch and
  // not from a still mouse.
  Mouse(T::MouseMove, Vector2(140, 130));
  Scroll(1.0f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  ASSERT_NE(Input::GetAxis("Mouse X"), 0.0f) << "the mouse did move this frame";
  EXPECT_FLOAT_EQ(device()->GetAxis("Mouse X", "Mouse X", false, 1), 0.0f);
  EXPECT_FLOAT_EQ(device()->GetAxis("Mouse Y", "Mouse Y", true, 1), 0.0f);
  // W is held and would give 1 by itself, but one mouse look name is enough to silence the whole
  // axis.
  EXPECT_FLOAT_EQ(device()->GetAxis("Mouse Y", "W", false, 1), 0.0f) << "either name";
  EXPECT_FLOAT_EQ(device()->GetAxis("S", "W", false, 1), 1.0f) << "keys still read";
  // Scrolling is not a look axis and still reads during a touch.
  EXPECT_FLOAT_EQ(device()->GetAxis("Mouse ScrollWheel", "Mouse ScrollWheel", false, 1), 1.0f);

  Finger(T::TouchEnd, Vector2(500, 500));
  Frame();
  Mouse(T::MouseMove, Vector2(530, 500));  // the finger left the mouse at (500, 500)
  Frame();
  ASSERT_EQ(Input::touchCount(), 0);
  // The 30 pixels from where the finger ended read as 3, doubled by the sensitivity.
  EXPECT_FLOAT_EQ(device()->GetAxis("Mouse X", "Mouse X", false, 2), 6.0f);
}

// Joystick in the lower-left quarter: x below 540, y below 960 on the 1080x1920 screen.
TEST_F(DevicesTest, JoystickDirectionFromTheTouchDownPointAtMostLengthOne) {
  auto* stick = Widget<TouchscreenJoystickController>(Vector2(0, 0), Vector2(0.5f, 0.5f));
  EXPECT_EQ(stick->VirtualInput.Type, AvatarOverallInput::InputType::Direction);
  struct Step {
    T type;
    Vector2 at;
    Vector2 direction;
  };
  // The direction is the offset from (200, 300) times 0.01. At (250, 260) that is (0.5, -0.4),
  // shorter than 1 and left alone; at (400, 500) it is (2, 2), scaled back to length 1. At x = 700
  // the finger is past the zone's edge at 540, so the output is zero although it is still down.
  const Step steps[] = {
      {T::TouchBegin, {200, 300}, {0, 0}},
      {T::TouchMove, {300, 300}, {1, 0}},          // 100 px at 0.01
      {T::TouchMove, {500, 300}, {1, 0}},          // 300 px: still length 1
      {T::TouchMove, {250, 260}, {0.5f, -0.4f}},   // inside the unit circle, as it is
      {T::TouchMove, {400, 500}, {0.70711f, 0.70711f}},
      {T::TouchMove, {700, 300}, {0, 0}},          // slid out of the zone
      {T::TouchEnd, {700, 300}, {0, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.at.x << ", " << s.at.y);
    Finger(s.type, s.at);
    Frame();
    stick->Process();
    EXPECT_NEAR(stick->VirtualInput.Direction.x, s.direction.x, kEps);
    EXPECT_NEAR(stick->VirtualInput.Direction.y, s.direction.y, kEps);
  }
  EXPECT_FALSE(stick->IsActive());

  // Inverted and with its own sensitivities.
  stick->HorizontalInvert = true;
  stick->VerticalSensitivity = 0.002f;
  Finger(T::TouchBegin, {100, 100});
  Frame();
  Finger(T::TouchMove, {130, 200});
  Frame();
  stick->Process();
  // 30 pixels at the default 0.01 give 0.3, inverted; 100 pixels at 0.002 give 0.2.
  EXPECT_NEAR(stick->VirtualInput.Direction.x, -0.3f, kEps);
  EXPECT_NEAR(stick->VirtualInput.Direction.y, 0.2f, kEps);
  Finger(T::TouchEnd, {130, 200});
  // The second frame lets the ended touch drop out of the input before Process looks for one.
  Frame(2);
  stick->Process();
  EXPECT_FALSE(stick->IsActive());
}

TEST_F(DevicesTest, JoystickStartIsTakenOnTheTouchDownFrameOnlyAndKeptOnASlideIn) {
  auto* stick = Widget<TouchscreenJoystickController>(Vector2(0, 0), Vector2(0.5f, 0.5f));
  // A finger down in a frame without a physics step: the start is still where it went down.
  Finger(T::TouchBegin, {200, 300});
  Frame();
  Finger(T::TouchMove, {250, 300});
  Frame();
  // Process first runs when the finger is already at 250. A start taken here would give a
  // direction of 0, not (250 - 200) * 0.01 = 0.5.
  stick->Process();
  EXPECT_NEAR(stick->StartPosition.x, 200, kEps);
  EXPECT_NEAR(stick->VirtualInput.Direction.x, 0.5f, kEps);
  Finger(T::TouchEnd, {250, 300});
  Frame(2);
  stick->Process();

  // A finger that goes down outside and slides in keeps the last start.
  Finger(T::TouchBegin, {800, 300});
  Frame();
  stick->Process();
  // The finger is at x = 800, outside the zone, so the stick stays idle and takes no new start.
  EXPECT_FALSE(stick->IsActive());
  Finger(T::TouchMove, {260, 340});
  Frame();
  stick->Process();
  EXPECT_NEAR(stick->StartPosition.x, 200, kEps);
  EXPECT_NEAR(stick->StartPosition.y, 300, kEps);
  // Measured from the earlier touch's start at (200, 300), the finger at (260, 340) gives 60 and
  // 40 pixels, or 0.6 and 0.4.
  EXPECT_NEAR(stick->VirtualInput.Direction.x, 0.6f, kEps);
  EXPECT_NEAR(stick->VirtualInput.Direction.y, 0.4f, kEps);
}

TEST_F(DevicesTest, WidgetsTakeTheFirstTouchInsideTheirZone) {
  // Right half: x from 540, the whole height; the zone is read at every step.
  auto* pad = Widget<TouchscreenTrackpadController>(Vector2(0.5f, 0), Vector2(1, 1));
  Finger(T::TouchBegin, {100, 100}, 0);    // outside
  Finger(T::TouchBegin, {600, 1000}, 1);   // first inside
  Finger(T::TouchBegin, {900, 1500}, 2);   // second inside
  Frame();
  // The three fingers move by different amounts, so the output tells which of them the widget
  // followed.
  Finger(T::TouchMove, {150, 150}, 0);
  Finger(T::TouchMove, {610, 990}, 1);
  Finger(T::TouchMove, {960, 1500}, 2);
  Frame();
  pad->Process();
  EXPECT_NEAR(pad->VirtualInput.Direction.x, 10, kEps);
  EXPECT_NEAR(pad->VirtualInput.Direction.y, -10, kEps);

  // The zone now begins at x = 810, which leaves only the third finger inside. No frame runs in
  // between, so Process reads the same movements again: 960 - 900 = 60.
  pad->GetComponent<RectTransform>()->SetAnchors(Vector2(0.75f, 0), Vector2(1, 1));
  pad->Process();
  EXPECT_NEAR(pad->VirtualInput.Direction.x, 60, kEps) << "the zone follows the anchors";

  // The edges: min inside, max outside.
  pad->GetComponent<RectTransform>()->SetAnchors(Vector2(0, 0), Vector2(150.0f / 1080.0f, 1));
  pad->Process();
  EXPECT_TRUE(pad->VirtualInput.Direction == Vector2::zero) << "x = 150 is on the max edge";
  // The zone is now x 150 to 540, and the first finger, standing at 150 after moving 50, counts as
  // inside.
  pad->GetComponent<RectTransform>()->SetAnchors(Vector2(150.0f / 1080.0f, 0), Vector2(0.5f, 1));
  pad->Process();
  EXPECT_NEAR(pad->VirtualInput.Direction.x, 50, kEps) << "x = 150 is on the min edge";
}

TEST_F(DevicesTest, SteerAxisClampsAndResetsItsStartWithoutATouch) {
  auto* steer = Widget<TouchscreenSteerController>(Vector2(0, 0), Vector2(1, 0.5f));
  EXPECT_EQ(steer->VirtualInput.Type, AvatarOverallInput::InputType::Axis);
  struct Step {
    T type;
    Vector2 at;
    bool invert;
    float axis;
  };
  // The axis is the horizontal offset from x = 300 times 0.01, held within -1 and 1 and then
  // inverted: 280 gives -0.2, which becomes 0.2, and 700 gives 4, cut to 1, which becomes -1.
  const Step steps[] = {
      {T::TouchBegin, {300, 500}, false, 0},
      {T::TouchMove, {350, 900}, false, 0.5f},  // only x counts
      {T::TouchMove, {700, 500}, false, 1},     // clamped
      {T::TouchMove, {50, 500}, false, -1},
      {T::TouchMove, {280, 500}, true, 0.2f},
      {T::TouchMove, {700, 500}, true, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.at.x << (s.invert ? " inverted" : ""));
    steer->Invert = s.invert;
    Finger(s.type, s.at);
    Frame();
    steer->Process();
    EXPECT_NEAR(steer->VirtualInput.Axis, s.axis, kEps);
    // The start must not follow the finger, or the axis would measure movement in place of offset.
    EXPECT_NEAR(steer->StartPosition.x, 300, kEps);
  }
  Finger(T::TouchEnd, {700, 500});
  Frame(2);
  steer->Process();
  EXPECT_FLOAT_EQ(steer->VirtualInput.Axis, 0.0f);
  // The steer clears its start once no touch is left, whereas the joystick keeps its last one for
  // a finger that slides in.
  EXPECT_TRUE(steer->StartPosition == Vector2::zero);
}

TEST_F(DevicesTest, TrackpadGivesTheMovementSinceTheLastFrameUnbounded) {
  auto* pad = Widget<TouchscreenTrackpadController>(Vector2(0, 0), Vector2(1, 1));
  EXPECT_EQ(pad->VirtualInput.Type, AvatarOverallInput::InputType::Direction);
  pad->HorizontalInvert = true;
  pad->VerticalSensitivity = 2;
  struct Step {
    T type;
    Vector2 at;
    Vector2 direction;
  };
  // Each row is measured from the row before, not from the touch-down point: (30, -10) becomes
  // (-30, -20) with x inverted and y doubled. The jump of 400 pixels is passed on whole, and a
  // finger held still gives 0.
  const Step steps[] = {
      {T::TouchBegin, {500, 500}, {0, 0}},
      {T::TouchMove, {530, 490}, {-30, -20}},
      {T::TouchMove, {930, 690}, {-400, 400}},
      {T::TouchMove, {930, 690}, {0, 0}},  // held still
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.at.x << ", " << s.at.y);
    Finger(s.type, s.at);
    Frame();
    pad->Process();
    EXPECT_NEAR(pad->VirtualInput.Direction.x, s.direction.x, kEps);
    EXPECT_NEAR(pad->VirtualInput.Direction.y, s.direction.y, kEps);
  }
  Finger(T::TouchEnd, {930, 690});
  Frame(2);
  pad->Process();
  EXPECT_TRUE(pad->VirtualInput.Direction == Vector2::zero);
}

// Here the widget is driven by pointer events and frames alone, with no call to Process(). The
// counters are running totals over a test, so a repeated or missing event shows in every later
// step.
class TouchButtonTest : public DevicesTest {
 protected:
  void SetUp() override {
    DevicesTest::SetUp();
    canvas = MakeCanvas();
    Button* ui = MakeButton(canvas->transform(), "Touchscreen", Rect(100, 100, 200, 200));
    button = ui->gameObject()->AddComponent<TouchscreenButtonController>();
    button->VirtualInput.OnPress.AddListener([this] { ++presses; });
    button->VirtualInput.OnRelease.AddListener([this] { ++releases; });
    // The trigger must exist before the first press, or that press would not reach the widget.
    Frame();  // Start adds the pointer trigger
  }

  struct Step {
    std::vector<T> mouse;  // mouse events this frame, at the button
    bool pressed;          // after the frame
    int presses, releases;
  };
  void Play(const std::vector<Step>& steps) {
    int frame = 0;
    for (const Step& s : steps) {
      // The frame number tells apart steps that hold the same events.
      SCOPED_TRACE(testing::Message() << "frame " << frame++);
      // All events of a step go into one frame, at the centre of the button's 100 to 300 square.
      for (T type : s.mouse) Mouse(type, Vector2(200, 200));
      Frame();
      EXPECT_EQ(button->VirtualInput.isPressed(), s.pressed);
      EXPECT_EQ(presses, s.presses);
      EXPECT_EQ(releases, s.releases);
    }
  }

  TouchscreenButtonController* button = nullptr;
  int presses = 0, releases = 0;
};

TEST_F(TouchButtonTest, ATapShorterThanAFrameIsSeenPressedForAFrame) {
  // Start must add one trigger and no more, since a second would deliver each press twice. It also
  // finds the Button on the same object, which the test never assigned.
  EXPECT_EQ(button->GetComponents<EventTrigger>().size(), 1u);
  EXPECT_EQ(button->button.Get(), button->GetComponent<Button>());
  Play({
      {{T::MouseDown, T::MouseUp}, true, 1, 0},
      {{}, false, 1, 1},
      {{}, false, 1, 1},
  });
}

TEST_F(TouchButtonTest, APressInTheReleaseFrameIsNotLost) {
  // The press count stays at 1 through the second MouseDown: the state never left pressed, so
  // there is no change to report. The second MouseUp again waits a frame before the release.
  Play({
      {{T::MouseDown}, true, 1, 0},
      {{}, true, 1, 0},
      {{T::MouseUp}, true, 1, 0},   // the release waits a frame
      {{T::MouseDown}, true, 1, 0},  // pressed again before it came: still down
      {{}, true, 1, 0},
      {{T::MouseUp}, true, 1, 0},
      {{}, false, 1, 1},
  });
}

TEST_F(TouchButtonTest, AFingerOnTheButtonPressesItAndAReleaseDuringADisableIsNotKept) {
  Finger(T::TouchBegin, Vector2(150, 150));
  Frame();
  EXPECT_TRUE(button->VirtualInput.isPressed());
  Finger(T::TouchEnd, Vector2(150, 150));
  Frame();
  EXPECT_TRUE(button->VirtualInput.isPressed());
  // The release is still waiting for the next frame here, so disabling has to carry it out at
  // once; otherwise the button would stay pressed.
  button->SetEnabled(false);
  EXPECT_FALSE(button->VirtualInput.isPressed()) << "a disabled button gets no frame to release in";
  EXPECT_EQ(releases, 1);
}

// Animators

class AnimatorTest : public DevicesTest {
 protected:
  /// A widget whose rect is its zone, placed around the zone's centre.
  template <class W>
  W* Area(Vector2 anchorMin, Vector2 anchorMax) {
    W* widget = Widget<W>(anchorMin, anchorMax);
    auto* rt = widget->template GetComponent<RectTransform>();
    // The pivot goes to the centre so that children's local positions count from the middle of the
    // zone; the offsets are zeroed again to keep the rect on its anchors.
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetOffsetMin(Vector2::zero);
    rt->SetOffsetMax(Vector2::zero);
    return widget;
  }
  static Image* Graphic(Transform* parent, const char* name, float size, Color color) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->SetSizeDelta(Vector2(size, size));
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->SetColor(color);
    return image;
  }
  static void ExpectLocal(const Transform* t, Vector2 expected) {
    EXPECT_NEAR(t->localPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(t->localPosition().y, expected.y, 1e-3f);
  }
  // Hiding is done through the colour: the object stays active and all four channels are 0.
  static bool Hidden(const engine::Graphic* g) {
    const Color c = g->color();
    return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
  }
};

TEST_F(AnimatorTest, ButtonAnimatorShowsTheHubsCurrentButton) {
  std::string why;
  // The smallest controller that can hold the bool the widget writes. Its one state has no clip,
  // so the resolver has nothing to find and returns null.
  auto controller = AnimatorController::FromJsonText(
      R"({"type": "AnimatorController", "name": "Button",
          "parameters": [{"name": "IsPressed", "type": "Bool", "default": 0}],
          "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle"}]}]})",
      [](const std::string&) { return nullptr; }, why);
  ASSERT_NE(controller, nullptr) << why;
  GameObject* go = GameObject::Create("JumpButton");
  auto* animator = go->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(controller);
  auto* shows = go->AddComponent<InputButtonAnimator>();
  auto* hub = GameObject::Create("Jump")->AddComponent<InputHubController>();
  shows->hub = hub;
  Frame();
  // The test never assigns the animator; the component finds it on its own object.
  EXPECT_EQ(shows->animator.Get(), animator);
  EXPECT_FALSE(animator->GetBool("IsPressed"));
  // The state is written before each frame and read after it, so the parameter has to follow
  // within that frame, both on and off.
  for (bool pressed : {true, true, false}) {
    hub->Input().SetIsPressed(pressed);
    Frame();
    EXPECT_EQ(animator->GetBool("IsPressed"), pressed);
  }
  shows->hub = nullptr;
  Frame();  // no hub: nothing to show, nothing thrown
}

TEST_F(AnimatorTest, JoystickAnimatorPlacesBaseAndKnobWhileActiveAndHidesOtherwise) {
  // Zone and rect: the lower-left quarter (540 x 960), pivot at its centre (270, 480).
  auto* stick = Area<TouchscreenJoystickController>(Vector2(0, 0), Vector2(0.5f, 0.5f));
  // Two different colours show that each graphic gets its own back and not the other's.
  const Color baseColor(0.2f, 0.4f, 0.6f, 0.8f), knobColor(1, 0.5f, 0, 1);
  Image* base = Graphic(stick->transform(), "Base", 200, baseColor);
  // The knob is a child of the base, so its local position is its offset from the touch-down
  // point.
  Image* knob = Graphic(base->transform(), "Button", 80, knobColor);
  auto* shows = stick->gameObject()->AddComponent<TouchscreenJoystickAnimator>();
  shows->Base = base;
  shows->Button = knob;
  shows->Controller = stick;
  // The first frame finds the rect and the canvas and hides the graphics, since nothing touches
  // the stick yet.
  Frame();
  EXPECT_EQ(shows->joystickRect.Get(), stick->GetComponent<RectTransform>());
  EXPECT_EQ(shows->canvas.Get(), canvas);
  EXPECT_TRUE(Hidden(base) && Hidden(knob));

  Finger(T::TouchBegin, {200, 300});
  Frame();
  stick->Process();
  Finger(T::TouchMove, {250, 260});
  Frame();
  stick->Process();
  Frame();  // shown the frame after
  EXPECT_TRUE(base->color() == baseColor);
  EXPECT_TRUE(knob->color() == knobColor);
  // The touch-down point (200, 300) less the zone's centre (270, 480) gives (-70, -180).
  ExpectLocal(base->transform(), Vector2(200 - 270, 300 - 480));
  // The stick's direction (0.5, -0.4) times 200, the base's size, puts the knob at (100, -80).
  ExpectLocal(knob->transform(), Vector2(0.5f * 200, -0.4f * 200));

  Finger(T::TouchEnd, {250, 260});
  Frame(2);
  stick->Process();
  Frame();
  EXPECT_TRUE(Hidden(base) && Hidden(knob));
  ExpectLocal(base->transform(), Vector2(-70, -180));  // nothing moves while idle
  ExpectLocal(knob->transform(), Vector2(100, -80));

  Finger(T::TouchBegin, {100, 100});
  Frame();
  Finger(T::TouchMove, {100, 200});
  Frame();
  stick->Process();
  Frame();
  // The graphics were transparent just before this touch, so a colour read again on showing would
  // leave them invisible.
  EXPECT_TRUE(base->color() == baseColor) << "the kept colour, not the transparent one";
  // 100 pixels straight up give a direction of (0, 1), so the knob sits a full 200 above the base.
  ExpectLocal(knob->transform(), Vector2(0, 200));
}

TEST_F(AnimatorTest, SteerAnimatorTurnsAboutLocalZByTheAxisKeepingTheOtherAngles) {
  // Zone and rect: the lower half (1080 x 960), pivot at (540, 480).
  auto* steer = Area<TouchscreenSteerController>(Vector2(0, 0), Vector2(1, 0.5f));
  const Color color(0.1f, 0.9f, 0.3f, 0.7f);
  Image* wheel = Graphic(steer->transform(), "Steer", 300, color);
  // A tilt about x that must survive, so a component that rebuilt the rotation from the steering
  // angle alone would fail.
  wheel->transform()->SetLocalEulerAngles(Vector3(10, 0, 0));
  auto* shows = steer->gameObject()->AddComponent<TouchscreenSteerAnimator>();
  shows->Steer = wheel;
  shows->Controller = steer;
  Frame();
  EXPECT_EQ(shows->steerRect.Get(), steer->GetComponent<RectTransform>());
  EXPECT_TRUE(Hidden(wheel));

  struct Step {
    float x;
    float angle;  // about z, degrees
  };
  Finger(T::TouchBegin, {600, 400});
  Frame();
  steer->Process();
  // From the start at x = 600 full steering turns the wheel 45 degrees: 650 gives an axis of 0.5
  // and 22.5 degrees, while 400 and 1000 lie beyond the limits and give -45 and 45.
  for (const Step& s : {Step{650, 22.5f}, Step{400, -45}, Step{1000, 45}}) {
    SCOPED_TRACE(s.x);
    Finger(T::TouchMove, {s.x, 400});
    Frame();
    steer->Process();
    Frame();
    EXPECT_TRUE(wheel->color() == color);
    // The wheel stays at the touch-down point, (600, 400) less the pivot (540, 480), however far
    // the finger moves.
    ExpectLocal(wheel->transform(), Vector2(600 - 540, 400 - 480));
    const Quaternion expected = Quaternion::Euler(Vector3(10, 0, s.angle));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(Quaternion::Dot(wheel->transform()->localRotation(), expected)), 1.0f, 1e-4f);
  }
  Finger(T::TouchEnd, {1000, 400});
  Frame(2);
  steer->Process();
  Frame();
  EXPECT_TRUE(Hidden(wheel));
}

}  // namespace
}  // namespace game
