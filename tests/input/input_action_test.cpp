/*
 * Plays scripted keyboard and gamepad events frame by frame and checks how input actions answer
 * them. Events are queued for a coming frame, Frame plays them, and the fixture's recorder
 * collects the callbacks, which Take hands over and empties. An action in progress goes through
 * started, performed and canceled, and the tests pin down when each is raised: on a press, a
 * change of value, a release, an unplugged pad or a disable. Other tests read the pad directly by
 * control name and check how faulty names and events are reported.
 */
#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "tests/support/action_fixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kEps = 1e-4f;

void ExpectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
}

// Each Frame call plays one numbered frame of the script. The connection alone raises nothing; the
// stick events after it drive the action.
TEST_F(ActionTest, ScriptedGamepadStickDrivesValueActionUntilReleasedOrDisconnected) {
  script = ScriptedInput::Parse(R"({ "events": [
      { "frame": 1, "type": "gamepadConnect", "pad": 3 },
      { "frame": 2, "type": "gamepadControl", "pad": 3, "control": "leftStick", "x": 0.6, "y": 0.8 },
      { "frame": 3, "type": "gamepadControl", "pad": 3, "control": "leftStick", "x": 0.3, "y": 0 },
      { "frame": 4, "type": "gamepadControl", "pad": 3, "control": "leftStick", "x": 0, "y": 0 },
      { "frame": 5, "type": "gamepadControl", "pad": 3, "control": "leftStick", "x": 3, "y": 4 },
      { "frame": 6, "type": "gamepadDisconnect", "pad": 3 } ] })",
                                "pad.json");
  ASSERT_NE(script, nullptr);
  InputSystem::SetSource(script);
  InputAction move("Move", InputActionType::Value);
  move.AddBinding("<Gamepad>/leftStick").Enable();
  Record(move);

  Frame();
  ASSERT_EQ(Gamepad::all().size(), 1u);
  EXPECT_EQ(Gamepad::current()->id(), 3);
  EXPECT_THAT(Take(), IsEmpty());

  Frame();
  EXPECT_EQ(values.size(), 2u);
  // The size check above does not stop the test, so this guard keeps a short list from being
  // indexed past its end.
  if (values.size() == 2) ExpectNear(values[1], Vector2(0.6f, 0.8f));
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));
  // Read as a float, a stick gives its length: 0.6 and 0.8 make 1.0.
  EXPECT_NEAR(move.ReadValue<float>(), 1.0f, kEps);
  EXPECT_TRUE(move.IsPressed());

  // A smaller push keeps the action going with another performed, yet 0.3 is too little to read as
  // pressed. Progress depends on the value being non-zero, not on the press point.
  Frame();
  EXPECT_THAT(Take(), ElementsAre("performed"));
  ExpectNear(move.ReadValue<Vector2>(), Vector2(0.3f, 0.0f));
  EXPECT_FALSE(move.ReadValue<bool>());

  Frame();
  EXPECT_THAT(Take(), ElementsAre("canceled"));

  // (3, 4) has length 5 and is scaled to (0.6, 0.8), keeping its direction. The return to zero
  // ended the last run, so started is raised again.
  Frame();  // an overlong stick value is clipped to the unit circle
  ExpectNear(move.ReadValue<Vector2>(), Vector2(0.6f, 0.8f));
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));

  Frame();  // unplugging a held pad cancels
  EXPECT_TRUE(Gamepad::all().empty());
  EXPECT_EQ(Gamepad::current(), nullptr);
  EXPECT_THAT(Take(), ElementsAre("canceled"));
  ExpectNear(move.ReadValue<Vector2>(), Vector2());
}

TEST(GamepadSession, BadGamepadEventsAreLoggedAndSkipped) {
  struct Case {
    const char* event;
    const char* why;
  };
  // Each event has one fault, and the expected text is the part of the message that names it.
  const Case cases[] = {
      {R"({ "frame": 1, "type": "gamepadControl", "control": "thumb", "value": 1 })", "unknown gamepad control 'thumb'"},
      {R"({ "frame": 1, "type": "gamepadControl", "control": "rightStick", "x": 1 })", "needs both 'x' and 'y'"},
      {R"({ "frame": 1, "type": "gamepadControl", "control": "buttonSouth" })", "needs 'value'"},
      {R"({ "frame": 1, "type": "gamepadControl", "value": 1 })", "missing 'control'"},
      {R"({ "frame": 1, "type": "gamepadConnect", "pad": -1 })", "out of range"},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    // The event is wrapped in a whole document, so parsing succeeds with a non-null script that
    // holds no events.
    const auto s = ScriptedInput::Parse(std::string(R"({ "events": [ )") + c.event + " ] }", "pads.json");
    ASSERT_NE(s, nullptr) << c.event;
    EXPECT_EQ(s->eventCount(), 0) << c.event;
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1) << c.event;
    EXPECT_EQ(cap.Count(LogLevel::Error, "pads.json"), 1) << c.event;
  }
}

TEST_F(ActionTest, GamepadRecordsMotorsAndReadsControlsByName) {
  Pad(1, InputEventType::GamepadConnect);
  // A trigger uses only the x of its value. All three events fall in one frame and are applied
  // after the connection queued before them.
  PadControl(1, GamepadControl::RightTrigger, Vector2(1.7f, 0.0f));
  PadControl(1, GamepadControl::Dpad, Vector2(-1.0f, 0.0f));
  Frame();
  Gamepad* pad = Gamepad::current();
  ASSERT_NE(pad, nullptr);
  EXPECT_FLOAT_EQ(pad->ReadValue<float>("rightTrigger"), 1.0f);  // clamped to 0..1
  EXPECT_TRUE(pad->ReadValue<bool>("rightTrigger"));
  ExpectNear(pad->ReadValue<Vector2>("dpad"), Vector2(-1.0f, 0.0f));
  EXPECT_FALSE(pad->ReadValue<bool>("start"));
  {
    LogCapture cap;
    // An unknown name reads as zero and logs an error, so a misspelt control looks like one at
    // rest.
    EXPECT_FLOAT_EQ(pad->ReadValue<float>("paddle"), 0.0f);
    EXPECT_EQ(cap.Count(LogLevel::Error, "unknown gamepad control 'paddle'"), 1);
  }
  // Each motor is limited on its own: 2.0 becomes 1.0 while 0.25 stays as given.
  pad->SetMotorSpeeds(0.25f, 2.0f);
  EXPECT_FLOAT_EQ(pad->lowFrequencyMotor(), 0.25f);
  EXPECT_FLOAT_EQ(pad->highFrequencyMotor(), 1.0f);
  pad->ResetHaptics();
  EXPECT_FLOAT_EQ(pad->lowFrequencyMotor(), 0.0f);
  EXPECT_FLOAT_EQ(pad->highFrequencyMotor(), 0.0f);
}

TEST_F(ActionTest, GamepadComponentNamesReadTheSignedAxisOfSticksAndTheDpad) {
  Pad(1, InputEventType::GamepadConnect);
  PadControl(1, GamepadControl::LeftStick, Vector2(-0.6f, 0.8f));
  PadControl(1, GamepadControl::RightStick, Vector2(0.3f, -0.5f));
  PadControl(1, GamepadControl::Dpad, Vector2(0.0f, -1.0f));
  PadControl(1, GamepadControl::LeftTrigger, Vector2(0.7f, 0.0f));
  Frame();
  Gamepad* pad = Gamepad::current();
  ASSERT_NE(pad, nullptr);
  struct Case {
    const char* name;
    float value;  // as a float
    bool pressed;
  };
  // Component values keep their sign, and the press test uses that signed value: dpad/y at -1 is
  // fully pushed but not pressed, while leftStick/y at 0.8 is. A whole stick uses its length, so
  // (0.3, -0.5) gives the root of 0.34, about 0.583, and counts as pressed.
  const Case cases[] = {
      {"leftStick/x", -0.6f, false}, {"leftStick/y", 0.8f, true},   {"rightStick/x", 0.3f, false},
      {"rightStick/y", -0.5f, false}, {"dpad/x", 0.0f, false},      {"dpad/y", -1.0f, false},
      {"leftStick", 1.0f, true},      {"rightStick", 0.583095f, true},   {"leftTrigger", 0.7f, true},
  };
  LogCapture cap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(pad->ReadValue<float>(c.name), c.value, kEps);
    EXPECT_EQ(pad->ReadValue<bool>(c.name), c.pressed);
    ASSERT_TRUE(GamepadControlPathFromName(c.name).has_value());
  }
  // Read as a vector, a single component lands in x with y zero, even when it is the y of the
  // stick.
  ExpectNear(pad->ReadValue<Vector2>("leftStick/y"), Vector2(0.8f, 0.0f));
  ExpectNear(pad->ReadValue<Vector2>("leftStick"), Vector2(-0.6f, 0.8f));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);

  // Only the x and y of two-axis controls are components; the rest stay unknown (logged once each).
  for (const char* bad : {"leftTrigger/x", "leftStick/z", "leftStick/", "/x", "LeftStick/x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GamepadControlPathFromName(bad).has_value());
    EXPECT_FLOAT_EQ(pad->ReadValue<float>(bad), 0.0f);
    EXPECT_FLOAT_EQ(pad->ReadValue<float>(bad), 0.0f);
  }
  // Five bad names, each looked up once and read twice, leave five errors in all. Names are
  // case-sensitive, so 'LeftStick/x' is among them.
  EXPECT_EQ(cap.Count(LogLevel::Error, "unknown gamepad control"), 5);
}

TEST_F(ActionTest, ButtonActionStartsPerformsAndCancelsOncePerPress) {
  struct Case {
    const char* path;
    GamepadControl control;  // for gamepad paths
    float value;             // how far the control is pushed
    bool presses;
  };
  const Case cases[] = {
      {"<Keyboard>/space", GamepadControl::Start, 1.0f, true},
      {"<Gamepad>/buttonSouth", GamepadControl::ButtonSouth, 1.0f, true},
      {"<Gamepad>/rightTrigger", GamepadControl::RightTrigger, 0.7f, true},
      {"<Gamepad>/rightTrigger", GamepadControl::RightTrigger, 0.3f, false},  // below the press point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.value));
    // Clears keys and pads left by the previous case, then starts an empty script, so each row
    // begins from rest.
    InputSystem::Reset();
    script = std::make_shared<ScriptedInput>();
    InputSystem::SetSource(script);
    InputAction fire("Fire", InputActionType::Button);
    fire.AddBinding(c.path).Enable();
    Record(fire);

    // The press falls on the first of the five frames and the release three frames later, so the
    // control is down for the first three and the release edge comes on the fourth.
    const int f = nextFrame();
    const bool keyboard = std::string_view(c.path).starts_with("<Keyboard>");
    if (keyboard) {
      Key(f, KeyCode::Space, true);
      Key(f + 3, KeyCode::Space, false);
    } else {
      Pad(f, InputEventType::GamepadConnect);
      PadControl(f, c.control, Vector2(c.value, 0.0f));
      PadControl(f + 3, c.control, Vector2());
    }
    std::vector<bool> pressedThisFrame, held, releasedThisFrame;
    std::vector<Calls> calls;
    for (int i = 0; i < 5; ++i) {
      Frame();
      pressedThisFrame.push_back(fire.WasPressedThisFrame());
      held.push_back(fire.IsPressed());
      releasedThisFrame.push_back(fire.WasReleasedThisFrame());
      calls.push_back(Take());
    }
    if (c.presses) {
      EXPECT_THAT(pressedThisFrame, ElementsAre(true, false, false, false, false));
      EXPECT_THAT(held, ElementsAre(true, true, true, false, false));
      EXPECT_THAT(releasedThisFrame, ElementsAre(false, false, false, true, false));
      // Started and performed come in the same frame, and holding the button raises nothing more
      // until the release.
      EXPECT_THAT(calls, ElementsAre(Calls{"started", "performed"}, Calls{}, Calls{}, Calls{"canceled"}, Calls{}));
    } else {
      EXPECT_THAT(pressedThisFrame, ElementsAre(false, false, false, false, false));
      EXPECT_THAT(calls, ElementsAre(Calls{}, Calls{}, Calls{}, Calls{}, Calls{}));
    }
  }
}

TEST_F(ActionTest, WasdCompositeGivesNormalisedDirections) {
  struct Case {
    std::vector<KeyCode> keys;
    Vector2 expected;
  };
  // One over the square root of two: a diagonal has the same length as a single direction.
  const float d = 0.70710678f;
  // Opposite keys cancel before the length is evened out: W with S gives zero, and W with A and D
  // leaves plain up at full length.
  const Case cases[] = {
      {{KeyCode::W}, Vector2(0.0f, 1.0f)},
      {{KeyCode::D}, Vector2(1.0f, 0.0f)},
      {{KeyCode::W, KeyCode::D}, Vector2(d, d)},
      {{KeyCode::A, KeyCode::S}, Vector2(-d, -d)},
      {{KeyCode::W, KeyCode::S}, Vector2(0.0f, 0.0f)},
      {{KeyCode::W, KeyCode::A, KeyCode::D}, Vector2(0.0f, 1.0f)},
  };
  InputAction move("Move", InputActionType::Value);
  move.AddCompositeBinding("2DVector", {{"up", "<Keyboard>/w"},
                                        {"down", "<Keyboard>/s"},
                                        {"left", "<Keyboard>/a"},
                                        {"right", "<Keyboard>/d"}});
  move.Enable();
  for (const Case& c : cases) {
    // Each case takes two frames, one to press and one to release. The zero checked after the
    // release means the next case does not inherit a held key.
    const int f = nextFrame();
    for (KeyCode k : c.keys) Key(f, k, true);
    Frame();
    ExpectNear(move.ReadValue<Vector2>(), c.expected);
    for (KeyCode k : c.keys) Key(f + 1, k, false);
    Frame();
    ExpectNear(move.ReadValue<Vector2>(), Vector2());
  }
}

TEST_F(ActionTest, DisablingCancelsOnceAndStopsCallbacks) {
  InputActionMap map("Player");
  InputAction* move = map.AddAction("Move");
  move->AddBinding("<Gamepad>/leftStick");
  InputAction* jump = map.AddAction("Jump", InputActionType::Button);
  jump->AddBinding("<Keyboard>/space");
  map.Enable();
  EXPECT_TRUE(map.enabled());
  Record(*move);
  Record(*jump);

  Pad(nextFrame(), InputEventType::GamepadConnect);
  PadControl(nextFrame(), GamepadControl::LeftStick, Vector2(1.0f, 0.0f));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));

  // Canceled is raised inside the call, with no frame played in between. Jump was idle, so it
  // raises nothing.
  map.Disable();
  EXPECT_FALSE(map.enabled());
  EXPECT_THAT(Take(), ElementsAre("canceled"));  // only the action in progress
  // Both controls change while the actions are off. The stick stays pushed, which is what the
  // later Enable of Move finds.
  PadControl(nextFrame(), GamepadControl::LeftStick, Vector2(0.0f, 1.0f));
  Key(nextFrame(), KeyCode::Space, true);
  Frame(2);
  EXPECT_THAT(Take(), IsEmpty());
  ExpectNear(move->ReadValue<Vector2>(), Vector2());
  EXPECT_FALSE(jump->IsPressed());
  EXPECT_FALSE(jump->WasPressedThisFrame());

  // No new event is queued: the next frame reads the held stick and starts the action from it.
  move->Enable();  // picks up the stick where it is
  Frame();
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));
}

TEST_F(ActionTest, CallbackMayDisableItsOwnAction) {
  InputAction fire("Fire", InputActionType::Button);
  fire.AddBinding("<Keyboard>/space").Enable();
  Record(fire);
  // Added after the recorder, so started is logged before the disable raises canceled. The action
  // is off by then, and performed is not raised.
  fire.started.AddListener([&](const InputAction::CallbackContext&) { fire.Disable(); });
  Key(nextFrame(), KeyCode::Space, true);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("started", "canceled"));
  EXPECT_FALSE(fire.enabled());
}

}  // namespace
}  // namespace engine::test
