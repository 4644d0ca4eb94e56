// The advert manager over the offline ads service: interstitial pacing and retries, rewarded adverts
// and whose callback they pay, the "not ready" popup, show counts across runs and impressions.
#include "game/services/ads_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/kits/analytics/offline_analytics_provider.h"
#include "engine/prefs/preferences.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/game_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/kestrane_provider.h"
#include "game/services/popup_manager.h"
#include "game/services/zorvane_ads.h"
#include "tests/support/temp_dir.h"

namespace game {
namespace {

using engine::GameObject;
using engine::OfflineAdsConfig;
using engine::OfflineAdsFailure;
using engine::Preferences;

/// The advert object over the offline ads service, with a popup manager to catch "not ready".
struct Ads : ::testing::Test {
  engine::test::TempDir dir;
  engine::World world;
  engine::OfflineAdsProvider* service = nullptr;
  engine::OfflineAnalyticsProvider* analytics = nullptr;
  PopupManager* popups = nullptr;
  AdsManager* ads = nullptr;
  /// The analytics facade the impressions go through (its provider gets ready on its first frames).
  FAnalytics* facade = nullptr;

  void SetUp() override { NewRun(); }

  /// Start-up state over the same preference file, with fresh offline services.
  void NewRun() {
    if (ads) engine::Object::DestroyImmediate(ads->gameObject());
    ads = nullptr;
    game::ResetGameState();
    OpenStore();
    game::RegisterGameTypes();
    engine::Content::SetRoot(SANDBOX_CONTENT_DIR);
    OfflineAdsConfig config;
    config.initDelay = 0;
    config.loadDelay = 1;
    config.showDuration = 5;
    auto offline = std::make_unique<engine::OfflineAdsProvider>(world, config);
    service = offline.get();
    engine::AdsService::Current().SetProvider(std::move(offline));
    auto recorder = std::make_unique<engine::OfflineAnalyticsProvider>(world);
    analytics = recorder.get();
    engine::AnalyticsService::Current().SetProvider(std::move(recorder));
    if (popups) engine::Object::DestroyImmediate(popups->transform()->parent()->gameObject());
    GameObject* hubGo = GameObject::Create("GameManager");
    GameManager* hub = hubGo->AddComponent<GameManager>();
    popups = GameObject::Create("Popups", hubGo->transform())->AddComponent<PopupManager>();
    hub->popupManager = popups;
    if (facade) engine::Object::DestroyImmediate(facade->gameObject());
    GameObject* analyticsGo = GameObject::Create("FAnalytics");
    analyticsGo->AddComponent<KestraneProvider>();
    facade = analyticsGo->AddComponent<FAnalytics>();
    facade->Init();
  }

  void TearDown() override { game::ResetGameState(); }

  void OpenStore() {
    auto store = engine::PreferenceStore::Open(dir.File("prefs.sqlite"));
    ASSERT_TRUE(store);
    Preferences::UseStore(std::move(store));
  }

  void Make(bool withProvider = true) {
    GameObject* go = GameObject::Create("AdsManager");
    if (withProvider) go->AddComponent<ZorvaneAds>();
    ads = go->AddComponent<AdsManager>();
  }

  /// Starts the service and lets its first interstitial and rewarded advert load.
  void Started() {
    Make();
    ads->onStart();
    Run(2);
    ASSERT_TRUE(ads->isInit);
    ASSERT_TRUE(service->IsInterstitialReady());
    ASSERT_TRUE(service->IsRewardedVideoAvailable());
  }

  void Run(double seconds, float dt = 0.25f) {
    for (double t = 0; t < seconds - 1e-6; t += dt) world.RunFrame(dt);
  }

  /// Runs until an interstitial may show; false when none does within the limit.
  bool RunUntilInterstitial(double limit) {
    for (double t = 0; t < limit; t += 0.25) {
      if (ads->isInterstitialReady()) return true;
      world.RunFrame(0.25f);
    }
    return ads->isInterstitialReady();
  }

  int Impressions(const std::string& format) const {
    int n = 0;
    for (const auto& e : analytics->events()) {
      const auto* p = e.name == "ad_impression" ? e.Find("ad_format") : nullptr;
      if (p && *p == engine::AnalyticsParameter("ad_format", format)) ++n;
    }
    return n;
  }
};

TEST_F(Ads, AnInterstitialWaitsOutTheQuietStartThenTheGapAfterEachShow) {
  Started();
  // Loaded at once, but held back for the three quiet minutes after initialisation.
  Run(170);
  EXPECT_FALSE(ads->isInterstitialReady());
  ASSERT_TRUE(RunUntilInterstitial(15));
  EXPECT_GE(AdsManager::Now(), 179.0);

  for (int show = 1; show <= 2; ++show) {
    ads->ShowInterstitial("");
    EXPECT_EQ(Preferences::GetInt(AdsManager::kInterstitialShowKey), show);
    EXPECT_FALSE(ads->isInterstitialReady()) << "a second show right away is refused";
    // A new advert is requested 20 s after the show and loads, yet the gap still holds it back.
    Run(60);
    EXPECT_TRUE(service->IsInterstitialReady());
    EXPECT_FALSE(ads->isInterstitialReady());
    Run(110);
    EXPECT_FALSE(ads->isInterstitialReady()) << "still inside the 180 s gap";
    ASSERT_TRUE(RunUntilInterstitial(15)) << "show " << show;
  }
  EXPECT_EQ(Impressions("interstitial"), 2);
}

TEST_F(Ads, TournamentModeOrAMissingProviderKeepsInterstitialsOff) {
  struct Case {
    const char* what;
    bool provider;
    int tournament;
    bool ready;
  };
  const Case cases[] = {
      {"plain", true, 0, true},
      {"tournament", true, 1, false},
      {"other tournament value", true, 2, true},
      {"no provider", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    Preferences::SetInt(AdsManager::kTournamentModeKey, c.tournament);
    Make(c.provider);
    ads->onStart();
    if (!c.provider) service->Init("k", {engine::AdUnit::Interstitial});  // the service fills all the same
    Run(185);
    EXPECT_EQ(ads->isInterstitialReady(), c.ready);
    EXPECT_EQ(ads->isRewardedReady(), c.provider && service->IsRewardedVideoAvailable());
  }
}

TEST_F(Ads, AFailedShowCountsNothingAndTheLoadIsRetried) {
  Started();
  Run(180);
  ASSERT_TRUE(ads->isInterstitialReady());
  service->config().failure = OfflineAdsFailure::Show;
  ads->ShowInterstitial();
  EXPECT_EQ(Preferences::GetInt(AdsManager::kInterstitialShowKey), 0);
  EXPECT_TRUE(ads->InterstitialFailedToLoad);
  EXPECT_FALSE(ads->isInterstitialReady());
  // Nothing opened, so the gap did not restart: the retry loads and the next one may show at once.
  service->config().failure = OfflineAdsFailure::None;
  Run(12);
  EXPECT_FALSE(ads->InterstitialFailedToLoad);
  EXPECT_TRUE(ads->isInterstitialReady());

  // A load that fails keeps retrying every 10 s until it fills.
  ads->ShowInterstitial();
  service->config().failure = OfflineAdsFailure::Load;
  Run(60);
  EXPECT_FALSE(service->IsInterstitialReady());
  service->config().failure = OfflineAdsFailure::None;
  Run(12);
  EXPECT_TRUE(service->IsInterstitialReady());
}

TEST_F(Ads, EachRewardPaysOnlyTheShowItWasGivenTo) {
  Started();
  std::vector<std::string> paid;
  // A spin by advert, then later a doubled victory claim by advert: each pays once.
  ads->ShowRewarded([&] { paid.push_back("spin"); });
  Run(6);
  EXPECT_EQ(paid, (std::vector<std::string>{"spin"}));
  Run(30);
  ASSERT_TRUE(ads->isRewardedReady());
  ads->ShowRewarded([&] { paid.push_back("double"); });
  Run(6);
  Run(6);
  EXPECT_EQ(paid, (std::vector<std::string>{"spin", "double"}));
  EXPECT_EQ(Preferences::GetInt(AdsManager::kRewardedShowKey), 2);
  EXPECT_EQ(Impressions("rewarded_video"), 2);

  // Closed early: no reward, and the next show's reward runs only its own callback.
  service->config().closeEarly = true;
  ads->ShowRewarded([&] { paid.push_back("closed early"); });
  Run(6);
  service->config().closeEarly = false;
  ads->ShowRewarded([&] { paid.push_back("after"); });
  Run(6);
  EXPECT_EQ(paid, (std::vector<std::string>{"spin", "double", "after"}));

  // A failed show counts nothing and drops its callback.
  service->config().failure = OfflineAdsFailure::Show;
  const int before = Preferences::GetInt(AdsManager::kRewardedShowKey);
  ads->ShowRewarded([&] { paid.push_back("failed"); });
  service->config().failure = OfflineAdsFailure::None;
  Run(12);
  EXPECT_EQ(Preferences::GetInt(AdsManager::kRewardedShowKey), before);
  EXPECT_EQ(paid.size(), 3u);
}

TEST_F(Ads, ARewardedAdvertHoldsInterstitialsBackForThirtyFiveSeconds) {
  Started();
  EXPECT_FALSE(ads->isRewardedShownJustNow());
  ads->ShowRewarded([] {});
  Run(34);
  EXPECT_TRUE(ads->isRewardedShownJustNow());
  Run(1.5);
  EXPECT_FALSE(ads->isRewardedShownJustNow());
}

TEST_F(Ads, ARewardedAdvertNotReadySaysSoAndKeepsNoCallback) {
  Make();
  bool paid = false;
  ads->ShowRewarded([&] { paid = true; });  // before the service has started
  ASSERT_EQ(popups->_popUpQueue.size(), 1u);
  const PopUpInfo& info = *popups->_popUpQueue.front();
  EXPECT_EQ(info.PopupType, PopupType::Simple);
  ASSERT_EQ(info.ButtonsActions.size(), 1u);
  EXPECT_FALSE(info.ButtonsActions[0].Action());
  EXPECT_FALSE(ads->rewardedCallback);
  ads->onStart();
  Run(8);
  EXPECT_FALSE(paid);
  EXPECT_EQ(Preferences::GetInt(AdsManager::kRewardedShowKey), 0);
}

TEST_F(Ads, ShowCountsCarryOverToTheNextRun) {
  for (int run = 1; run <= 2; ++run) {
    if (run > 1) NewRun();
    Started();
    ads->ShowRewarded([] {});
    Run(180);
    ads->ShowInterstitial();
    Run(6);
  }
  EXPECT_EQ(Preferences::GetInt(AdsManager::kInterstitialShowKey), 2);
  EXPECT_EQ(Preferences::GetInt(AdsManager::kRewardedShowKey), 2);
}

TEST_F(Ads, ImpressionsGoToAnalyticsWithTheirSixParameters) {
  Started();
  ads->ShowRewarded([] {});
  EXPECT_EQ(Impressions("rewarded_video"), 1);
  const auto& events = analytics->events();
  ASSERT_FALSE(events.empty());
  const auto& e = events.back();
  EXPECT_EQ(e.name, "ad_impression");
  std::vector<std::string> names;
  for (const auto& p : e.parameters) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency", "value"}));
  EXPECT_EQ(*e.Find("ad_source"), engine::AnalyticsParameter("ad_source", engine::OfflineAdsProvider::kNetworkName));
  EXPECT_EQ(*e.Find("value"), engine::AnalyticsParameter("value", service->config().revenuePerImpression));

  // Empty data or data without revenue send nothing.
  const size_t count = events.size();
  service->onImpressionData.Invoke(engine::ImpressionData{});
  service->onImpressionData.Invoke(engine::ImpressionData{"n", "i", "u", "p", std::nan("")});
  EXPECT_EQ(analytics->events().size(), count);
}

TEST_F(Ads, OnlyTheFirstManagerLivesAndOnlyTheFirstInitialisationCounts) {
  Started();
  AdsManager* first = ads;
  Make();
  Run(0.5);
  EXPECT_EQ(AdsManager::instance.Get(), first);
  first->AdsLastShowTime = 0;
  IAds::InitializationFinished.Invoke();
  EXPECT_EQ(first->AdsLastShowTime, 0) << "a second report does not restart the quiet period";
}

}  // namespace
}  // namespace game
