/*
 * Checks scripted input sessions from JSON text to what a game reads through Input. The plain
 * tests parse a session in memory and poll it directly, to see how entries expand into events, in
 * what order they arrive and which bad ones are dropped. The fixture tests write session files,
 * load them, and either expect a null session with a logged error or install the result as the
 * input source and compare it frame by frame. A bad event costs only itself, while a document of
 * the wrong shape yields no session at all.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/input_fixture.h"

namespace engine::test {
namespace {

using T = InputEventType;

std::vector<InputEvent> PollFrame(ScriptedInput& s, int frame) {
  std::vector<InputEvent> out;
  s.Poll(frame, out);
  return out;
}

std::vector<T> Types(const std::vector<InputEvent>& events) {
  std::vector<T> types;
  for (const auto& e : events) types.push_back(e.type);
  return types;
}

// Frame 14 is listed before frame 12, so file order is not delivery order. The twelve entries
// become 14 events because `key` and `tap` each expand to a press and a release one frame later.
constexpr const char* kSession = R"({
  "frames": 40,
  "seed": 1234,
  "runner": {"timeScale": 2},
  "events": [
    {"frame": 14, "type": "touchMove", "finger": 0, "x": 140, "y": 200},
    {"frame": 12, "type": "touchBegin", "finger": 0, "x": 100, "y": 200, "comment": "press the play button"},
    {"frame": 16, "type": "touchEnd"},
    {"frame": 20, "type": "key", "key": "escape"},
    {"frame": 21, "type": "keyDown", "key": "left shift"},
    {"frame": 22, "type": "keyUp", "key": "LeftShift"},
    {"frame": 23, "type": "mouseDown", "button": 1, "x": 5, "y": 6},
    {"frame": 23, "type": "mouseUp", "button": 1},
    {"frame": 24, "type": "mouseMove", "x": 7.5, "y": 8},
    {"frame": 25, "type": "scroll", "dy": -1},
    {"frame": 26, "type": "touchCancel", "finger": 3},
    {"frame": 30, "type": "tap", "x": 300, "y": 310, "finger": 2}
  ]
})";

TEST(ScriptedInputParse, ReadsEveryEventTypeOnItsFrame) {
  LogCapture cap;
  auto s = ScriptedInput::Parse(kSession, "good.json");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  // The declared `frames` sets this: the last event falls on frame 31, yet the session runs to 40.
  EXPECT_EQ(s->lastFrame(), 40);
  EXPECT_EQ(s->eventCount(), 14);

  // Top-level keys other than `events` and `frames` are kept for the caller. The key list comes
  // back as runner, seed although the file has seed first.
  ASSERT_NE(s->Extra("seed"), nullptr);
  EXPECT_EQ(s->Extra("seed")->get<int>(), 1234);
  EXPECT_EQ((*s->Extra("runner"))["timeScale"], 2);
  EXPECT_EQ(s->Extra("events"), nullptr);
  EXPECT_EQ(s->Extra("frames"), nullptr);
  EXPECT_EQ(s->ExtraKeys(), (std::vector<std::string>{"runner", "seed"}));

  struct Row {
    int frame;
    std::vector<T> types;
  };
  // Frame 21 mixes two entries: the escape release, scheduled by the `key` on frame 20, comes out
  // ahead of the shift press.
  const Row rows[] = {
      {11, {}},
      {12, {T::TouchBegin}},
      {14, {T::TouchMove}},
      {16, {T::TouchEnd}},
      {20, {T::KeyDown}},
      {21, {T::KeyUp, T::KeyDown}},
      {22, {T::KeyUp}},
      {23, {T::MouseDown, T::MouseUp}},
      {24, {T::MouseMove}},
      {25, {T::Scroll}},
      {26, {T::TouchCancel}},
      {30, {T::TouchBegin}},
      {31, {T::TouchEnd}},
      {40, {}},
  };
  std::vector<InputEvent> all;
  for (const auto& row : rows) {
    const auto events = PollFrame(*s, row.frame);
    EXPECT_EQ(Types(events), row.types) << "frame " << row.frame;
    all.insert(all.end(), events.begin(), events.end());
  }
  // The indices below count across all rows, so a missing event would shift them: 3 and 4 are the
  // escape press and release, 12 and 13 the two halves of the tap.
  ASSERT_EQ(all.size(), 14u);
  EXPECT_EQ(all[0].position, Vector2(100, 200));
  // An event written without coordinates says so through hasPosition, so a missing position is not
  // mistaken for (0, 0).
  EXPECT_FALSE(all[2].hasPosition);
  EXPECT_EQ(all[3].key, KeyCode::Escape);
  EXPECT_EQ(all[4].key, KeyCode::Escape);
  EXPECT_EQ(all[5].key, KeyCode::LeftShift);
  EXPECT_EQ(all[7].button, 1);
  EXPECT_TRUE(all[7].hasPosition);
  EXPECT_EQ(all[7].position, Vector2(5, 6));
  EXPECT_FALSE(all[8].hasPosition);
  EXPECT_EQ(all[9].position, Vector2(7.5f, 8));
  EXPECT_EQ(all[10].delta, Vector2(0, -1));
  EXPECT_EQ(all[11].fingerId, 3);
  EXPECT_EQ(all[12].fingerId, 2);
  EXPECT_EQ(all[13].position, Vector2(300, 310));
}

TEST(ScriptedInputParse, SkippedFramesStillDeliverAndRewindReplays) {
  auto s = ScriptedInput::Parse(R"({"events": [{"frame": 3, "type": "key", "key": "a"}]})", "s.json");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lastFrame(), 4);  // no "frames": the last event's frame
  // The key expands to a press on 3 and a release on 4. Polling straight to frame 10 hands over
  // both in order, and the next poll is empty because an event is delivered once until Rewind.
  EXPECT_EQ(Types(PollFrame(*s, 10)), (std::vector<T>{T::KeyDown, T::KeyUp}));
  EXPECT_TRUE(PollFrame(*s, 11).empty());
  s->Rewind();
  EXPECT_EQ(Types(PollFrame(*s, 3)), (std::vector<T>{T::KeyDown}));
}

TEST(ScriptedInputParse, BadEventIsLoggedWithItsIndexAndTheRestLoads) {
  const std::string longName(5000, 'q');
  // These 200 levels plus the three around them stay under the limit of 256, so the text parses
  // and only the unknown field is refused.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::string event;
    std::string why;
  };
  // Each `why` is a fragment looked for in the log. The huge frame number is 2^64 - 1, beyond a
  // signed 64-bit integer, and has to be reported as out of range instead of wrapping; the string
  // "12" is refused, not converted.
  const Case cases[] = {
      {R"({"frame": 5, "key": "a"})", "missing 'type'"},
      {R"({"frame": 5, "type": "tuchBegin", "x": 1, "y": 2})", "unknown type 'tuchBegin'"},
      {R"({"type": "keyDown", "key": "a"})", "missing 'frame'"},
      {R"({"frame": -1, "type": "keyDown", "key": "a"})", "'frame' is out of range"},
      {R"({"frame": 2.5, "type": "keyDown", "key": "a"})", "'frame' must be a whole number"},
      {R"({"frame": 5, "type": "keyDown", "key": "escp"})", "unknown key 'escp'"},
      {R"({"frame": 5, "type": "keyDown"})", "missing 'key'"},
      {R"({"frame": 5, "type": "touchBegin", "fnger": 1, "x": 1, "y": 2})", "unknown field 'fnger'"},
      {R"({"frame": 5, "type": "touchBegin", "x": 1})", "needs both 'x' and 'y'"},
      {R"({"frame": 5, "type": "tap"})", "needs 'x' and 'y'"},
      {R"({"frame": 5, "type": "mouseMove", "x": "1", "y": 2})", "'x' must be a number"},
      {R"({"frame": 5, "type": "mouseDown", "button": 7})", "'button' is out of range"},
      {R"([5, "keyDown"])", "not an object"},
      {R"("keyDown")", "not an object"},
      {R"({"frame": "12", "type": "keyDown", "key": "a"})", "'frame' must be a whole number"},
      {R"({"frame": 18446744073709551615, "type": "keyDown", "key": "a"})", "'frame' is out of range"},
      {R"({"frame": 5, "type": ")" + longName + R"("})", "unknown type 'qqqq"},
      {R"({"frame": 5, "type": "keyDown", "key": "a", "extra": )" + deep + "}", "unknown field 'extra'"},
      {R"({"frame": 5, "type": "keyDown", "key": "a", ")" + longName + R"(": 1})", "unknown field 'qqqq"},
      {R"({"frame": 5, "type": "drag", "x": 1, "y": 2, "toX": 3})", "needs 'toX' and 'toY'"},
      {R"({"frame": 5, "type": "drag", "toX": 3, "toY": 4})", "needs 'x' and 'y'"},
      {R"({"frame": 5, "type": "drag", "x": 1, "y": 2, "toX": 3, "toY": 4, "frames": 0})", "'frames' is out of range"},
      {R"({"frame": 5, "type": "drag", "x": 1, "y": 2, "toX": 3, "toY": 4, "hold": 99999})", "'hold' is out of range"},
      {R"({"frame": 5, "type": "drag", "x": 1, "y": 2, "toX": 3, "toY": 4, "speed": 2})", "unknown field 'speed'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event.substr(0, 80));
    // The bad entry sits at index 1 between two good ones, so the log must name event 1, and an
    // eventCount of 2 proves that loading went on past it.
    const std::string text = std::string(R"({"events": [{"frame": 1, "type": "keyDown", "key": "a"}, )") + c.event +
                             R"(, {"frame": 2, "type": "keyUp", "key": "a"}]})";
    LogCapture cap;
    auto s = ScriptedInput::Parse(text, "bad.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->eventCount(), 2);
    ASSERT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad.json: event 1: "), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1) << cap.Entries()[0].message;
    // A huge name or value in the file is not echoed whole.
    EXPECT_LT(cap.Entries()[0].message.size(), 200u) << cap.Entries()[0].message.substr(0, 200);
  }
}

/// Writes a session file into the test's temp folder.
class SessionFileTest : public InputTest {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the caller loads the path. Reusing a name replaces the earlier content.
    std::ofstream(path) << text;
    written_.push_back(path);
    return path;
  }
  void TearDown() override {
    // A name written several times is listed several times; remove returns false for a file
    // already gone, without throwing.
    for (const auto& p : written_) std::filesystem::remove(p);
    InputTest::TearDown();
  }
  std::vector<std::filesystem::path> written_;
};

TEST_F(SessionFileTest, UnreadableOrMalformedFileGivesNoSession) {
  struct Case {
    std::string text;
    const char* why;
  };
  // These break the document as a whole: a trailing comma, an empty file, a root or `events` of
  // the wrong type, and 300 nested brackets.
  const Case cases[] = {
      {R"({"events": [{"frame": 1, "type": "key", "key": "a"},]})", "malformed JSON"},
      {"", "malformed JSON"},
      {R"([{"frame": 1}])", "must be a JSON object"},
      {R"({"events": {"frame": 1}})", "'events' must be an array"},
      {R"({"events": [)" + std::string(300, '[') + std::string(300, ']') + "]}", "nested deeper than 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto path = Write("broken_session.json", c.text);
    LogCapture cap;
    EXPECT_EQ(ScriptedInput::LoadFile(path), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, "broken_session.json"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1);
  }
  LogCapture cap;
  EXPECT_EQ(ScriptedInput::LoadFile("/nonexistent/session.json"), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "/nonexistent/session.json"), 1);
}

TEST_F(SessionFileTest, LoadedSessionDrivesInputFrameExactly) {
  const auto path = Write("play_session.json", R"({
    "events": [
      {"frame": 2, "type": "tap", "x": 540, "y": 960},
      {"frame": 4, "type": "key", "key": "escape"}
    ]
  })");
  auto session = ScriptedInput::LoadFile(path);
  ASSERT_NE(session, nullptr);
  InputSystem::SetSource(session);

  struct Row {
    int touches;
    bool mouseDown, mouseUp, escapeDown, escapeUp;
  };
  // The tap on frame 2 lifts on frame 3, where the touch is still counted, and it also appears as
  // mouse button 0. The key pressed on 4 reports its release on 5.
  const Row rows[] = {
      /*1*/ {0, false, false, false, false},
      /*2*/ {1, true, false, false, false},
      /*3*/ {1, false, true, false, false},
      /*4*/ {0, false, false, true, false},
      /*5*/ {0, false, false, false, true},
  };
  for (const auto& row : rows) {
    Step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(Input::touchCount(), row.touches);
    EXPECT_EQ(Input::GetMouseButtonDown(0), row.mouseDown);
    EXPECT_EQ(Input::GetMouseButtonUp(0), row.mouseUp);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), row.escapeDown);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), row.escapeUp);
  }
}

// A drag is a finger put down, held, moved in even steps one a frame, and lifted where it stopped: what
// a drag controller reads from the touch list, frame by frame.
TEST_F(SessionFileTest, ADragPressesHoldsMovesAndLifts) {
  const auto path = Write("drag_session.json", R"({
    "events": [{"frame": 2, "type": "drag", "x": 100, "y": 200, "toX": 160, "toY": 140, "hold": 2, "frames": 3}]
  })");
  auto session = ScriptedInput::LoadFile(path);
  ASSERT_NE(session, nullptr);
  InputSystem::SetSource(session);
  struct Row {
    int touches;
    TouchPhase phase;
    Vector2 at;
  };
  // With `hold` 2 and `frames` 3, frames 3 and 4 hold, frames 5 to 7 each move by (60, -60) / 3 =
  // (20, -20), and the lift comes on frame 8 at the final point.
  const Row rows[] = {
      /*1*/ {0, TouchPhase::Began, {}},
      /*2*/ {1, TouchPhase::Began, {100, 200}},
      /*3*/ {1, TouchPhase::Stationary, {100, 200}},
      /*4*/ {1, TouchPhase::Stationary, {100, 200}},
      /*5*/ {1, TouchPhase::Moved, {120, 180}},
      /*6*/ {1, TouchPhase::Moved, {140, 160}},
      /*7*/ {1, TouchPhase::Moved, {160, 140}},
      /*8*/ {1, TouchPhase::Ended, {160, 140}},
      /*9*/ {0, TouchPhase::Began, {}},
  };
  for (const auto& row : rows) {
    Step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(Input::touchCount(), row.touches);
    // Phase and position are only fillers in a row without touches, and there is no touch 0 to
    // read.
    if (row.touches == 0) continue;
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, row.phase);
    EXPECT_NEAR(t.position.x, row.at.x, 1e-3f);
    EXPECT_NEAR(t.position.y, row.at.y, 1e-3f);
  }
}

}  // namespace
}  // namespace engine::test
