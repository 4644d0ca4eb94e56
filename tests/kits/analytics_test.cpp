// Offline analytics: the dependency check's timing and thread, the collection switch, parameters.
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/kits/analytics/offline_analytics_provider.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace engine;
namespace n = engine::analytics_names;

// Calls the provider directly and compares what it kept in memory, wrote to the log or wrote to a
// record file. Each test gets a fresh World and a provider bound to it, so switches, kept events
// and forced failures don't carry over. Event calls show their result at once, while the
// dependency check moves on only as frames run, so its tests step the world between expectations.
// The last test leaves the fixture and reaches a provider through AnalyticsService.
class OfflineAnalyticsTest : public ::testing::Test {
 protected:
  World world;
  // Declared after the world it is built from; members die in reverse order, so the provider goes
  // first.
  OfflineAnalyticsProvider analytics{world};
};

TEST_F(OfflineAnalyticsTest, DependencyCheckContinuesOnALaterFrameOnTheMainThread) {
  // Brings the frame count to 1 before the request, so a continuation in the next frame must read
  // 2.
  world.RunFrame(1.0f / 60);
  auto check = analytics.CheckAndFixDependenciesAsync();
  int calls = 0;
  int frame = -1;
  std::thread::id thread;
  // Starts at a value other than the expected one, so Available can only come from the
  // continuation.
  DependencyStatus status = DependencyStatus::UnavailableOther;
  check->ContinueWithOnMainThread([&](DependencyStatus s) {
    ++calls;
    frame = Time::frameCount();
    thread = std::this_thread::get_id();
    status = s;
  });
  EXPECT_FALSE(check->isDone()) << "never finished inside the call";

  world.RunFrame(1.0f / 60);
  // One frame more than the check needs: a continuation that ran twice would raise calls to 2.
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(status, DependencyStatus::Available);
  EXPECT_TRUE(check->succeeded());
}

TEST_F(OfflineAnalyticsTest, ToldToFailTheCheckReportsTheStatusAndLogs) {
  analytics.FailDependencyCheck(DependencyStatus::UnavailableUpdateRequired);
  // With three frames asked for, the check must still be open after the second and done after the
  // third.
  analytics.SetDependencyCheckFrames(3);
  auto check = analytics.CheckAndFixDependenciesAsync();
  LogCapture cap;
  world.RunFrame(0.02f);
  world.RunFrame(0.02f);
  EXPECT_FALSE(check->isDone());
  world.RunFrame(0.02f);
  ASSERT_TRUE(check->isDone());
  // Done and succeeded are separate answers: a failed check finishes and still carries its status
  // as the result.
  EXPECT_FALSE(check->succeeded());
  EXPECT_EQ(check->result(), DependencyStatus::UnavailableUpdateRequired);
  EXPECT_EQ(cap.Count(LogLevel::Error, "dependency check failed"), 1);
}

TEST_F(OfflineAnalyticsTest, CollectionSwitchedOffDropsEvents) {
  analytics.LogEvent("before");
  analytics.SetAnalyticsCollectionEnabled(false);
  analytics.LogEvent("dropped");
  // The switch has to cover the overload with a parameter and the standard events as well as the
  // plain call.
  analytics.LogEvent("dropped", "p", int64_t{1});
  analytics.LogLevelUp(3);
  analytics.SetAnalyticsCollectionEnabled(true);
  analytics.LogEvent("after");
  // Dropped events are not held back and replayed when collection returns, and what was kept
  // before the switch stays.
  ASSERT_EQ(analytics.events().size(), 2u);
  EXPECT_EQ(analytics.events()[0].name, "before");
  EXPECT_EQ(analytics.events()[1].name, "after");
}

TEST_F(OfflineAnalyticsTest, ParametersKeepTheirTypes) {
  // Needs more than 32 bits: cut to 32, the value 1 << 40 would become 0.
  analytics.LogEvent("int", "count", int64_t{1} << 40);
  analytics.LogEvent("small", "count", 7);
  analytics.LogEvent("text", "scene", "Arena");
  analytics.LogEvent("real", "ratio", 0.25);
  analytics.LogEvent("list", {{"a", int64_t{-3}}, {"b", "x"}, {"c", 1.5}});
  const auto& e = analytics.events();
  ASSERT_EQ(e.size(), 5u);
  // Comparing whole vectors checks the count, the order, the names and the type held, not just the
  // printed value.
  EXPECT_EQ(e[0].parameters, (std::vector<AnalyticsParameter>{{"count", int64_t{1} << 40}}));
  EXPECT_TRUE(std::holds_alternative<int64_t>(e[1].parameters[0].value)) << "ints widen to 64 bits";
  EXPECT_EQ(e[2].parameters, (std::vector<AnalyticsParameter>{{"scene", std::string("Arena")}}));
  EXPECT_EQ(e[3].parameters, (std::vector<AnalyticsParameter>{{"ratio", 0.25}}));
  EXPECT_EQ(e[4].parameters, (std::vector<AnalyticsParameter>{{"a", int64_t{-3}}, {"b", "x"}, {"c", 1.5}}));
}

TEST_F(OfflineAnalyticsTest, StandardEventsUseTheStandardNames) {
  // The amount goes in as the integer 30 and is expected back as the real number 30.0.
  analytics.LogSpendVirtualCurrency("Axe", "Gems", 30);
  analytics.LogEarnVirtualCurrency("Gold", 12.5);
  analytics.LogLevelUp(4, "Quibbet");
  analytics.LogPostScore(900);
  const auto& e = analytics.events();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].name, n::kEventSpendVirtualCurrency);
  EXPECT_EQ(e[0].parameters, (std::vector<AnalyticsParameter>{{n::kParameterItemName, "Axe"},
                                                              {n::kParameterVirtualCurrencyName, "Gems"},
                                                              {n::kParameterValue, 30.0}}));
  EXPECT_EQ(e[1].name, n::kEventEarnVirtualCurrency);
  EXPECT_EQ(e[1].Find(n::kParameterValue)->value, AnalyticsParameter::Value(12.5));
  EXPECT_EQ(e[2].name, n::kEventLevelUp);
  // The level stays a 64-bit integer, unlike the currency amounts, which are real numbers.
  EXPECT_EQ(e[2].Find(n::kParameterLevel)->value, AnalyticsParameter::Value(int64_t{4}));
  EXPECT_EQ(e[2].Find(n::kParameterCharacter)->ValueText(), "Quibbet");
  EXPECT_EQ(e[3].name, n::kEventPostScore);
  EXPECT_EQ(e[3].parameters.size(), 1u) << "no level or character when not given";
}

TEST_F(OfflineAnalyticsTest, EventsCanBeWrittenToTheLog) {
  analytics.SetLogEvents(true);
  LogCapture cap;
  // Parameters follow the name as name=value, separated by spaces, in the order given.
  analytics.LogEvent("level_start", {{"level", 2}, {"mode", "waves"}});
  EXPECT_EQ(cap.Count(LogLevel::Info, "level_start level=2 mode=waves"), 1);
  // An empty name is refused with an error and not stored, so the count below stays at the one
  // event before it.
  analytics.LogEvent("");
  EXPECT_EQ(cap.Count(LogLevel::Error, "needs a name"), 1);
  EXPECT_EQ(analytics.events().size(), 1u);
}

TEST_F(OfflineAnalyticsTest, EventNamesAreCleanedToWhatTheProviderTakes) {
  const std::string longName(50, 'a');
  // Characters outside letters, digits and underscores each become one underscore, so " (" gives
  // two. Digits and underscores are then dropped from the front until a letter leads: "2nd-wave"
  // becomes "nd_wave". Trailing underscores stay, and a long name is cut at the limit.
  const struct {
    std::string raw, sent;
  } cases[] = {
      {"Shop_opened", "Shop_opened"},
      {"HIT_Crate (1)", "HIT_Crate__1_"},
      {"HIT_Caf\xC3\xA9", "HIT_Caf__"},  // each byte of a non-ASCII letter
      {"2nd-wave", "nd_wave"},
      {"__x", "x"},
      {longName, std::string(kMaxAnalyticsNameLength, 'a')},
  };
  for (const auto& c : cases) {
    // Clearing first makes events()[0] this case's event.
    analytics.ClearEvents();
    analytics.LogEvent(c.raw, "p", 1);
    ASSERT_EQ(analytics.events().size(), 1u) << c.raw;
    EXPECT_EQ(analytics.events()[0].name, c.sent) << c.raw;
  }
  analytics.ClearEvents();
  LogCapture cap;
  // Digits, space and brackets leave nothing that may lead a name, so this ends like an empty one.
  analytics.LogEvent("123 ()");
  EXPECT_TRUE(analytics.events().empty()) << "nothing usable is left of the name";
  EXPECT_EQ(cap.Count(LogLevel::Error, "needs a name"), 1);
}

TEST_F(OfflineAnalyticsTest, RecordFileHoldsOneLinePerAcceptedEvent) {
  test::TempDir dir;
  const std::string path = dir.File("events.jsonl");
  // None of this old text appears in the expected lines, so opening the record must empty an
  // existing file.
  dir.Write("events.jsonl", "left from an earlier run\n");
  ASSERT_TRUE(analytics.SetRecordFile(path));
  analytics.LogEvent("Zombie_wave", "count", 3);
  analytics.SetAnalyticsCollectionEnabled(false);
  analytics.LogEvent("dropped");
  analytics.SetAnalyticsCollectionEnabled(true);
  // Moves the clock to 0.25 s and frame 1, which the second line must carry while the first keeps
  // zeros.
  world.RunFrame(0.25f);
  analytics.LogEvent("mix", {{"title", "SWORD \"X\""}, {"ratio", 0.25}});

  // Read while the provider is still recording, so accepted events must have reached the file
  // without waiting for shutdown.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"name":"Zombie_wave","parameters":{"count":3},"time":0.0,"frame":0})",
                       R"({"name":"mix","parameters":{"title":"SWORD \"X\"","ratio":0.25},"time":0.25,"frame":1})",
                   }));

  LogCapture cap;
  // The parent folder does not exist; opening fails with an error and is not expected to create
  // it.
  EXPECT_FALSE(analytics.SetRecordFile(dir.File("missing/folder/events.jsonl")));
  EXPECT_EQ(cap.Count(LogLevel::Error, "could not open the event record"), 1);
  analytics.LogEvent("still_kept");
  EXPECT_EQ(analytics.events().back().name, "still_kept") << "events are kept in memory without a file";
}

TEST(AnalyticsServiceTest, MakesAnOfflineProviderWhenNoneIsInstalled) {
  World world;
  auto* offline = dynamic_cast<OfflineAnalyticsProvider*>(&AnalyticsService::Current().provider());
  ASSERT_NE(offline, nullptr);
  // Asks the service again but reads through the earlier pointer, so both calls must give the same
  // provider.
  AnalyticsService::Current().provider().LogEvent("x");
  EXPECT_EQ(offline->events().size(), 1u);
}

}  // namespace
