// Vibration by the hub's mode (phone buzz for a frame, gamepad motors), without a vibrator or a pad,
// and the cursor lock refresh with its pass through none.
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/cursor.h"
#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/kits/vibration/vibration.h"
#include "game/controls/cursor_mode_input.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_vibration_controller.h"
#include "tests/support/scripted_world_fixture.h"

using namespace engine;
using game::CursorModeInput;
using game::InputHubController;
using game::InputVibrationController;
using Mode = InputHubController::Mode;
using Android = InputVibrationController::AndroidVibration;

class Vibrate : public test::ScriptedWorldTest {
 protected:
  void SetUp() override {
    ScriptedWorldTest::SetUp();
    GameObject* o = GameObject::Create("Rumble");
    hub = o->AddComponent<InputHubController>();
    vibration = o->AddComponent<InputVibrationController>();
    vibration->Hub = hub;
    InputEvent connect;
    connect.type = InputEventType::GamepadConnect;
    // The pad's id is 7, yet the tests reach it as entry 0 of Gamepad::all(): its place in the
    // list is not its id.
    connect.pad = 7;
    Gamepad::Apply(connect);
    Frame();  // a frame of 1/60 s: 16 ms of buzz
  }
  InputHubController* hub = nullptr;
  InputVibrationController* vibration = nullptr;
};

TEST_F(Vibrate, ByTheHubsMode) {
  struct Case {
    const char* what;
    Mode mode;
    float power, low, high;
    // One frame of 1/60 s is 16.67 ms and the table expects 16, so the fraction is dropped;
    // rounding would give 17.
    int64_t buzzMs;  // 0: no buzz
    float motorLow, motorHigh;
  };
  // On touch, either frequency above zero is enough, and 0.4 still buzzes for the whole frame, so
  // strength does not shorten it. On the gamepad each motor gets frequency times power: 0.8 * 0.5
  // = 0.4 and 0.4 * 0.5 = 0.2.
  const Case cases[] = {
      {"touch, low only", Mode::Touchscreen, 1, 0.4f, 0, 16, 0, 0},
      {"touch, high only", Mode::Touchscreen, 1, 0, 0.4f, 16, 0, 0},
      {"touch, both zero", Mode::Touchscreen, 1, 0, 0, 0, 0, 0},
      {"touch, no power", Mode::Touchscreen, 0, 1, 1, 0, 0, 0},
      {"gamepad, scaled by power", Mode::Gamepad, 0.5f, 0.8f, 0.4f, 0, 0.4f, 0.2f},
      {"keyboard", Mode::Keyboard, 1, 1, 1, 0, 0, 0},
      {"mouse", Mode::Mouse, 1, 1, 1, 0, 0, 0},
      {"none", Mode::None, 1, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests and motor speeds outlast a row. Without both resets, the gamepad row's 0.4 and 0.2
    // could still be there when the keyboard row expects zero.
    Vibration::Reset();
    Gamepad::all()[0]->ResetHaptics();
    // The mode is written without raising the hub's change event, so Vibrate has to read it at the
    // time of the call.
    hub->InputMode = c.mode;
    vibration->Power = c.power;
    vibration->Vibrate(c.low, c.high);
    const auto& requests = Vibration::requests();
    if (c.buzzMs > 0) {
      // An ASSERT, because the next lines index the first request.
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].kind, VibrationKind::OneShot);
      EXPECT_EQ(requests[0].milliseconds, c.buzzMs);
    } else {
      EXPECT_TRUE(requests.empty());
    }
    EXPECT_FLOAT_EQ(Gamepad::all()[0]->lowFrequencyMotor(), c.motorLow);
    EXPECT_FLOAT_EQ(Gamepad::all()[0]->highFrequencyMotor(), c.motorHigh);
  }
}

TEST_F(Vibrate, ZeroFrequenciesStopTheGamepadMotors) {
  hub->InputMode = Mode::Gamepad;
  vibration->Vibrate(1, 1);
  // Shows that the motors ran, so the zeros below come from the second call and are not the
  // starting values.
  ASSERT_FLOAT_EQ(Gamepad::all()[0]->lowFrequencyMotor(), 1.0f);
  vibration->Vibrate(0, 0);
  EXPECT_FLOAT_EQ(Gamepad::all()[0]->lowFrequencyMotor(), 0.0f);
  EXPECT_FLOAT_EQ(Gamepad::all()[0]->highFrequencyMotor(), 0.0f);
}

// Four ways to have no target: an index past the list, a negative index, an empty list and no hub.
// After the first, the checks are that the calls return and that gamepad mode does not fall back
// to a phone buzz.
TEST_F(Vibrate, AnAbsentGamepadOrHubDoesNothing) {
  hub->InputMode = Mode::Gamepad;
  vibration->DeviceIndex = 1;  // one pad connected
  vibration->Vibrate(1, 1);
  EXPECT_FLOAT_EQ(Gamepad::all()[0]->lowFrequencyMotor(), 0.0f) << "another pad is not taken instead";
  vibration->DeviceIndex = -1;
  vibration->Vibrate(1, 1);
  Gamepad::ResetAll();
  vibration->DeviceIndex = 0;
  vibration->Vibrate(1, 1);
  vibration->Hub = nullptr;
  vibration->Vibrate(1, 1);
  EXPECT_TRUE(Vibration::requests().empty());
}

TEST_F(Vibrate, TheBridgeAsksTheVibratorAndDoesNothingWithoutOne) {
  EXPECT_TRUE(Android::HasVibrator());
  Android::Vibrate();
  Android::Vibrate(40);
  // In Android's pattern form the times alternate between waiting and buzzing, and the second
  // argument is the index to repeat from, with -1 for no repeat.
  Android::Vibrate({0, 100, 50, 100}, 1);
  Android::Cancel();
  const auto& r = Vibration::requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].milliseconds, Android::kDefaultMilliseconds);
  EXPECT_EQ(r[1].milliseconds, 40);
  EXPECT_EQ(r[2].repeat, 1);
  // Cancel is recorded as a request of its own, which is why four calls give four entries.
  EXPECT_EQ(r[3].kind, VibrationKind::Cancel);

  // Clears the four earlier requests, so the final empty check covers the calls made without a
  // vibrator. They include the component in touch mode and even Cancel.
  Vibration::Reset();
  Vibration::SetHasVibrator(false);
  EXPECT_FALSE(Android::HasVibrator()) << "what the device says, not always yes";
  hub->InputMode = Mode::Touchscreen;
  vibration->Vibrate(1, 1);
  Android::Vibrate();
  Android::Vibrate({0, 10}, -1);
  Android::Cancel();
  EXPECT_TRUE(Vibration::requests().empty());
}

// The wanted mode and the refresh period are static, so they outlive a component and a test. SetUp
// gives each test the same start, and TearDown puts the lock mode back because both tests change
// it.
class CursorLock : public test::ScriptedWorldTest {
 protected:
  void SetUp() override {
    ScriptedWorldTest::SetUp();
    CursorModeInput::lockMode = CursorLockMode::Locked;
    CursorModeInput::refreshRate = 0.3f;
  }
  void TearDown() override {
    CursorModeInput::lockMode = CursorLockMode::Locked;
    ScriptedWorldTest::TearDown();
  }
};

TEST_F(CursorLock, RefreshRule) {
  using L = CursorLockMode;
  struct Case {
    L current, wanted, result;
  };
  // Each row is a single Refresh. Only Locked to Confined stops at None; the other changes arrive
  // in one step.
  const Case cases[] = {
      {L::Locked, L::Confined, L::None}, {L::None, L::Confined, L::Confined}, {L::Confined, L::Locked, L::Locked},
      {L::None, L::Locked, L::Locked},   {L::Locked, L::None, L::None},       {L::Locked, L::Locked, L::Locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.current) << " wanting " << static_cast<int>(c.wanted));
    Cursor::SetLockState(c.current);
    // Starts from the visibility that fits the current state, so the check below shows that it
    // follows the state reached and not the one wanted: Locked wanting Confined ends at None with
    // the cursor visible.
    Cursor::SetVisible(c.current != L::Locked);
    CursorModeInput::lockMode = c.wanted;
    CursorModeInput::Refresh();
    EXPECT_EQ(Cursor::lockState(), c.result);
    EXPECT_EQ(Cursor::visible(), c.result != L::Locked);
  }
}

TEST_F(CursorLock, LockedToConfinedPassesThroughNoneForOnePeriodAndStopsWhenDisabled) {
  auto* cursor = GameObject::Create("Cursor")->AddComponent<CursorModeInput>();
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked) << "refreshed at once on enable";
  EXPECT_FALSE(Cursor::visible());

  // Changing the static alone does nothing yet; the component picks it up at its next periodic
  // refresh.
  CursorModeInput::lockMode = CursorLockMode::Confined;
  struct Change {
    int frame;
    CursorLockMode state;
  };
  std::vector<Change> changes;
  CursorLockMode last = Cursor::lockState();
  // Sixty frames are 1 s, or three periods of 0.3 s (18 frames each). None is due near frame 18
  // and Confined near frame 36; the refresh near frame 54 must change nothing, hence exactly two
  // changes.
  for (int i = 1; i <= 60; ++i) {
    Frame();
    // The assignment inside the braces stores the new state and moves `last` on at once, so a
    // state that holds is recorded once.
    if (Cursor::lockState() != last) changes.push_back({i, last = Cursor::lockState()});
  }
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].state, CursorLockMode::None);
  EXPECT_EQ(changes[1].state, CursorLockMode::Confined);
  EXPECT_NEAR(changes[0].frame, 18, 1) << "the first period of 0.3 s";
  EXPECT_NEAR(changes[1].frame - changes[0].frame, 18, 1) << "none lasts one period";
  EXPECT_TRUE(Cursor::visible());

  cursor->SetEnabled(false);
  CursorModeInput::lockMode = CursorLockMode::Locked;
  // Forty frames span more than two periods, so a timer still running would have refreshed by now.
  Frame(40);
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Confined) << "no refreshes while disabled";
  cursor->SetEnabled(true);
  // Checked with no frame in between: enabling again refreshes at once, just as the first enable
  // did.
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
  Frame(40);
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
}
