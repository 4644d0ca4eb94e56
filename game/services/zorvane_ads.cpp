/*
 * Passes the game's advert calls on to whichever ads provider is current, and turns that
 * provider's callbacks into the events the game listens to. Init hands over the application key,
 * while OnEnable and OnDisable attach and detach the listeners. Provider events therefore reach
 * the game only while this behaviour is enabled. Impression data takes a path of its own and goes
 * to analytics instead of to a game event.
 */
#include "game/services/zorvane_ads.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/kits/ads/ads_settings.h"
#include "game/services/f_analytics.h"

namespace game {

// Looked up anew on each call, so after the service is replaced the next call already reaches the
// new one.
engine::AdsProvider& ZorvaneAds::Service() { return engine::AdsService::Current().provider(); }

void ZorvaneAds::Init() {
  const auto settings = engine::AdsSettings::LoadFromContent();
  // A missing asset and an empty key end the same way: the provider is never initialised from
  // here, so no completion follows from this call.
  if (!settings || settings->appKey.empty()) {
    engine::Log::Error("ads: no application key in {}; adverts stay off", engine::AdsSettings::kResourcePath);
    return;
  }
  Service().Init(settings->appKey, {engine::AdUnit::RewardedVideo, engine::AdUnit::Interstitial});
}

void ZorvaneAds::ShowRewarded() { Service().ShowRewardedVideo({}); }
bool ZorvaneAds::isInterstitialReady() { return Service().IsInterstitialReady(); }
bool ZorvaneAds::isRewardedReady() { return Service().IsRewardedVideoAvailable(); }
void ZorvaneAds::RequestInterstitial() { Service().LoadInterstitial(); }
void ZorvaneAds::ShowInterstitial() { Service().ShowInterstitial(); }

namespace {

/// Subscribes `fn` to `event` and returns the matching removal.
template <class... Args, class Fn>
std::function<void()> Listen(engine::Event<Args...>& event, const engine::Object* owner, Fn fn) {
  const int token = event.AddListener(std::move(fn), owner);
  // The removal holds the event by reference, so it must not run once the provider owning that
  // event is gone. OnDisable compares addresses before calling it for this reason.
  return [&event, token] { event.RemoveListener(token); };
}

}  // namespace

void ZorvaneAds::OnEnable() {
  // A second enable without a disable between them would otherwise register each listener twice
  // and raise every game event twice.
  if (subscribed_) return;
  engine::AdsProvider& s = Service();
  subscribed_ = &s;
  unsubscribe_ = {
      Listen(s.onInitializationCompleted, this,
             [this] {
               engine::Log::Info("Successfull Zorvane initializing");
               Service().ValidateIntegration();
               InitializationFinished.Invoke();
             }),
      Listen(s.onInterstitialReady, this, [] { IsInterstitialLoading.Invoke(true); }),
      Listen(s.onInterstitialLoadFailed, this, [](const engine::AdsError&) { InterstitialFailed.Invoke(); }),
      Listen(s.onInterstitialShowFailed, this, [](const engine::AdsError&) { InterstitialFailed.Invoke(); }),
      Listen(s.onInterstitialOpened, this, [] { InterstitialOpened.Invoke(); }),
      Listen(s.onInterstitialClosed, this, [] { InterstitialClosed.Invoke(); }),
      Listen(s.onRewardedVideoOpened, this, [] { RewardedOpened.Invoke(); }),
      Listen(s.onRewardedVideoRewarded, this, [](const engine::AdPlacement&) { RewardedVideoRewarded.Invoke(); }),
      Listen(s.onRewardedVideoShowFailed, this, [](const engine::AdsError&) { RewardedFailed.Invoke(); }),
      Listen(s.onRewardedVideoClosed, this, [] { RewardedClosed.Invoke(); }),
      Listen(s.onImpressionData, this, [this](const engine::ImpressionData& d) { OnImpression(d); }),
  };
}

void ZorvaneAds::OnDisable() {
  if (!subscribed_) return;
  // Only take the listeners back from the service they were given to; a replaced one is gone.
  if (&Service() == subscribed_) {
    for (auto& off : unsubscribe_) off();
  }
  // Cleared even when the removals were skipped, so the next OnEnable subscribes afresh to the
  // current provider.
  unsubscribe_.clear();
  subscribed_ = nullptr;
}

void ZorvaneAds::OnApplicationPause(bool paused) { Service().OnApplicationPause(paused); }

void ZorvaneAds::OnImpression(const engine::ImpressionData& d) {
  const bool empty = d.adNetwork.empty() && d.instanceName.empty() && d.adUnit.empty() && d.placement.empty();
  // One filled text field is enough to keep the record. A revenue that is NaN or infinite drops
  // it, while zero passes and is logged as 0.
  if (empty || !std::isfinite(d.revenue)) return;
  FAnalytics* analytics = FAnalytics::Instance.Get();
  if (!analytics) return;
  analytics->LogEvent(
      "ad_impression", {{"ad_platform", kPlatformName},
                        {"ad_source", d.adNetwork},
                        {"ad_unit_name", d.instanceName},
                        {"ad_format", d.adUnit},
                        {"currency", "USD"},
                        {"value", d.revenue}});
}

}  // namespace game
