// The session's item commands: good entries kept in order, each bad one reported by index and skipped.
#include <gtest/gtest.h>

#include <string>

#include "apps/sandbox/item_commands.h"
#include "engine/core/log.h"

namespace {

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;

// The test's own well-formed text as a document.
Json Doc(const std::string& text) {
  // The check on parsing does not stop the test, because a fatal assertion cannot be used in a
  // function that returns a value. Malformed text therefore shows up as a failure here first,
  // whatever the caller then makes of the document.
  Json doc;
  std::string error;
  EXPECT_TRUE(engine::ParseJson(text, doc, error)) << error;
  return doc;
}

TEST(ItemCommands, GoodEntriesAreKeptInOrder) {
  // The frames are deliberately out of order (100, 120, 0, 40 and so on), so the checks by index
  // below show that the list keeps the order of the file and is not sorted by frame. The first
  // entry also carries a "comment" field, which must be accepted without a log line.
  const Json commands = Doc(R"([
    {"frame": 100, "show": "pocket", "comment": "before"},
    {"frame": 120, "spawn": "Sword_Small_03"},
    {"frame": 0, "toPocket": "Axe_Large_01"},
    {"frame": 40, "fight": "on"},
    {"at": [-15, -11.5, 270], "frame": 42, "spawn": "BikerQuibbet"},
    {"frame": 43, "spawn": "ZombieOstrelle", "at": [2.25, -0.5]},
    {"frame": 700, "fight": "off"},
    {"frame": 710, "adverts": "closeEarly"}
  ])");
  // Capturing starts after the text is parsed, so what it holds comes from reading the commands.
  LogCapture cap;
  auto read = sandbox::ReadItemCommands(&commands, "s.json");
  EXPECT_TRUE(cap.Entries().empty());
  // This has to be fatal, since the lines below index up to read[7].
  ASSERT_EQ(read.size(), 8u);
  EXPECT_EQ(read[0].frame, 100);
  EXPECT_EQ(read[0].action, "show");
  EXPECT_EQ(read[0].type, "pocket");
  EXPECT_EQ(read[1].action, "spawn");
  EXPECT_EQ(read[1].type, "Sword_Small_03");
  EXPECT_EQ(read[2].frame, 0);
  EXPECT_EQ(read[2].action, "toPocket");
  EXPECT_FALSE(read[1].at) << "a spawn without a place stays where its template puts it";
  EXPECT_EQ(read[3].action, "fight");
  EXPECT_EQ(read[3].type, "on");
  EXPECT_EQ(read[6].type, "off");
  EXPECT_EQ(read[7].action, "adverts");
  EXPECT_EQ(read[7].type, "closeEarly");
  // The place is read whichever key comes first; the yaw is optional.
  ASSERT_TRUE(read[4].at);
  EXPECT_EQ(read[4].type, "BikerQuibbet");
  EXPECT_FLOAT_EQ(read[4].at->x, -15);
  EXPECT_FLOAT_EQ(read[4].at->z, -11.5f);
  EXPECT_FLOAT_EQ(read[4].at->yaw, 270);
  ASSERT_TRUE(read[5].at);
  EXPECT_FLOAT_EQ(read[5].at->x, 2.25f);
  EXPECT_FLOAT_EQ(read[5].at->z, -0.5f);
  // The place here was [2.25, -0.5], with two numbers, so the yaw falls back to 0; the entry
  // before it gave 270 as a third.
  EXPECT_FLOAT_EQ(read[5].at->yaw, 0);
  // A null pointer stands for a session without commands and gives an empty list.
  EXPECT_TRUE(sandbox::ReadItemCommands(nullptr, "s.json").empty());
}

TEST(ItemCommands, PointerCommandsKeepTheirPartsEndsAndTimings) {
  // The first drag spells out its hold and steps and ends at a place; the second ends on a named
  // part of another item and leaves its hold out, which is how the default of 30 gets tested. No
  // entry may cause a log line.
  const Json commands = Doc(R"([
    {"frame": 10, "drag": "BikerQuibbet", "part": "LeftLowerArm", "to": [2, -3], "hold": 40, "steps": 20},
    {"frame": 11, "drag": "Sword_Small_03", "onto": "YellowGirl", "ontoPart": "Spine"},
    {"frame": 12, "tap": "VosselYellow"},
    {"frame": 13, "tapButton": "Guliotine", "button": "Panel/Content/Apply"}
  ])");
  LogCapture cap;
  auto read = sandbox::ReadItemCommands(&commands, "s.json");
  EXPECT_TRUE(cap.Entries().empty());
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].part, "LeftLowerArm");
  // Stops the test before an empty place is dereferenced on the next line.
  ASSERT_TRUE(read[0].to);
  EXPECT_FLOAT_EQ(read[0].to->z, -3);
  EXPECT_EQ(read[0].hold, 40);
  EXPECT_EQ(read[0].steps, 20);
  EXPECT_EQ(read[1].onto, "YellowGirl");
  EXPECT_EQ(read[1].ontoPart, "Spine");
  EXPECT_EQ(read[1].hold, 30) << "a drag holds half a second unless told";
  EXPECT_EQ(read[2].action, "tap");
  EXPECT_EQ(read[3].button, "Panel/Content/Apply");
}

TEST(ItemCommands, BadEntryIsReportedWithItsIndexAndSkipped) {
  // Oversized values for the cases below: 250 nested arrays and a 5000-letter name. Both are still
  // valid JSON, and Doc expects them to parse, so the nesting has to stay within the depth the
  // parser accepts.
  const std::string deep = std::string(250, '[') + std::string(250, ']');
  const std::string longName(5000, 'q');
  struct Case {
    std::string entry;
    std::string why;
  };
  // Each entry breaks a rule and is paired with a piece of the message it must cause. The piece is
  // searched for inside the line, so it may be shortened: 18446744073709551615 is matched by
  // "'frame' is out of range" without the number, while -1 is matched with it. A new case needs
  // text specific enough to tell its rule from the others.
  const Case cases[] = {
      {R"("spawn")", "not an object"},
      {R"([120, "spawn", "Sword_Small_03"])", "not an object"},
      {"null", "not an object"},
      {R"({"frame": "120", "spawn": "Sword_Small_03"})", "'frame' must be a whole number"},
      {R"({"frame": 1.5, "spawn": "Sword_Small_03"})", "'frame' must be a whole number"},
      {R"({"frame": -1, "spawn": "Sword_Small_03"})", "'frame' is out of range: -1"},
      {R"({"frame": 18446744073709551615, "spawn": "Sword_Small_03"})", "'frame' is out of range"},
      {R"({"spawn": "Sword_Small_03"})", "missing 'frame'"},
      {R"({"frame": 5})", "needs one of 'spawn', 'toPocket', 'show', 'fight', 'drag', 'tap', 'tapButton', 'level', 'adverts' or 'scene'"},
      {R"({"frame": 5, "adverts": "always"})", "'adverts' must be 'fill', 'noFill', 'failShow' or 'closeEarly'"},
      {R"({"frame": 5, "spawn": 3})", "'spawn' must be a string"},
      {R"({"frame": 5, "spawn": "Axe_Large_01", "show": "pocket"})", "has both 'spawn' and 'show'"},
      {R"({"frame": 5, "explode": )" + deep + "}", "unknown field 'explode'"},
      {R"({"frame": 5, "fight": "maybe"})", "'fight' must be 'on' or 'off'"},
      {R"({"frame": 5, "fight": true})", "'fight' must be a string"},
      {R"({"frame": 5, "fight": ")" + longName + R"("})", "'fight' must be 'on' or 'off'"},
      {R"({"frame": 5, "fight": "on", "spawn": "BikerQuibbet"})", "has both"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [1]})", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [1, 2, 3, 4]})", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": {"x": 1, "z": 2}})", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [1, "2"]})", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [1, null, 90]})", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": )" + deep + "}", "'at' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [1e300, 2]})", "'at' is out of range: 1e+300"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [0, -100001]})", "'at' is out of range: -100001"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [0, 0, 361]})", "'at' is out of range: 361"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "at": [0, 0, -1e39]})", "'at' is out of range"},
      {R"({"frame": 5, "show": "pocket", "at": [1, 2]})", "'at' goes with 'spawn', not 'show'"},
      {R"({"frame": 5, "at": [1, 2], "fight": "on"})", "'at' goes with 'spawn', not 'fight'"},
      {R"({"frame": 5, ")" + longName + R"(": 1})", "unknown field 'qqqq"},
      {R"({"frame": 5, "drag": "BikerQuibbet"})", "'drag' needs one of 'to' or 'onto'"},
      {R"({"frame": 5, "drag": "Sword_Small_03", "to": [1, 2], "onto": "BikerQuibbet"})", "needs one of 'to' or 'onto'"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "to": [1]})", "'to' must be [x, z] or [x, z, yawDegrees]"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "to": [1, 2], "hold": -1})", "'hold' must be a whole number from 0"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "to": [1, 2], "steps": 0})", "'steps' must be a whole number from 1"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "to": [1, 2], "steps": 1e9})", "'steps' must be a whole number"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "part": 3, "to": [1, 2]})", "'part' must be a name"},
      {R"({"frame": 5, "drag": "BikerQuibbet", "part": "", "to": [1, 2]})", "'part' must be a name"},
      {R"({"frame": 5, "tap": "BikerQuibbet", "to": [1, 2]})", "'tap' does not drag"},
      {R"({"frame": 5, "tap": "BikerQuibbet", "hold": 3})", "'tap' does not drag"},
      {R"({"frame": 5, "tapButton": "Guliotine"})", "'tapButton' needs 'button'"},
      {R"({"frame": 5, "tap": "Guliotine", "button": "Panel"})", "'button' goes with 'tapButton'"},
      {R"({"frame": 5, "spawn": "BikerQuibbet", "part": "Head"})", "'spawn' takes no pointer fields"},
      {R"({"frame": 5, "fight": "on", "steps": 4})", "'fight' takes no pointer fields"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters, as some entries run to thousands.
    SCOPED_TRACE(c.entry.substr(0, 80));
    // The bad entry sits between two good ones, which puts it at index 1. Getting frames 1 and 2
    // back shows that reading goes on after the fault and that the good neighbours are untouched.
    const Json commands = Doc(R"([{"frame": 1, "spawn": "Sword_Small_03"}, )" + c.entry +
                                      R"(, {"frame": 2, "show": "pocket"}])");
    // A new capture for each case keeps the messages of earlier cases out of the counts.
    LogCapture cap;
    auto read = sandbox::ReadItemCommands(&commands, "bad.json");
    // A wrong size ends the whole test, not just this case, because the next two lines index the
    // list.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].frame, 1);
    EXPECT_EQ(read[1].frame, 2);
    // Exactly one line of any level is allowed, and the check after next requires it to be an
    // error that names the file and index 1. An entry reported twice, or with an extra warning,
    // fails here.
    ASSERT_EQ(cap.Entries().size(), 1u);
    const std::string& line = cap.Entries()[0].message;
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad.json: command 1: "), 1) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line.substr(0, 200);
    // The entry itself is never dumped, however big or deep.
    EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
  }
}

TEST(ItemCommands, CommandsThatAreNotAListAreReportedOnce) {
  // An object, a string and a number: each is valid JSON but no array. The object would even be a
  // good command inside a list, yet it must not be taken as a list of one.
  for (const char* text : {R"({"frame": 1, "spawn": "Sword_Small_03"})", R"("spawn")", "7"}) {
    SCOPED_TRACE(text);
    const Json commands = Doc(text);
    LogCapture cap;
    EXPECT_TRUE(sandbox::ReadItemCommands(&commands, "bad.json").empty());
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad.json: 'commands' must be an array"), 1);
  }
}

}  // namespace
