/*
 * Checks the JSON helpers from raw text to typed values, and that a failure ends as a readable
 * message. ParseJson turns text into a document or an error string; ReadJson and ReadJsonFile add
 * the name of the source, and InterpretJson does so for a document already parsed. JsonTo refuses
 * values its target type cannot hold. JsonMember and JsonRequired raise such refusals inside a
 * reader, where they become that reader's error, prefixed with the member's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/json/json.h"

namespace engine {
namespace {

// `mentions` is a fragment the error must contain. `name` becomes the suffix of the test's name,
// so it has to be unique and free of spaces.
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
  // The JSON library tags its own exception texts this way; the reported error must not carry the
  // tag.
  EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
}

// 1e400 is beyond a double, whose largest value is about 1.8e308. The run of 100000 braces is also
// a syntax error from its second character on, so expecting the depth message shows that nesting
// is judged before grammar.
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
  // Twice the allowed depth, but inside a string, where brackets do not nest. The escaped quote
  // that follows them must not be taken for the end of the string.
  const std::string brackets(kMaxJsonDepth * 2, '[');
  EXPECT_TRUE(ParseJson("{\"text\": \"" + brackets + "\\\"\"}", doc, error)) << error;
  // The limit itself is allowed; one level more is refused in the table above.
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
  // The single = is an assignment: had the reader run, it would have set the flag and reported
  // success.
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

// Returns the refusal's text, or an empty string when the value converts, so one table can hold
// both outcomes.
template <class T>
std::string WhyNot(const Json& j) {
  T out{};
  std::string why;
  return JsonTo(j, out, why) ? std::string() : why;
}

TEST(JsonTo, RefusesValuesTheTargetCannotHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<std::string()> why;
    const char* expected;  // "" when the value converts
  };
  // The boundary rows matter most. 2^63 is one above the largest int64, which itself rounds up to
  // 2^63 as a double, so a `<=` test against it would let 2^63 through; -2^63 is the smallest
  // int64 and fits. 3.4028235e38 lies slightly above the largest float but rounds to it, so it is
  // accepted.
  const Case cases[] = {
      {"int from whole double", [] { return WhyNot<int>(Json(-7.0)); }, ""},
      {"int from huge double", [] { return WhyNot<int>(Json(1e300)); }, "1e+300 is out of range for an int"},
      {"int from nan", [&] { return WhyNot<int>(Json(nan)); }, "nan is out of range for an int"},
      {"int from fraction", [] { return WhyNot<int>(Json(0.5)); }, "expected a whole number, got 0.5"},
      {"int64 from 2^63", [] { return WhyNot<int64_t>(Json(0x1p63)); }, "9.223372036854776e+18 is out of range for a 64-bit integer"},
      {"int64 from -2^63", [] { return WhyNot<int64_t>(Json(-0x1p63)); }, ""},
      {"uint64 from 2^64", [] { return WhyNot<uint64_t>(Json(0x1p64)); }, "1.8446744073709552e+19 is out of range for an unsigned 64-bit integer"},
      {"unsigned from negative", [] { return WhyNot<unsigned>(Json(-1)); }, "-1 is out of range for an unsigned int"},
      {"int8 from 128", [] { return WhyNot<int8_t>(Json(128)); }, "128 is out of range for an 8-bit integer"},
      {"int from text", [] { return WhyNot<int>(Json("3")); }, "expected an integer, got string"},
      {"float from largest float text", [] { return WhyNot<float>(Json(3.4028235e38)); }, ""},
      {"float from huge", [] { return WhyNot<float>(Json(1e39)); }, "1e+39 is out of range for a float"},
      {"float from inf", [&] { return WhyNot<float>(Json(inf)); }, "inf is not a finite number"},
      {"double from nan", [&] { return WhyNot<double>(Json(nan)); }, "nan is not a finite number"},
      {"double from null", [] { return WhyNot<double>(Json()); }, "expected a number, got null"},
      {"bool from number", [] { return WhyNot<bool>(Json(1)); }, "expected true or false, got number"},
      {"string from array", [] { return WhyNot<std::string>(Json::array()); }, "expected a string, got array"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.why(), c.expected) << c.name;
}

TEST(JsonTo, CheckedReadsInsideAReaderBecomeItsError) {
  const Json doc = Json::parse(R"({"gold": 1e300, "name": 4, "speed": 2})");
  struct Case {
    const char* name;
    std::function<void(const Json&)> read;
    const char* what;
  };
  // A fallback covers only an absent member: `gold` is present, so its bad value is an error
  // instead of 0.
  const Case cases[] = {
      {"out of range", [](const Json& d) { (void)JsonMember<int>(d, "gold", 0); }, "gold: 1e+300 is out of range for an int"},
      {"wrong type", [](const Json& d) { (void)JsonRequired<std::string>(d, "name"); }, "name: expected a string, got number"},
      {"missing", [](const Json& d) { (void)JsonRequired<float>(d, "mass"); }, "mass: is missing"},
      {"not an object", [](const Json& d) { (void)JsonMember<float>(d["speed"], "x", 0); },
       "x: expected an object, got number"},
  };
  for (const Case& c : cases) {
    JsonError error;
    // The reader ignores its message argument and returns true after the read, so the failure has
    // to arrive as an exception thrown by the read.
    EXPECT_FALSE(InterpretJson(doc, "Save.json", [&](const Json& d, std::string&) { c.read(d); return true; }, error))
        << c.name;
    EXPECT_EQ(error.Message(), std::string("Save.json: ") + c.what) << c.name;
  }
  EXPECT_EQ(JsonMember<float>(doc, "speed", 1), 2.0f);
  EXPECT_EQ(JsonMember<float>(doc, "absent", 1), 1.0f);
}

}  // namespace
}  // namespace engine
