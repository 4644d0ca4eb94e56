// Offline advert provider: load timing, show order, rewards, failure modes; the settings file.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/kits/ads/ads_settings.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace engine;

// The fixed step of every RunFrame here, so the delays in Config can be counted in whole frames.
constexpr float kFrame = 0.05f;

/// A provider with short, round timings and a log of every callback in order.
class OfflineAdsTest : public ::testing::Test {
 protected:
  // The listeners append to one shared log, so the order between different events can be compared
  // as a single list. They are in place before Init is called, so its events are recorded too.
  OfflineAdsTest() : ads(world, Config()) {
    ads.onInitializationCompleted.AddListener([this] { log.push_back("init"); });
    ads.onInterstitialReady.AddListener([this] { log.push_back("interstitial_ready"); });
    ads.onInterstitialLoadFailed.AddListener([this](const AdsError& e) { Error("interstitial_load_failed", e); });
    ads.onInterstitialShowFailed.AddListener([this](const AdsError& e) { Error("interstitial_show_failed", e); });
    ads.onInterstitialOpened.AddListener([this] { log.push_back("interstitial_opened"); });
    ads.onInterstitialClosed.AddListener([this] { log.push_back("interstitial_closed"); });
    ads.onRewardedVideoAvailabilityChanged.AddListener([this](bool a) { log.push_back(a ? "rewarded_available" : "rewarded_unavailable"); });
    ads.onRewardedVideoOpened.AddListener([this] { log.push_back("rewarded_opened"); });
    // Placement and amount both go into the text, so a reward for the wrong placement or of the
    // wrong size fails the comparison.
    ads.onRewardedVideoRewarded.AddListener([this](const AdPlacement& p) {
      log.push_back("rewarded " + p.placementName + " " + std::to_string(p.rewardAmount));
    });
    ads.onRewardedVideoShowFailed.AddListener([this](const AdsError& e) { Error("rewarded_show_failed", e); });
    ads.onRewardedVideoClosed.AddListener([this] { log.push_back("rewarded_closed"); });
    ads.onImpressionData.AddListener([this](const ImpressionData& d) {
      impressions.push_back(d);
      log.push_back("impression " + d.adUnit);
    });
  }

  static OfflineAdsConfig Config() {
    OfflineAdsConfig c;
    // Even with no delay, Init completes on a later frame and not inside the call.
    c.initDelay = 0;
    c.loadDelay = 0.1f;  // two frames
    c.showDuration = 0.2f;  // four frames
    c.rewardAmount = 25;
    c.revenuePerImpression = 0.0125;
    return c;
  }

  void Error(const std::string& what, const AdsError& e) { log.push_back(what + " " + std::to_string(e.code)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  /// Initialises with both units and runs the frame that completes it.
  void Start() {
    ads.Init("test-key", {AdUnit::RewardedVideo, AdUnit::Interstitial});
    Frames(1);
    // ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(ads.isInitialized());
    // Drops the `init` entry. The rewarded load started on that same frame, so its
    // `rewarded_available` is still due two frames later.
    log.clear();
  }

  // Must stay above `ads`: members are constructed in declaration order, and the provider is built
  // from the world.
  World world;
  OfflineAdsProvider ads;
  std::vector<std::string> log;
  std::vector<ImpressionData> impressions;
};

TEST_F(OfflineAdsTest, InitialisationCompletesOnALaterFrameAndStartsTheRewardedLoad) {
  ads.Init("test-key", {AdUnit::RewardedVideo});
  EXPECT_FALSE(ads.isInitialized()) << "never in the calling frame";
  Frames(1);
  EXPECT_TRUE(ads.isInitialized());
  // The rewarded video loads by itself once initialisation completes: no load call is made, and
  // the 0.1 s delay takes these two frames.
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"init", "rewarded_available"}));
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(OfflineAdsTest, InterstitialIsReadyOnlyAfterTheLoadDelay) {
  Start();
  ads.LoadInterstitial();
  ads.LoadInterstitial();  // a second request while loading changes nothing
  Frames(1);
  EXPECT_FALSE(ads.IsInterstitialReady());
  Frames(1);
  EXPECT_TRUE(ads.IsInterstitialReady());
  // Leaves time for a second ready event, should the repeated request have queued one.
  Frames(5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "interstitial_ready"), 1);
}

TEST_F(OfflineAdsTest, ShownInterstitialOpensWithAnImpressionAndClosesAfterTheDuration) {
  Start();
  ads.LoadInterstitial();
  Frames(2);
  log.clear();

  ads.ShowInterstitial("level_end");
  // Checked before another frame runs: opening and the impression are raised inside the show call.
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial_opened", "impression interstitial"}));
  EXPECT_FALSE(ads.IsInterstitialReady()) << "a shown advert is used up";
  // Three frames make 0.15 s, short of the 0.2 s duration; the fourth completes it.
  Frames(3);
  EXPECT_TRUE(ads.isShowing());
  Frames(1);
  EXPECT_FALSE(ads.isShowing());
  EXPECT_EQ(log.back(), "interstitial_closed");

  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0].adNetwork, OfflineAdsProvider::kNetworkName);
  EXPECT_EQ(impressions[0].adUnit, "interstitial");
  EXPECT_EQ(impressions[0].placement, "level_end");
  EXPECT_FALSE(impressions[0].instanceName.empty());
  EXPECT_DOUBLE_EQ(impressions[0].revenue, 0.0125);
}

TEST_F(OfflineAdsTest, RewardedVideoRewardsItsPlacementBeforeClosingThenReloads) {
  Start();
  Frames(2);
  ASSERT_TRUE(ads.IsRewardedVideoAvailable());
  log.clear();

  ads.ShowRewardedVideo("DoubleCoins");
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  Frames(4);
  // Availability drops before the video opens, and the reward arrives before the close, so a game
  // that resumes on close has already been told of the reward.
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded_unavailable", "rewarded_opened", "impression rewarded_video",
                                           "rewarded DoubleCoins 25", "rewarded_closed"}));
  Frames(2);
  EXPECT_TRUE(ads.IsRewardedVideoAvailable()) << "the next video loads after a show";
}

TEST_F(OfflineAdsTest, ShowingWithNothingLoadedFailsAtOnceWithoutOpening) {
  Start();
  // Start runs one frame and the rewarded load needs two more, so neither unit is loaded yet. Both
  // failures are raised inside the calls, with no frame in between.
  ads.ShowInterstitial();
  ads.ShowRewardedVideo("p");
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial_show_failed " + std::to_string(kAdsErrorNotReady),
                                           "rewarded_show_failed " + std::to_string(kAdsErrorNotReady)}));
  EXPECT_TRUE(impressions.empty());
}

TEST_F(OfflineAdsTest, LoadBeforeInitialisationFails) {
  ads.LoadInterstitial();
  Frames(1);
  // The code is the not-initialised one, so a caller can tell a request made too early from a load
  // that failed.
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial_load_failed " + std::to_string(kAdsErrorNotInitialized)}));
}

TEST_F(OfflineAdsTest, FailureModesRaiseTheirEvents) {
  struct Case {
    OfflineAdsFailure failure;
    std::vector<std::string> afterLoad;  // after the interstitial and rewarded loads
    std::vector<std::string> afterShow;  // after trying to show both
  };
  const std::string notReady = std::to_string(kAdsErrorNotReady);
  const std::string showFailed = std::to_string(kAdsErrorShowFailed);
  // Load and NoFill differ only in the interstitial's load error; the rewarded side logs nothing
  // until it is shown, as its availability does not change. With Show both units load, and the
  // failed show still uses up the rewarded video: `rewarded_unavailable` comes before the failure.
  const Case cases[] = {
      {OfflineAdsFailure::Load,
       {"interstitial_load_failed " + std::to_string(kAdsErrorLoadFailed)},
       {"interstitial_show_failed " + notReady, "rewarded_show_failed " + notReady}},
      {OfflineAdsFailure::NoFill,
       {"interstitial_load_failed " + std::to_string(kAdsErrorNoFill)},
       {"interstitial_show_failed " + notReady, "rewarded_show_failed " + notReady}},
      {OfflineAdsFailure::Show,
       {"rewarded_available", "interstitial_ready"},
       {"interstitial_show_failed " + showFailed, "rewarded_unavailable", "rewarded_show_failed " + showFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    // A fresh world and provider for each case keep a pending load or a used advert from reaching
    // the next one.
    World caseWorld;
    OfflineAdsProvider provider(caseWorld, Config());
    provider.config().failure = c.failure;
    std::vector<std::string> events;
    // `what` is captured by value because the returned listener outlives this call's parameter;
    // `events` belongs to the loop body, so a reference is enough.
    auto error = [&](const char* what) {
      return [&events, what](const AdsError& e) { events.push_back(std::string(what) + " " + std::to_string(e.code)); };
    };
    provider.onInterstitialReady.AddListener([&] { events.push_back("interstitial_ready"); });
    provider.onInterstitialLoadFailed.AddListener(error("interstitial_load_failed"));
    provider.onInterstitialShowFailed.AddListener(error("interstitial_show_failed"));
    provider.onRewardedVideoShowFailed.AddListener(error("rewarded_show_failed"));
    provider.onRewardedVideoAvailabilityChanged.AddListener(
        [&](bool a) { events.push_back(a ? "rewarded_available" : "rewarded_unavailable"); });
    // None of the expected lists contains `opened`, so an advert that opens in spite of the
    // failure breaks the comparison.
    provider.onInterstitialOpened.AddListener([&] { events.push_back("opened"); });
    provider.onRewardedVideoOpened.AddListener([&] { events.push_back("opened"); });

    provider.Init("test-key", {AdUnit::RewardedVideo, AdUnit::Interstitial});
    caseWorld.RunFrame(kFrame);
    provider.LoadInterstitial();
    // Four frames are twice the load delay, leaving room for a repeated event to show up.
    for (int i = 0; i < 4; ++i) caseWorld.RunFrame(kFrame);
    EXPECT_EQ(events, c.afterLoad);
    events.clear();
    provider.ShowInterstitial();
    provider.ShowRewardedVideo("p");
    EXPECT_EQ(events, c.afterShow);
  }
}

TEST_F(OfflineAdsTest, TimersStandStillWhileTheApplicationIsPaused) {
  Start();
  ads.LoadInterstitial();
  ads.OnApplicationPause(true);
  // Ten frames are 0.5 s, five times the load delay, so a timer that kept running would have
  // finished.
  Frames(10);
  EXPECT_FALSE(ads.IsInterstitialReady());
  ads.OnApplicationPause(false);
  Frames(2);
  EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(OfflineAdsTest, TimersRunOnUnscaledTime) {
  Start();
  ads.LoadInterstitial();
  world.time().timeScale = 0;  // the game pauses itself around adverts
  // With timeScale 0 a timer on scaled time would stand still; two frames suffice because this one
  // counts the unscaled frame time.
  Frames(2);
  EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(OfflineAdsTest, ValidateIntegrationReportsTheStateWithoutTheKey) {
  Start();
  LogCapture cap;
  ads.ValidateIntegration();
  EXPECT_TRUE(cap.Contains("interstitial"));
  EXPECT_TRUE(cap.Contains("initialised true"));
  EXPECT_FALSE(cap.Contains("test-key")) << "the key itself stays out of logs";
}

TEST(AdsSettingsTest, ShippedFileHoldsATestKeyAndTheGamesUnits) {
  Content::SetRoot(SANDBOX_CONTENT_DIR);
  auto s = AdsSettings::LoadFromContent();
  ASSERT_TRUE(s.has_value());
  EXPECT_NE(s->appKey.find("test"), std::string::npos) << "only a test key lives in the repository";
  EXPECT_EQ(s->adUnits, (std::vector<AdUnit>{AdUnit::RewardedVideo, AdUnit::Interstitial}));
}

TEST(AdsSettingsTest, BadFilesAreReportedByName) {
  engine::test::TempDir dir;
  struct Case {
    std::optional<std::string> text;  // none: no file
    const char* why;
  };
  // The 1e400 sits outside the two settings checked here, yet its overflow refuses the whole
  // document. A key that is missing or of the wrong type is reported by its name.
  const Case cases[] = {
      {std::nullopt, "cannot read"},
      {"{ not json", "not a JSON object (parse error at line 1"},
      {R"({"appKey": "k", "adUnits": [], "retry": 1e400})", "not a JSON object (number overflow"},
      {"{\"appKey\": \"k\", \"adUnits\": " + std::string(300, '[') + std::string(300, ']') + "}",
       "not a JSON object (nested deeper than 256"},
      {R"({"adUnits": []})", "appKey"},
      {R"({"appKey": 5})", "appKey"},
      {R"({"appKey": "k", "adUnits": "Interstitial"})", "adUnits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = dir.File("Ads.json");
    // The cases share one path, so the previous file has to go first; a case without text then
    // meets a missing file. Removing a file that does not exist is not an error.
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file) << *c.text;
    LogCapture cap;
    EXPECT_FALSE(AdsSettings::Load(file).has_value());
    EXPECT_EQ(cap.Count(LogLevel::Error, file), 1);
    EXPECT_TRUE(cap.Contains(c.why));
  }
}

TEST(AdsSettingsTest, UnknownUnitsAreSkippedWithAWarning) {
  engine::test::TempDir dir;
  const std::string file = dir.File("Ads.json");
  std::ofstream(file) << R"({"appKey": "k", "adUnits": ["Interstitial", "Hologram"]})";
  LogCapture cap;
  auto s = AdsSettings::Load(file);
  ASSERT_TRUE(s.has_value());
  // An unknown unit name costs only itself and the rest of the list is kept, whereas an `adUnits`
  // of the wrong type gives no settings at all.
  EXPECT_EQ(s->adUnits, (std::vector<AdUnit>{AdUnit::Interstitial}));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "Hologram"), 1);
}

}  // namespace
