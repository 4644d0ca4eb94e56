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
  Json doc;
  std::string error;
  EXPECT_TRUE(engine::ParseJson(text, doc, error)) << error;
  return doc;
}

TEST(ItemCommands, GoodEntriesAreKeptInOrder) {
  const Json commands = Doc(R"([
    {"frame": 100, "show": "pocket", "comment": "before"},
    {"frame": 120, "spawn": "Sword_Small_03"},
    {"frame": 0, "toPocket": "Axe_Large_01"}
  ])");
  LogCapture cap;
  auto read = sandbox::ReadItemCommands(&commands, "s.json");
  EXPECT_TRUE(cap.Entries().empty());
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].frame, 100);
  EXPECT_EQ(read[0].action, "show");
  EXPECT_EQ(read[0].type, "pocket");
  EXPECT_EQ(read[1].action, "spawn");
  EXPECT_EQ(read[1].type, "Sword_Small_03");
  EXPECT_EQ(read[2].frame, 0);
  EXPECT_EQ(read[2].action, "toPocket");
  EXPECT_TRUE(sandbox::ReadItemCommands(nullptr, "s.json").empty());
}

TEST(ItemCommands, BadEntryIsReportedWithItsIndexAndSkipped) {
  const std::string deep = std::string(250, '[') + std::string(250, ']');
  const std::string longName(5000, 'q');
  struct Case {
    std::string entry;
    std::string why;
  };
  const Case cases[] = {
      {R"("spawn")", "not an object"},
      {R"([120, "spawn", "Sword_Small_03"])", "not an object"},
      {"null", "not an object"},
      {R"({"frame": "120", "spawn": "Sword_Small_03"})", "'frame' must be a whole number"},
      {R"({"frame": 1.5, "spawn": "Sword_Small_03"})", "'frame' must be a whole number"},
      {R"({"frame": -1, "spawn": "Sword_Small_03"})", "'frame' is out of range: -1"},
      {R"({"frame": 18446744073709551615, "spawn": "Sword_Small_03"})", "'frame' is out of range"},
      {R"({"spawn": "Sword_Small_03"})", "missing 'frame'"},
      {R"({"frame": 5})", "needs one of 'spawn', 'toPocket' or 'show'"},
      {R"({"frame": 5, "spawn": 3})", "'spawn' must be a string"},
      {R"({"frame": 5, "spawn": "Axe_Large_01", "show": "pocket"})", "has both 'spawn' and 'show'"},
      {R"({"frame": 5, "explode": )" + deep + "}", "unknown field 'explode'"},
      {R"({"frame": 5, ")" + longName + R"(": 1})", "unknown field 'qqqq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.substr(0, 80));
    const Json commands = Doc(R"([{"frame": 1, "spawn": "Sword_Small_03"}, )" + c.entry +
                                      R"(, {"frame": 2, "show": "pocket"}])");
    LogCapture cap;
    auto read = sandbox::ReadItemCommands(&commands, "bad.json");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].frame, 1);
    EXPECT_EQ(read[1].frame, 2);
    ASSERT_EQ(cap.Entries().size(), 1u);
    const std::string& line = cap.Entries()[0].message;
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad.json: command 1: "), 1) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line.substr(0, 200);
    // The entry itself is never dumped, however big or deep.
    EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
  }
}

TEST(ItemCommands, CommandsThatAreNotAListAreReportedOnce) {
  for (const char* text : {R"({"frame": 1, "spawn": "Sword_Small_03"})", R"("spawn")", "7"}) {
    SCOPED_TRACE(text);
    const Json commands = Doc(text);
    LogCapture cap;
    EXPECT_TRUE(sandbox::ReadItemCommands(&commands, "bad.json").empty());
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad.json: 'commands' must be an array"), 1);
  }
}

}  // namespace
