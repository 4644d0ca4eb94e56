/*
 * Checks the polled input state frame by frame: touches, keys, the simulated mouse and the
 * smoothed axes. Events are queued for numbered frames, and each Step plays the next one and moves
 * time on by 0.1 s, which the expected times and axis values are worked out from. Most tests are
 * tables with one row per frame, so the rows depend on each other and must stay in order. Mistaken
 * names and indices give a neutral value and are logged once, however often they are asked for.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/input_fixture.h"

namespace engine::test {
namespace {

using T = InputEventType;

struct ExpectedTouch {
  int finger;
  TouchPhase phase;
  Vector2 position;
  Vector2 delta;
  // Time since the touch last changed. It grows while the finger rests: finger 0 changes in frames
  // 1 and 3, so frame 3 expects 0.2 s and frame 4 only 0.1 s.
  float deltaTime;
};

// Gives words instead of numbers in failure messages. The names are indexed by the enum value, so
// their order must follow TouchPhase.
std::string PhaseName(TouchPhase p) {
  constexpr const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  return names[static_cast<int>(p)];
}

TEST_F(InputTest, TouchPhasesAndDeltasFrameByFrame) {
  AtTouch(1, T::TouchBegin, 0, 100, 200);
  AtTouch(1, T::TouchMove, 0, 110, 200);  // moved on its first frame: still Began
  AtTouch(2, T::TouchBegin, 1, 500, 500);
  AtTouch(3, T::TouchMove, 0, 130, 210);
  AtTouch(4, T::TouchEnd, 0, 130, 210);
  AtTouch(4, T::TouchCancel, 1, 500, 500);
  AtTouch(6, T::TouchBegin, 2, 50, 60);  // a tap inside one frame
  AtTouch(6, T::TouchEnd, 2, 50, 60);

  // An ended or canceled touch is listed for one last frame and is gone in the next. A tap that
  // begins and ends in frame 6 is spread over two frames, so a caller sees both Began and Ended. A
  // move in the first frame changes the position but gives no delta.
  const std::vector<std::vector<ExpectedTouch>> frames = {
      /*1*/ {{0, TouchPhase::Began, {110, 200}, {0, 0}, 0.0f}},
      /*2*/ {{0, TouchPhase::Stationary, {110, 200}, {0, 0}, 0.1f}, {1, TouchPhase::Began, {500, 500}, {0, 0}, 0.0f}},
      /*3*/ {{0, TouchPhase::Moved, {130, 210}, {20, 10}, 0.2f}, {1, TouchPhase::Stationary, {500, 500}, {0, 0}, 0.1f}},
      /*4*/ {{0, TouchPhase::Ended, {130, 210}, {0, 0}, 0.1f}, {1, TouchPhase::Canceled, {500, 500}, {0, 0}, 0.2f}},
      /*5*/ {},
      /*6*/ {{2, TouchPhase::Began, {50, 60}, {0, 0}, 0.0f}},
      /*7*/ {{2, TouchPhase::Ended, {50, 60}, {0, 0}, 0.1f}},
      /*8*/ {},
  };
  for (const auto& expected : frames) {
    Step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Both sizes must match before the loop, which uses one index for the touches and the expected
    // row.
    ASSERT_EQ(Input::touchCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(Input::touches().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Touch t = Input::GetTouch(static_cast<int>(i));
      EXPECT_EQ(t.fingerId, expected[i].finger);
      EXPECT_EQ(PhaseName(t.phase), PhaseName(expected[i].phase)) << "finger " << t.fingerId;
      EXPECT_FLOAT_EQ(t.position.x, expected[i].position.x);
      EXPECT_FLOAT_EQ(t.position.y, expected[i].position.y);
      EXPECT_FLOAT_EQ(t.deltaPosition.x, expected[i].delta.x);
      EXPECT_FLOAT_EQ(t.deltaPosition.y, expected[i].delta.y);
      EXPECT_NEAR(t.deltaTime, expected[i].deltaTime, 1e-5f);
    }
  }
}

TEST_F(InputTest, QuickSecondTapNearbyCountsAsDoubleTap) {
  AtTouch(1, T::TouchBegin, 0, 100, 100);
  AtTouch(2, T::TouchEnd, 0, 100, 100);
  AtTouch(3, T::TouchBegin, 0, 110, 100);
  AtTouch(4, T::TouchEnd, 0, 110, 100);
  AtTouch(5, T::TouchBegin, 0, 900, 100);  // far away
  // The second tap lands 10 away one frame after the first lifts, so it counts as 2 and keeps that
  // count when it ends. The third is 790 away and starts again at 1.
  const int expected[] = {1, 1, 2, 2, 1};
  for (int taps : expected) {
    Step();
    ASSERT_EQ(Input::touchCount(), 1) << "frame " << frame;
    EXPECT_EQ(Input::GetTouch(0).tapCount, taps) << "frame " << frame;
  }
}

TEST_F(InputTest, KeyEdgesIncludingDownAndUpInOneFrame) {
  struct Row {
    std::vector<T> events;
    bool held, down, up, any, anyDown;
  };
  // A press and release in one frame reads as held, down and up together, so a quick tap is not
  // lost. The following frame shows none of them.
  const Row rows[] = {
      {{T::KeyDown}, true, true, false, true, true},
      {{}, true, false, false, true, false},
      {{T::KeyDown}, true, false, false, true, false},  // repeat while held is no new press
      {{T::KeyUp}, false, false, true, false, false},
      {{}, false, false, false, false, false},
      {{T::KeyDown, T::KeyUp}, true, true, true, true, true},
      {{}, false, false, false, false, false},
      {{T::KeyUp}, false, false, false, false, false},  // release without press
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Row i is played in frame i + 1, since frames count from one.
    for (T type : rows[i].events) At(static_cast<int>(i) + 1, type, KeyCode::Space);
  }
  for (const auto& row : rows) {
    Step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(Input::GetKey(KeyCode::Space), row.held);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), row.down);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), row.up);
    EXPECT_EQ(Input::GetKey("space"), row.held);
    EXPECT_EQ(Input::GetKeyDown("space"), row.down);
    EXPECT_EQ(Input::GetKeyUp("Space"), row.up);
    EXPECT_EQ(Input::anyKey(), row.any);
    EXPECT_EQ(Input::anyKeyDown(), row.anyDown);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  }
}

TEST_F(InputTest, KeyNamesReadBothWaysAndUnknownNamesLogOnce) {
  // Starts at 1, so the key with value 0 is left out of the round trip.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
  EXPECT_EQ(KeyCodeName(KeyCode::Alpha1), "1");
  EXPECT_EQ(KeyCodeName(KeyCode::UpArrow), "up");
  EXPECT_EQ(KeyCodeName(KeyCode::LeftShift), "left shift");
  // The name without a space is read too, although KeyCodeName writes 'left shift'.
  EXPECT_EQ(KeyCodeFromName("LeftShift"), KeyCode::LeftShift);

  At(1, T::KeyDown, KeyCode::LeftShift);
  Step();
  LogCapture cap;
  EXPECT_TRUE(Input::GetKey("left shift"));
  EXPECT_FALSE(Input::GetKey("lefft shift"));
  EXPECT_FALSE(Input::GetKeyDown("lefft shift"));
  EXPECT_FALSE(Input::GetKey("hyper"));
  // Two different calls asked for this name and share one error, so the record of reported names
  // is common to them. Another bad name still gets its own.
  EXPECT_EQ(cap.Count(LogLevel::Error, "lefft shift"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "hyper"), 1);
}

TEST_F(InputTest, FirstFingerDrivesTheMouseOnlyWhenSimulating) {
  for (bool simulate : {true, false}) {
    SCOPED_TRACE(simulate ? "simulating" : "not simulating");
    // Run again by hand so the second pass starts with fresh input state and the frame count at
    // its beginning.
    SetUp();
    Input::SetSimulateMouseWithTouches(simulate);
    AtMouse(1, 10, 10);
    AtTouch(2, T::TouchBegin, 0, 300, 400);
    AtTouch(3, T::TouchMove, 0, 320, 390);
    AtTouch(3, T::TouchBegin, 1, 900, 900);  // second finger never moves the pointer
    AtTouch(4, T::TouchMove, 1, 950, 950);
    AtTouch(5, T::TouchEnd, 0, 320, 390);

    Step();
    Step();
    EXPECT_EQ(Input::GetMouseButtonDown(0), simulate);
    EXPECT_EQ(Input::GetMouseButton(0), simulate);
    EXPECT_FLOAT_EQ(Input::mousePosition().x, simulate ? 300.0f : 10.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "jumping to the finger is not movement";

    Step();
    // The finger moves 20 right and 10 down, and the axes give a tenth of that: 2.0 and -1.0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), simulate ? 2.0f : 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), simulate ? -1.0f : 0.0f);

    // Only the second finger moves in this frame, and the pointer stays at 320.
    Step();
    EXPECT_FLOAT_EQ(Input::mousePosition().x, simulate ? 320.0f : 10.0f);
    EXPECT_EQ(Input::GetMouseButton(0), simulate);

    Step();
    EXPECT_EQ(Input::GetMouseButtonUp(0), simulate);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The lifted finger is still listed in its last frame beside the one held down, with or
    // without simulation.
    EXPECT_EQ(Input::touchCount(), 2);
  }
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerIsReported) {
  Input::SetMultiTouchEnabled(false);
  AtTouch(1, T::TouchBegin, 0, 100, 100);
  AtTouch(2, T::TouchBegin, 1, 500, 500);
  AtTouch(3, T::TouchEnd, 0, 100, 100);
  AtTouch(4, T::TouchMove, 1, 520, 500);  // still ignored after the first finger lifts
  AtTouch(5, T::TouchEnd, 1, 520, 500);
  AtTouch(6, T::TouchBegin, 1, 600, 600);

  // Finger 1 goes down while finger 0 is active and is ignored until it lifts, even after finger 0
  // has gone. Its new touch in frame 6 is the first to be reported.
  const std::vector<std::vector<int>> fingers = {{0}, {0}, {0}, {}, {}, {1}};
  for (const auto& expected : fingers) {
    Step();
    std::vector<int> seen;
    for (const Touch& t : Input::touches()) seen.push_back(t.fingerId);
    EXPECT_EQ(seen, expected) << "frame " << frame;
  }

  LogCapture cap;
  // An index past the end gives a canceled touch, and the repeated call adds no second error.
  EXPECT_EQ(Input::GetTouch(3).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(3).phase, TouchPhase::Canceled);
  EXPECT_EQ(cap.Count(LogLevel::Error, "GetTouch(3)"), 1);
}

TEST_F(InputTest, KeyAxesRiseWithSensitivityFallWithGravityAndSnapOnReverse) {
  struct Row {
    std::vector<std::pair<T, KeyCode>> events;
    float raw;
    float smoothed;
  };
  // The smoothed value moves 3 a second, or 0.3 a step, and stops at 1. On a reversal it drops to
  // zero first, so 1.0 becomes -0.3 and not 0.7. With no key held it returns by 0.3 a step. D and
  // A together give zero, and releasing A lets the held D count again.
  const Row rows[] = {
      {{{T::KeyDown, KeyCode::RightArrow}}, 1, 0.3f},
      {{}, 1, 0.6f},
      {{}, 1, 0.9f},
      {{}, 1, 1.0f},
      {{{T::KeyUp, KeyCode::RightArrow}, {T::KeyDown, KeyCode::LeftArrow}}, -1, -0.3f},
      {{}, -1, -0.6f},
      {{{T::KeyUp, KeyCode::LeftArrow}}, 0, -0.3f},
      {{}, 0, 0.0f},
      {{{T::KeyDown, KeyCode::D}, {T::KeyDown, KeyCode::A}}, 0, 0.0f},
      {{{T::KeyUp, KeyCode::A}}, 1, 0.3f},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    for (auto [type, key] : rows[i].events) At(static_cast<int>(i) + 1, type, key);
  }
  for (const auto& row : rows) {
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), row.raw) << "frame " << frame;
    EXPECT_NEAR(Input::GetAxis("Horizontal"), row.smoothed, 1e-5f) << "frame " << frame;
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
  }

  At(frame + 1, T::KeyDown, KeyCode::W);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);
}

TEST_F(InputTest, ResetInputAxesSilencesInputUntilTheNextFrame) {
  At(1, T::KeyDown, KeyCode::RightArrow);
  Step();
  Step();
  Input::ResetInputAxes();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::GetKey(KeyCode::RightArrow));
  EXPECT_FALSE(Input::anyKey());
  Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::RightArrow));
  // The key was held all along and no new press is queued. The axis starts again from zero:
  // without the reset, the third step would have reached 0.9.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
}

TEST_F(InputTest, MouseAxesAndUnknownAxis) {
  AtMouse(1, 100, 100);
  AtMouse(2, 130, 120);
  AtMouse(2, 150, 80);
  InputEvent scroll;
  scroll.type = T::Scroll;
  scroll.delta = Vector2(0, 1.5f);
  script->Add(2, scroll);
  Step();
  Step();
  // Both moves of frame 2 are added up: (30, 20) and (20, -40) make (50, -20), and a tenth of that
  // is 5 and -2. The scroll value is passed on unscaled.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.0f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 1.5f);
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 1.5f);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 80.0f);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);

  LogCapture cap;
  EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
  // The smoothed and the raw call share one report for the same unknown axis.
  EXPECT_EQ(cap.Count(LogLevel::Error, "Jump"), 1);
}

}  // namespace
}  // namespace engine::test
