// The analytics facade: typed events, the wait for the provider, once-only markers on the device,
// the bounded queue and a failed dependency check.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <memory>

#include "engine/core/core.h"
#include "engine/kits/analytics/offline_analytics_provider.h"
#include "engine/prefs/preferences.h"
#include "game/boot/game_state.h"
#include "game/services/f_analytics.h"
#include "game/services/kestrane_provider.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

/// An event as one line: name, then each parameter as name=<i|s|d>:value.
std::string Describe(const RecordedAnalyticsEvent& e) {
  // The kind letter keeps values of different types apart when their text is the same: the integer
  // 3 gives "count=i:3", the string gives "count=s:3". A parameter with an empty name still shows,
  // as " =s:".
  std::string out = e.name;
  for (const AnalyticsParameter& p : e.parameters) {
    const char* kind = std::holds_alternative<int64_t>(p.value) ? "i" : std::holds_alternative<std::string>(p.value) ? "s" : "d";
    out += fmt::format(" {}={}:{}", p.name, kind, p.ValueText());
  }
  return out;
}

/// One run of the game: a world with an offline analytics service and the analytics object.
struct GameRun {
  // Held by pointer so the destructor can end the world before it resets the game state. The two
  // raw pointers below own nothing and are valid only while this world lives.
  std::unique_ptr<World> world = std::make_unique<World>();
  OfflineAnalyticsProvider* service = nullptr;
  FAnalytics* facade = nullptr;

  explicit GameRun(DependencyStatus check = DependencyStatus::Available, bool withProvider = true) {
    auto offline = std::make_unique<OfflineAnalyticsProvider>(*world);
    // The outcome of the check is fixed before the service is handed over, and the raw pointer is
    // taken before the move empties the unique_ptr.
    offline->FailDependencyCheck(check);
    service = offline.get();
    world->Module<AnalyticsService>().SetProvider(std::move(offline));
    GameObject* go = GameObject::Create("FAnalytics");
    // The provider goes on before the facade, because the facade looks for it while being added:
    // without one, the error is already logged when this constructor returns.
    if (withProvider) go->AddComponent<KestraneProvider>();
    facade = go->AddComponent<FAnalytics>();
  }
  ~GameRun() {
    world.reset();
    ResetGameState();
  }
  // Three frames are enough for a passing dependency check to make the facade ready; after one it
  // is still waiting.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->RunFrame(1.0f / 60.0f);
  }
  // Reads what reached the service, so events still waiting in the facade's queue do not appear
  // here.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& e : service->events()) out.push_back(Describe(e));
    return out;
  }
};

struct Analytics : ::testing::Test {
  test::TempDir dir;

  void SetUp() override {
    ResetGameState();
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
  }
  // A GameRun local to the test body is gone by now, and the temporary folder, being a member,
  // outlives this call. The preferences are therefore closed before their folder is removed.
  void TearDown() override {
    Preferences::Close();
    ResetGameState();
  }
  /// A later run on the same device: the preferences reopened from the same folder.
  void Restart() {
    // Call this only after the earlier GameRun has ended, since its destructor resets the game
    // state. The folder stays the same, so saved markers survive while everything held in memory
    // starts afresh.
    Preferences::Close();
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
  }
};

using Strings = std::vector<std::string>;

TEST_F(Analytics, ReadyFacadeSendsEachKindWithItsTypedParameters) {
  GameRun run;
  run.Frames(3);
  ASSERT_TRUE(run.facade->isAnalyticInitialized);
  // The expected lines also fix the less obvious rules. In "HIT_Target (2)" the space and both
  // brackets each become an underscore, giving "HIT_Target__2_". An empty parameter name is still
  // sent, 1 << 40 must pass without being cut to 32 bits, and the currency events put the value
  // before the name.
  const struct {
    std::function<void(FAnalytics&)> call;
    std::string sent;
  } cases[] = {
      {[](FAnalytics& a) { a.LogEvent("Zombie_wave", "count", 3); }, "Zombie_wave count=i:3"},
      {[](FAnalytics& a) { a.LogEvent("GET_NPC_Control", "title", "Zombie"); }, "GET_NPC_Control title=s:Zombie"},
      {[](FAnalytics& a) { a.LogEvent("LEVEL2_VICTORY", "", ""); }, "LEVEL2_VICTORY =s:"},
      {[](FAnalytics& a) { a.LogEvent("HIT_Target (2)", "", ""); }, "HIT_Target__2_ =s:"},
      {[](FAnalytics& a) { a.LogEvent("Big", "count", int64_t{1} << 40); }, "Big count=i:1099511627776"},
      {[](FAnalytics& a) { a.SpendVirtualCurrency("coins", 120); },
       "spend_virtual_currency value=i:120 virtual_currency_name=s:coins"},
      {[](FAnalytics& a) { a.EarnVirtualCurrency("GOLD", 40); },
       "earn_virtual_currency value=i:40 virtual_currency_name=s:GOLD"},
      {[](FAnalytics& a) { a.LevelUp(4); }, "level_up level=i:4"},
      {[](FAnalytics& a) { a.PostScore("Trout", 2, 900); }, "post_score character=s:Trout level=i:2 score=i:900"},
      {[](FAnalytics& a) { a.LogEvent("ad_impression", {{"ad_format", "interstitial"}, {"value", 0.25}}); },
       "ad_impression ad_format=s:interstitial value=d:0.25"},
  };
  for (const auto& c : cases) {
    // Clearing first means each comparison sees just the event of its own call, so an extra event
    // would fail the case.
    run.service->ClearEvents();
    c.call(*run.facade);
    EXPECT_EQ(run.Sent(), Strings{c.sent});
  }
  run.service->ClearEvents();
  if (IAnalytics* p = run.facade->Provider()) p->SetCurrentScreen("Level1");
  EXPECT_TRUE(run.Sent().empty()) << "the current screen is not reported";
}

TEST_F(Analytics, EventsBeforeReadinessAreReplayedOnceInOrder) {
  GameRun run;
  FAnalytics& a = *run.facade;
  // Nothing has run yet, so these five calls of different kinds all go into one queue. SPAWN_TOTAL
  // comes twice with different counts to show that ordinary events are not merged and keep their
  // place.
  a.LogEvent("SPAWN_TOTAL", "count", 0);
  a.LogEvent("Level1", "", "");
  a.SpendVirtualCurrency("coins", 50);
  a.LogEvent("ad_impression", {{"ad_format", "rewarded_video"}});
  a.LogEvent("SPAWN_TOTAL", "count", 1);
  run.Frames(1);
  EXPECT_FALSE(a.isAnalyticInitialized) << "the dependency check finishes on a later frame";
  EXPECT_TRUE(run.Sent().empty());
  run.Frames(2);
  ASSERT_TRUE(a.isAnalyticInitialized);
  // Logged after readiness, so it goes straight out and must land behind the five replayed events,
  // as the sixth.
  a.LogEvent("SHOW_VICTORY", "count", 0);
  EXPECT_EQ(run.Sent(), (Strings{"SPAWN_TOTAL count=i:0", "Level1 =s:",
                                 "spend_virtual_currency value=i:50 virtual_currency_name=s:coins",
                                 "ad_impression ad_format=s:rewarded_video", "SPAWN_TOTAL count=i:1",
                                 "SHOW_VICTORY count=i:0"}));
  EXPECT_TRUE(a.events_stack.empty());

  // The first replay emptied the queue, so a repeated signal finds nothing to send and the total
  // stays at six.
  IAnalytics::OnInitialized.Invoke();
  EXPECT_EQ(run.Sent().size(), 6u) << "a second readiness report replays nothing";
}

TEST_F(Analytics, OnceOnlyEventsAreMarkedWhenSentAndNeverRepeated) {
  GameRun run;
  FAnalytics& a = *run.facade;
  // Five calls leave three in the queue: the second SWORD and the second Shop_opened match events
  // already waiting, while BOW differs in its value and counts as a new event.
  a.LogEventOnce("SPAWN_ITEM", "title", "SWORD");
  a.LogEventOnce("SPAWN_ITEM", "title", "SWORD");
  a.LogEventOnce("Shop_opened", "", 0);
  a.LogEventOnce("Shop_opened", "", 0);
  a.LogEventOnce("SPAWN_ITEM", "title", "BOW");
  EXPECT_EQ(a.events_stack.size(), 3u) << "a repeat of a waiting once-only event is not queued";
  EXPECT_FALSE(Preferences::HasKey("Shop_opened__0")) << "marked only once the provider has it";

  run.Frames(3);
  // The first two calls are refused because sending the queued events saved their markers.
  // BOTTOM_FIRE is new, so its first call is sent and marked at once, and its second is refused.
  a.LogEventOnce("SPAWN_ITEM", "title", "SWORD");
  a.LogEventOnce("Shop_opened", "", 0);
  a.LogEventOnce("BOTTOM_FIRE", "", "");
  a.LogEventOnce("BOTTOM_FIRE", "", "");
  EXPECT_EQ(run.Sent(), (Strings{"SPAWN_ITEM title=s:SWORD", "Shop_opened =i:0", "SPAWN_ITEM title=s:BOW",
                                 "BOTTOM_FIRE =s:"}));
  // A marker key joins event name, parameter name and value with underscores. Empty parts keep
  // their separators, hence "Shop_opened__0" and "BOTTOM_FIRE__".
  for (const char* key : {"SPAWN_ITEM_title_SWORD", "SPAWN_ITEM_title_BOW", "Shop_opened__0", "BOTTOM_FIRE__"}) {
    EXPECT_TRUE(Preferences::HasKey(key)) << key;
    // The stored value is 0, so the default of -1 is what tells a saved marker from an absent one.
    EXPECT_EQ(Preferences::GetInt(key, -1), 0) << key;
  }
}

TEST_F(Analytics, OnceOnlyMarkersHoldAcrossRunsSharingTheDataFolder) {
  {
    // The inner block ends this run, world and all, before Restart closes the preferences it was
    // using.
    GameRun first;
    first.Frames(3);
    first.facade->LogEventOnce("NPC_DEAD", "title", "ZOMBIE");
    first.facade->LogEventOnce("Inventory_opened", "", 0);
    EXPECT_EQ(first.Sent().size(), 2u);
  }
  Restart();
  GameRun second;
  // These calls come before the second run is ready, yet the two events marked in the first run
  // never get out. KNIGHT does, since the value is part of the marker key.
  second.facade->LogEventOnce("NPC_DEAD", "title", "ZOMBIE");
  second.facade->LogEventOnce("NPC_DEAD", "title", "KNIGHT");
  second.facade->LogEventOnce("Inventory_opened", "", 0);
  second.Frames(3);
  EXPECT_EQ(second.Sent(), Strings{"NPC_DEAD title=s:KNIGHT"});
}

TEST_F(Analytics, FailedCheckIsLoggedNotStoredAndALaterRunTriesAgain) {
  {
    LogCapture cap;
    GameRun failed(DependencyStatus::UnavailableMissing);
    failed.facade->LogEventOnce("BOTTOM_FIRE", "", "");
    failed.facade->LogEvent("SPAWN_TOTAL", "count", 0);
    // Two frames more than a good check needs, so the events are still waiting because the check
    // failed and not because too little time has passed.
    failed.Frames(5);
    EXPECT_EQ(cap.Count(LogLevel::Error, "Could not resolve all Kestrane dependencies: UnavailableMissing"), 1);
    EXPECT_FALSE(failed.facade->isAnalyticInitialized);
    EXPECT_TRUE(failed.Sent().empty());
    EXPECT_EQ(failed.facade->events_stack.size(), 2u) << "every kind keeps waiting";
    EXPECT_FALSE(Preferences::HasKey("BOTTOM_FIRE__")) << "an unsent once-only event stays unmarked";
    EXPECT_FALSE(Preferences::HasKey("kestrane_dependencies_fail"));
  }
  Restart();
  GameRun later;
  // The first run left no marker, so the event may go out now. The SPAWN_TOTAL queued there is not
  // sent either, because the queue lives in memory and ended with its run.
  later.facade->LogEventOnce("BOTTOM_FIRE", "", "");
  later.Frames(3);
  EXPECT_TRUE(later.facade->isAnalyticInitialized);
  EXPECT_EQ(later.Sent(), Strings{"BOTTOM_FIRE =s:"});
}

TEST_F(Analytics, FullQueueDropsTheOldestWithALogLine) {
  GameRun run;
  LogCapture cap;
  // Two events beyond the limit push out the two oldest, counts 0 and 1. The replay therefore
  // starts at count 2 and ends at total - 1, with exactly kMaxQueuedEvents events sent.
  const int total = static_cast<int>(FAnalytics::kMaxQueuedEvents) + 2;
  for (int i = 0; i < total; ++i) run.facade->LogEvent("SPAWN_TOTAL", "count", i);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "dropped the oldest (SPAWN_TOTAL)"), 2);
  run.Frames(3);
  const Strings sent = run.Sent();
  ASSERT_EQ(sent.size(), FAnalytics::kMaxQueuedEvents);
  EXPECT_EQ(sent.front(), "SPAWN_TOTAL count=i:2");
  EXPECT_EQ(sent.back(), fmt::format("SPAWN_TOTAL count=i:{}", total - 1));
}

TEST_F(Analytics, WithoutAProviderEventsWaitAndNothingIsSent) {
  // Capturing starts before the run is built, because the error is logged during construction.
  LogCapture cap;
  GameRun run(DependencyStatus::Available, false);
  EXPECT_EQ(cap.Count(LogLevel::Error, "no analytics provider"), 1);
  run.facade->LogEvent("SPAWN_TOTAL", "count", 0);
  run.facade->EarnVirtualCurrency("GOLD", 10);
  run.Frames(3);
  EXPECT_FALSE(run.facade->isAnalyticInitialized);
  EXPECT_EQ(run.facade->events_stack.size(), 2u);
  EXPECT_TRUE(run.Sent().empty());
}

TEST_F(Analytics, ASecondFacadeRemovesItsOwnObject) {
  GameRun run;
  GameObject* copy = GameObject::Create("FAnalytics (copy)");
  copy->AddComponent<KestraneProvider>();
  FAnalytics* second = copy->AddComponent<FAnalytics>();
  EXPECT_EQ(FAnalytics::Instance.Get(), run.facade);
  // The copy is destroyed while the frames run, which would leave the plain pointer dangling. The
  // Ref reads as null instead, so it can still be checked afterwards.
  Ref<FAnalytics> secondRef(second);
  run.Frames(3);
  EXPECT_FALSE(secondRef.Get()) << "the copy's object is destroyed";
  // The first facade must still become ready and send normally after the copy, with its own
  // provider, has come and gone.
  run.facade->LogEvent("SHOW_SPIN", "count", 0);
  EXPECT_EQ(run.Sent(), Strings{"SHOW_SPIN count=i:0"}) << "one facade, one event";
}

}  // namespace
