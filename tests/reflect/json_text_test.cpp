// JSON text of records: order, defaults, errors, enums, nested lists and dictionaries, floats.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/core/core.h"
#include "engine/reflect/reflect.h"

using namespace engine;

namespace {

// Written to text as its number. Reading names, or refusing numbers outside the set, relies on the
// table that NameRarities registers.
enum class Rarity { Common = 0, Rare = 1, Epic = 2 };

struct Keyed {
  int UniqueId = 0;
  // The quoted name is the JSON key and the member pointer is where the value lives. The two are
  // given separately, so renaming the member does not change the text.
  static void Reflect(TypeBuilder<Keyed>& t) { t.Field("UniqueId", &Keyed::UniqueId); }
};

struct Bonus {
  std::string stat;
  float amount = 0;
  static void Reflect(TypeBuilder<Bonus>& t) { t.Field("stat", &Bonus::stat).Field("amount", &Bonus::amount); }
};

// Gathers the field kinds under test in one record: a base class, plain values, an enum, vectors,
// a nested record list, two dictionaries and a list of lists.
struct Passport : Keyed {
  int Amount = 1;
  int64_t price = 0;
  bool owned = false;
  double weight = 0;
  float scale = 1;
  std::string title;
  Rarity rarity = Rarity::Common;
  Vector3 offset;
  Color tint = Color::white;
  std::vector<Bonus> bonuses;
  std::map<std::string, int> counts;
  // JSON keys are strings, so enum keys are written as quoted numbers: Epic becomes "2".
  std::map<Rarity, float> chanceBy;
  std::vector<std::vector<int>> grid;
  float workingTime = 0;

  // The order of these calls is the order of the keys in the text, with the base fields in front.
  // Reordering them breaks kGolden.
  static void Reflect(TypeBuilder<Passport>& t) {
    t.Base<Keyed>()
        .Field("Amount", &Passport::Amount)
        .Field("price", &Passport::price)
        .Field("owned", &Passport::owned)
        .Field("weight", &Passport::weight)
        .Field("scale", &Passport::scale)
        .Field("title", &Passport::title)
        .Field("rarity", &Passport::rarity)
        .Field("offset", &Passport::offset)
        .Field("tint", &Passport::tint)
        .Field("bonuses", &Passport::bonuses)
        .Field("counts", &Passport::counts)
        .Field("chanceBy", &Passport::chanceBy)
        .Field("grid", &Passport::grid)
        .Field("workingTime", &Passport::workingTime)
        .Exclude("workingTime");
  }
};

// Two kinds of reference that are stored differently: an object handle is written as null, an
// asset reference as its path.
struct Holder {
  Ref<GameObject> target;
  AssetRef<Passport> passport;
  static void Reflect(TypeBuilder<Holder>& t) { t.Field("target", &Holder::target).Field("passport", &Holder::passport); }
};

// Values are picked to expose losses: a price beyond 32 bits, quotes inside the title, map entries
// given out of order, an empty inner list, and a non-zero workingTime that would show if the
// excluded field leaked into the text.
Passport Sample() {
  Passport p;
  p.UniqueId = 7;
  p.Amount = 3;
  p.price = 9000000000;
  p.owned = true;
  p.weight = 0.25;
  p.scale = 0.1f;
  p.title = "Sword \"Edge\"";
  p.rarity = Rarity::Epic;
  p.offset = {1, 0.5f, -2};
  p.tint = Color(1, 0, 0, 0.3f);
  p.bonuses = {{"hp", 1.5f}, {"speed", 0.3f}};
  p.counts = {{"b", 2}, {"a", 1}};
  p.chanceBy = {{Rarity::Epic, 0.05f}, {Rarity::Common, 0.5f}};
  p.grid = {{1, 2}, {}};
  p.workingTime = 12;
  return p;
}

// Called first by the tests that use enum names or expect unknown enum numbers to be refused.
void NameRarities() {
  TypeRegistry::RegisterEnum<Rarity>("Rarity", {{"Common", Rarity::Common}, {"Rare", Rarity::Rare}, {"Epic", Rarity::Epic}});
}

// Whole floats keep a decimal point (1.0) while integers have none. The map entries given as b, a
// come out as a, b because std::map keeps its keys sorted.
const char* const kGolden =
    R"({"UniqueId":7,"Amount":3,"price":9000000000,"owned":true,"weight":0.25,"scale":0.1,"title":"Sword \"Edge\"",)"
    R"("rarity":2,"offset":{"x":1.0,"y":0.5,"z":-2.0},"tint":{"r":1.0,"g":0.0,"b":0.0,"a":0.3},)"
    R"("bonuses":[{"stat":"hp","amount":1.5},{"stat":"speed","amount":0.3}],"counts":{"a":1,"b":2},)"
    R"("chanceBy":{"0":0.5,"2":0.05},"grid":[[1,2],[]]})";

// Compares records through their text, which covers all reflected fields at once. workingTime
// needs its own check because the text leaves it out.
void ExpectSame(const Passport& a, const Passport& b) {
  EXPECT_EQ(JsonText::ToJson(a), JsonText::ToJson(b));
  EXPECT_EQ(a.workingTime, b.workingTime);
}

}  // namespace

TEST(JsonText, WritesGoldenTextAndReadsItBack) {
  NameRarities();
  EXPECT_EQ(JsonText::ToJson(Sample()), kGolden) << "base fields first, declaration order, excluded field left out";

  auto back = JsonText::FromJson<Passport>(kGolden);
  // Stops the test here on failure, as the lines below dereference the result.
  ASSERT_TRUE(back);
  EXPECT_EQ(JsonText::ToJson(*back), kGolden);
  EXPECT_EQ(back->rarity, Rarity::Epic);
  ASSERT_EQ(back->bonuses.size(), 2u);
  EXPECT_EQ(back->bonuses[1].stat, "speed");
  EXPECT_EQ(back->chanceBy.at(Rarity::Common), 0.5f);
  EXPECT_EQ(back->workingTime, 0) << "excluded fields are not read";

  // The second argument asks for indented text: two spaces per level and a space after the colon.
  // Reading it back must give the same record as the compact form.
  std::string pretty = JsonText::ToJson(Sample(), true);
  EXPECT_NE(pretty.find("\n  \"Amount\": 3,"), std::string::npos) << pretty;
  EXPECT_EQ(JsonText::ToJson(*JsonText::FromJson<Passport>(pretty)), kGolden);
}

TEST(JsonText, FloatsRoundTripExactly) {
  // Hard cases for decimal text: fractions with no exact binary form, the largest and the smallest
  // positive float, and 16777217, which a float already rounds to 16777216.
  for (float f : {0.1f, 1.0f / 3.0f, -2.5e-8f, 16777217.0f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), 123456.789f}) {
    Passport p;
    p.scale = f;
    p.offset = {f, -f, f * 0.5f};
    auto back = JsonText::FromJson<Passport>(JsonText::ToJson(p));
    ASSERT_TRUE(back);
    // Compares bits instead of values, so even a difference that == overlooks, such as the sign of
    // a zero, would be caught.
    EXPECT_EQ(std::memcmp(&back->scale, &f, sizeof f), 0) << JsonText::ToJson(p);
    EXPECT_EQ(back->offset.y, -f);
  }
  Passport p;
  p.scale = 0.3f;
  // Printing the float by way of a double would give 0.30000001192092896 instead.
  EXPECT_NE(JsonText::ToJson(p).find("\"scale\":0.3,"), std::string::npos) << "shortest digits";
}

TEST(JsonText, OverwriteKeepsMissingAndIgnoresUnknownKeys) {
  NameRarities();
  Passport p = Sample();
  // The unknown key holds an array, so the reader has to skip a whole nested value and still pick
  // up the title after it.
  ASSERT_TRUE(JsonText::FromJsonOverwrite(R"({"Amount": 5, "notAField": [1, 2], "title": "Axe"})", p));
  EXPECT_EQ(p.Amount, 5);
  EXPECT_EQ(p.title, "Axe");
  // Built from a fresh sample with just the two changes, so the comparison also covers the fields
  // that the text did not mention.
  Passport expected = Sample();
  expected.Amount = 5;
  expected.title = "Axe";
  ExpectSame(p, expected);

  // Content may name enum values, as plain values and as dictionary keys.
  ASSERT_TRUE(JsonText::FromJsonOverwrite(R"({"rarity": "Rare", "chanceBy": {"Epic": 0.25, "1": 2}})", p));
  EXPECT_EQ(p.rarity, Rarity::Rare);
  // A dictionary is replaced, not merged: the sample's Common entry is gone. The key "1" is read
  // as Rare, and the integer 2 becomes 2.0.
  EXPECT_EQ(p.chanceBy, (std::map<Rarity, float>{{Rarity::Epic, 0.25f}, {Rarity::Rare, 2.0f}}));
  EXPECT_EQ(JsonText::ToJson(p).find("\"Rare\""), std::string::npos) << "written back as numbers";

  // Nested records keep fields their text lacks; vectors accept the object form too.
  ASSERT_TRUE(JsonText::FromJsonOverwrite(R"({"offset": {"y": 9}, "tint": [0, 1, 0]})", p));
  EXPECT_EQ(p.offset, Vector3(1, 9, -2));
  // The three-number form sets alpha to 1 instead of keeping the sample's 0.3, unlike the object
  // form, which leaves missing parts alone.
  EXPECT_EQ(p.tint.a, 1.0f);
}

TEST(JsonText, MalformedTextOrWrongTypeIsReportedAndChangesNothing) {
  NameRarities();
  struct Case {
    const char* text;
    // A fragment looked up inside the full message. Where it includes a path, dots lead into
    // fields and brackets give zero-based positions, as in bonuses[1].amount.
    const char* error;
  };
  // The range rows sit just past the limits: 2147483648 is one above the largest int,
  // 9223372036854775808 one above the largest 64-bit integer, and 4e38 is over the float maximum
  // of about 3.4e38. A digit key too long for an integer is reported as out of range, apart from
  // one that is merely not a Rarity.
  const Case cases[] = {
      {R"({"Amount": 3)", "parse error"},
      {"", "parse error"},
      {R"([1, 2])", "expected an object"},
      {R"({"Amount": "three"})", "Amount: expected an integer, got string"},
      {R"({"Amount": 1.5})", "Amount: expected a whole number"},
      {R"({"Amount": 3000000000})", "Amount: 3000000000 is out of range"},
      {R"({"owned": 1})", "owned: expected true or false"},
      {R"({"bonuses": [{"stat": "hp"}, {"amount": "lots"}]})", "bonuses[1].amount: expected a number"},
      {R"({"rarity": "Legendary"})", "rarity: unknown value name 'Legendary'"},
      {R"({"chanceBy": {"Legendary": 1}})", "unknown value name 'Legendary'"},
      {R"({"offset": [1, 2]})", "offset: expected 3 numbers, got 2"},
      {R"({"grid": [[1], ["x"]]})", "grid[1][0]: expected an integer"},
      // Numbers the field cannot hold.
      {R"({"Amount": 1e300})", "Amount: 1e+300 is out of range for an int"},
      {R"({"Amount": 2147483648})", "Amount: 2147483648 is out of range for an int"},
      {R"({"Amount": -2147483649})", "Amount: -2147483649 is out of range for an int"},
      {R"({"Amount": 2147483648.0})", "Amount: 2147483648 is out of range for an int"},
      {R"({"price": 9223372036854775808})", "price: 9223372036854775808 is out of range for a 64-bit integer"},
      {R"({"price": 9.223372036854775808e18})", "price: 9.223372036854776e+18 is out of range for a 64-bit integer"},
      {R"({"scale": 1e300})", "scale: 1e+300 is out of range for a float"},
      {R"({"offset": [1, -1e39, 0]})", "offset[1]: -1e+39 is out of range for a float"},
      {R"({"tint": {"g": 4e38}})", "tint.g: 4e+38 is out of range for a float"},
      {R"({"bonuses": [{"amount": 1e300}]})", "bonuses[0].amount: 1e+300 is out of range for a float"},
      {R"({"counts": {"a": 1e10}})", "counts.a: 10000000000 is out of range for an int"},
      {R"({"rarity": 7})", "rarity: 7 is not a value of Rarity"},
      {R"({"chanceBy": {"5": 1}})", "5 is not a value of Rarity"},
      {R"({"chanceBy": {"99999999999999999999": 1}})", "key '99999999999999999999' is out of range"},
      {R"({"title": 5})", "title: expected a string, got number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture cap;
    Passport p = Sample();
    std::string error;
    EXPECT_FALSE(JsonText::FromJsonOverwrite(c.text, p, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Counted before the FromJson call below, which reads the same bad text again and could log
    // the same error a second time.
    EXPECT_EQ(cap.Count(LogLevel::Error, c.error), 1);
    // In the bonuses row the first element is valid and the second is not, yet the sample's list
    // must survive. Nothing may reach the record until the whole text has been accepted.
    ExpectSame(p, Sample());
    EXPECT_FALSE(JsonText::FromJson<Passport>(c.text));
  }
}

namespace {
// The defaults are non-zero and all different, so a failed read that cleared or swapped a field
// would show.
struct Counters {
  uint32_t hits = 4;
  uint8_t level = 2;
  int16_t slot = 1;
  static void Reflect(TypeBuilder<Counters>& t) {
    t.Field("hits", &Counters::hits).Field("level", &Counters::level).Field("slot", &Counters::slot);
  }
};
}  // namespace

TEST(JsonText, NarrowAndUnsignedIntegersTakeOnlyWhatFits) {
  struct Case {
    const char* text;
    const char* error;  // null when the text reads
  };
  // The first two rows hit the limits that must still fit, and 3.0 counts as whole. For -0.5 the
  // complaint is about the fraction, not the sign, so wholeness is checked before range.
  const Case cases[] = {
      {R"({"hits": 4294967295, "level": 255, "slot": -32768})", nullptr},
      {R"({"hits": 3.0, "level": 0, "slot": 32767})", nullptr},
      {R"({"hits": -1})", "hits: -1 is out of range for an unsigned int"},
      {R"({"hits": 4294967296})", "hits: 4294967296 is out of range for an unsigned int"},
      {R"({"hits": -0.5})", "hits: expected a whole number, got -0.5"},
      {R"({"level": 256})", "level: 256 is out of range for an unsigned 8-bit integer"},
      {R"({"slot": 32768})", "slot: 32768 is out of range for a 16-bit integer"},
      {R"({"slot": -1e20})", "slot: -1e+20 is out of range for a 16-bit integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture cap;
    Counters n;
    std::string error;
    EXPECT_EQ(JsonText::FromJsonOverwrite(c.text, n, &error), c.error == nullptr);
    if (!c.error) continue;
    // The entire message is compared here, not a fragment.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.error), 1);
    EXPECT_EQ(JsonText::ToJson(n), R"({"hits":4,"level":2,"slot":1})") << "a failed read changes nothing";
  }
}

TEST(JsonText, HandlesAreNotStoredAndAssetsKeepTheirPath) {
  // Declared before the object is created, so the World exists when GameObject::Create runs.
  World world;
  Holder h;
  h.target = GameObject::Create("Somewhere");
  h.passport.SetPath("Passports/Sword");
  // The target is null in the text although it points at a live object. The leading @ marks a
  // string as an asset path.
  EXPECT_EQ(JsonText::ToJson(h), R"({"target":null,"passport":"@Passports/Sword"})");

  LogCapture cap;
  // Assets can also be given as an object with an asset key, which yields the same kind of path
  // without the @.
  auto back = JsonText::FromJson<Holder>(R"({"passport": {"asset": "Passports/Axe"}})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->passport.path(), "Passports/Axe");
  EXPECT_FALSE(JsonText::FromJson<Holder>(R"({"target": {"ref": 3}})")) << "handles only resolve inside templates";
}
