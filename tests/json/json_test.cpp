#include <gtest/gtest.h>

#include <string>

#include "engine/json/json.h"

namespace engine {
namespace {

struct BadText {
  const char* name;
  std::string text;
  const char* mentions;
};

class ParseJsonBad : public ::testing::TestWithParam<BadText> {};

TEST_P(ParseJsonBad, IsReportedNotThrown) {
  Json doc;
  std::string error;
  EXPECT_FALSE(ParseJson(GetParam().text, doc, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonBad,
    ::testing::Values(BadText{"syntax", "{\"a\": }", "line 1"},
                      BadText{"number_overflow", "{\"gold\": 1e400}", "1e400"},
                      BadText{"empty", "", "parse error"},
                      BadText{"too_deep", std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'),
                              "nested deeper"},
                      BadText{"very_deep_unclosed", std::string(100000, '{'), "nested deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseJson, DepthCountsBracketsOutsideStringsOnly) {
  Json doc;
  std::string error;
  const std::string brackets(kMaxJsonDepth * 2, '[');
  EXPECT_TRUE(ParseJson("{\"text\": \"" + brackets + "\\\"\"}", doc, error)) << error;
  const std::string atLimit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(ParseJson(atLimit, doc, error)) << error;
}

TEST(ReadJson, ErrorsInsideTheReaderNameTheSource) {
  JsonError error;
  // A wrong type read by the interpreter.
  EXPECT_FALSE(ReadJson("{\"gold\": \"lots\"}", "PLAYER_DATA",
                        [](const Json& doc, std::string&) { return doc.at("gold").get<int>() > 0; }, error));
  EXPECT_EQ(error.source, "PLAYER_DATA");
  EXPECT_NE(error.Message().find("PLAYER_DATA: "), std::string::npos);
  EXPECT_NE(error.what.find("number"), std::string::npos) << error.what;
  // A reader's own refusal keeps its words.
  EXPECT_FALSE(ReadJson("[]", "a.json", [](const Json&, std::string& why) { why = "expected an object"; return false; },
                        error));
  EXPECT_EQ(error.Message(), "a.json: expected an object");
  // A parse failure never runs the reader.
  bool ran = false;
  EXPECT_FALSE(ReadJson("{", "b.json", [&](const Json&, std::string&) { return ran = true; }, error));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(ReadJson("{\"a\": 1}", "c.json", [](const Json& doc, std::string&) { return doc.at("a") == 1; }, error));
}

TEST(ReadJsonFile, MissingFileIsAnError) {
  Json doc;
  JsonError error;
  EXPECT_FALSE(ReadJsonFile("/nonexistent/file.json", doc, error));
  EXPECT_EQ(error.Message(), "/nonexistent/file.json: cannot open the file");
}

}  // namespace
}  // namespace engine
