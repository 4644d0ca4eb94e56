// Properties beside fields, numeric coercion on named sets, methods called with several values.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/reflect.h"

using namespace engine;

namespace {

// The gap between 1 and 5 matters: 2 lies inside the range but has no name, so it is refused.
enum class Grade { Low = 0, High = 1, Top = 5 };
// Has no name table registered here, so a number outside its two values, such as 7, is accepted.
enum class Loose { First, Second };

// One field for each kind of conversion target. All seven are reflected, so comparing the text of
// two gauges compares them completely.
struct Gauge {
  int count = 0;
  int64_t total = 0;
  uint8_t level = 0;
  float ratio = 0;
  bool on = false;
  Grade grade = Grade::Low;
  Loose loose = Loose::First;
  static void Reflect(TypeBuilder<Gauge>& t) {
    t.Field("count", &Gauge::count)
        .Field("total", &Gauge::total)
        .Field("level", &Gauge::level)
        .Field("ratio", &Gauge::ratio)
        .Field("on", &Gauge::on)
        .Field("grade", &Gauge::grade)
        .Field("loose", &Gauge::loose);
  }
};

/// A record whose setter clamps and counts, a read-only property, a stored property, and a
/// property shadowing a stored field of the same name.
struct Tank {
  float level = 0;  // stored under "level"
  // Tells the two routes apart: it goes up only when the setter runs. It is not reflected, so it
  // stays out of the text.
  int writes = 0;
  std::string label = "tank";
  float Level() const { return level; }
  void SetLevel(float v) {
    level = v < 0 ? 0 : v;
    ++writes;
  }
  float Percent() const { return level * 100; }
  // The name level is registered twice. Access by name finds the property, while stored text uses
  // the member field. The property called name is written to text only because it is marked
  // Stored; percent has no such mark and no setter.
  static void Reflect(TypeBuilder<Tank>& t) {
    t.Field("level", &Tank::level)
        .Property("level", &Tank::Level, &Tank::SetLevel)
        .Property("percent", &Tank::Percent)
        .Property("name", [](const Tank& k) { return k.label; }, [](Tank& k, const std::string& s) { k.label = s; },
                  PropertyStorage::Stored);
  }
};

}  // namespace

TEST(NamedSet, NumbersAreCoercedToTheTargetOrRefused) {
  // Without the table, the grade rows could neither read names nor refuse 2.
  TypeRegistry::RegisterEnum<Grade>("Grade", {{"Low", Grade::Low}, {"High", Grade::High}, {"Top", Grade::Top}});
  struct Case {
    const char* field;
    std::any value;
    bool ok;
    // Null in the rows that expect a refusal, so it may be called only when ok is true.
    std::function<bool(const Gauge&)> check;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before the range check: 255.4 becomes 255 and fits a uint8_t, while 300 does
  // not. Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 2 to the power 40 is exact
  // in a float, which allows a plain equality check.
  const Case cases[] = {
      // Integers take floats rounded half to even, and refuse what they cannot hold.
      {"count", 2.5f, true, [](const Gauge& g) { return g.count == 2; }},
      {"count", 3.5, true, [](const Gauge& g) { return g.count == 4; }},
      {"count", -2.5, true, [](const Gauge& g) { return g.count == -2; }},
      {"count", 2.6f, true, [](const Gauge& g) { return g.count == 3; }},
      {"count", true, true, [](const Gauge& g) { return g.count == 1; }},
      {"count", 1e10, false, nullptr},
      {"count", nan, false, nullptr},
      {"count", std::string("3"), false, nullptr},
      {"total", 1e15, true, [](const Gauge& g) { return g.total == 1000000000000000; }},
      {"level", 255.4, true, [](const Gauge& g) { return g.level == 255; }},
      {"level", 300, false, nullptr},
      {"level", -1, false, nullptr},
      // Floats take integers; a double beyond a float is refused.
      {"ratio", 7, true, [](const Gauge& g) { return g.ratio == 7.0f; }},
      {"ratio", int64_t{1} << 40, true, [](const Gauge& g) { return g.ratio == 1099511627776.0f; }},
      {"ratio", 1e300, false, nullptr},
      // Bools take 0 and 1 only.
      {"on", 1, true, [](const Gauge& g) { return g.on; }},
      {"on", 0.0, true, [](const Gauge& g) { return !g.on; }},
      {"on", 2, false, nullptr},
      {"on", 0.5f, false, nullptr},
      // Enums take their numbers (named ones only when they have a name table) and names.
      {"grade", 5, true, [](const Gauge& g) { return g.grade == Grade::Top; }},
      {"grade", 1.0, true, [](const Gauge& g) { return g.grade == Grade::High; }},
      {"grade", std::string("Low"), true, [](const Gauge& g) { return g.grade == Grade::Low; }},
      {"grade", 2, false, nullptr},
      {"grade", 1.5, false, nullptr},
      {"grade", std::string("Middle"), false, nullptr},
      {"loose", 7, true, [](const Gauge& g) { return static_cast<int>(g.loose) == 7; }},
  };
  const TypeInfo& t = TypeOf<Gauge>();
  for (const Case& c : cases) {
    // Adds the type of the given value to the trace, since many rows share a field and differ only
    // in that.
    SCOPED_TRACE(std::string(c.field) + " from a " + ReadableTypeName(c.value.type()));
    Gauge g;
    const Gauge before = g;
    LogCapture cap;
    EXPECT_EQ(t.Set(&g, c.field, c.value), c.ok);
    if (c.ok) {
      EXPECT_TRUE(c.check(g));
      // An accepted conversion is silent, even when it rounds.
      EXPECT_EQ(cap.Entries().size(), 0u);
    } else {
      EXPECT_EQ(JsonText::ToJson(g), JsonText::ToJson(before)) << "a refused value changes nothing";
      // One error per refusal, whatever the reason: too large, not a number, wrong type or unknown
      // name.
      EXPECT_EQ(cap.Count(LogLevel::Error, "cannot store a"), 1);
    }
  }
}

TEST(Property, NamedAccessGoesThroughAccessorsAndStoredTextKeepsFields) {
  const TypeInfo& t = TypeOf<Tank>();
  Tank k;
  // The setter clamps -3 to 0. A direct store would have left -3 and a write count of 0.
  EXPECT_TRUE(t.Set(&k, "level", -3.0f));
  EXPECT_EQ(k.level, 0.0f) << "the setter ran, not a plain store";
  EXPECT_EQ(k.writes, 1);
  // The integer is converted to the setter's float parameter before the call.
  EXPECT_TRUE(t.Set(&k, "level", 2)) << "coerced like a field";
  EXPECT_EQ(k.level, 2.0f);
  // Computed from the current level on each read: 2 * 100.
  EXPECT_EQ(std::any_cast<float>(t.Get(&k, "percent")), 200.0f);
  // The two lookups differ on purpose: FindField returns the stored member, LocateMember the
  // property that covers it.
  EXPECT_EQ(t.FindField("level")->isProperty(), false) << "stored text and content find the member field";
  EXPECT_TRUE(t.LocateMember("level").field->isProperty());

  LogCapture cap;
  EXPECT_FALSE(t.Set(&k, "percent", 50.0f));
  EXPECT_EQ(cap.Count(LogLevel::Error, "Tank.percent: it is read-only"), 1);
  EXPECT_FALSE(t.Set(&k, "volume", 1.0f));
  EXPECT_FALSE(t.Get(&k, "volume").has_value());
  // Two, because the failed Set and the failed Get log one message each.
  EXPECT_EQ(cap.Count(LogLevel::Error, "has no field 'volume'"), 2);
  EXPECT_EQ(k.level, 2.0f);

  // The member field and the stored property are written once each; the others stay out.
  k.label = "water";
  EXPECT_EQ(JsonText::ToJson(k), R"({"level":2.0,"name":"water"})");
  Tank back;
  // The text also holds percent, which is not stored. It is ignored like an unknown key, and the
  // read still succeeds.
  ASSERT_TRUE(JsonText::FromJsonOverwrite(R"({"level":4,"name":"oil","percent":1})", back));
  EXPECT_EQ(back.level, 4.0f);
  EXPECT_EQ(back.label, "oil");
  EXPECT_EQ(back.writes, 0) << "stored text fills the member field, not the setter";
}

TEST(Method, SeveralParametersTakeValuesReadAsTheirTypes) {
  struct Mixer : Behaviour {
    // Records the arguments as they arrived, so the test can check the conversions and also that
    // refused calls did not run.
    std::vector<std::string> log;
    void Blend(int a, float b, const std::string& c, GameObject* d) {
      // A null object is allowed and is logged as "none".
      log.push_back(fmt::format("{} {} {} {}", a, b, c, d ? d->name() : "none"));
    }
    void Pair(Vector2 v, bool on) { log.push_back(fmt::format("{},{} {}", v.x, v.y, on)); }
    static void Reflect(TypeBuilder<Mixer>& t) { t.Method("Blend", &Mixer::Blend).Method("Pair", &Mixer::Pair); }
  };
  World world;
  GameObject* go = GameObject::Create("Desk");
  Mixer* m = go->AddComponent<Mixer>();
  const TypeInfo& t = TypeOf<Mixer>();
  const MethodInfo* blend = t.FindMethod("Blend");
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->paramCount(), 4);
  // A method with several parameters has no single argument kind, so it reports None. Such methods
  // are called through InvokeWith.
  EXPECT_EQ(blend->argKind(), ArgKind::None);
  const std::type_index want[] = {typeid(int), typeid(float), typeid(std::string), typeid(GameObject*)};
  EXPECT_TRUE(blend->Accepts(want));
  // The number of types has to match as well: the first three are right, but the fourth is
  // missing.
  EXPECT_FALSE(blend->Accepts(std::span(want, 3)));

  // No value here except the string has the parameter's own type: 2.5 rounds to 2, the integer 1
  // becomes a float, and the component pointer is turned into its game object, Desk.
  const std::any four[] = {2.5, 1, std::string("mix"), static_cast<Component*>(m)};
  EXPECT_TRUE(t.InvokeWith(static_cast<Component*>(m), "Blend", four));
  // The integer 1 is accepted for the bool, as it is for a bool field.
  const std::any pair[] = {Vector2(1, 2), 1};
  EXPECT_TRUE(t.InvokeWith(static_cast<Component*>(m), "Pair", pair));
  EXPECT_EQ(m->log, (std::vector<std::string>{"2 1 mix Desk", "1,2 true"}));

  LogCapture cap;
  EXPECT_FALSE(t.InvokeWith(static_cast<Component*>(m), "Blend", std::span(four, 2)));
  // The third value is a number where text is required. The message counts arguments from one, so
  // it says argument 3.
  const std::any wrong[] = {1, 1.0f, 3, nullptr};
  EXPECT_FALSE(t.InvokeWith(static_cast<Component*>(m), "Blend", wrong));
  // Invoke passes one constant value, which cannot fill the two parameters of Pair even though the
  // first type matches.
  EXPECT_FALSE(t.Invoke(static_cast<Component*>(m), "Pair", MethodArg(Vector2(1, 1))));
  EXPECT_EQ(cap.Count(LogLevel::Error, "it takes 4 arguments, got 2"), 1);
  // Only the std:: prefix is compared, because standard libraries spell the full name of the
  // string type differently.
  EXPECT_EQ(cap.Count(LogLevel::Error, "argument 3 takes a std::"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "it takes 2 arguments, a constant call gives one"), 1);
  // Still the two entries from the successful calls: arguments are checked before the method runs.
  EXPECT_EQ(m->log.size(), 2u);
}
