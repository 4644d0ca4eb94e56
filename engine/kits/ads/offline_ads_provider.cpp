/*
 * Simulates an advert network with a queue of delayed callbacks. Requests queue their outcome
 * through After, and Tick, run by the world once its hook is added, counts the delays down and
 * runs what is due; those callbacks move the load and show states on and raise the events.
 * Interstitials can load only after initialisation has completed and must be requested again for
 * each show. Rewarded videos load by themselves after initialisation, if that unit was listed, and
 * again after a show ends or fails.
 */
#include "engine/kits/ads/offline_ads_provider.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

OfflineAdsProvider::OfflineAdsProvider(World& world, OfflineAdsConfig config) : world_(world), config_(std::move(config)) {
  hook_ = world_.AddHook(FramePhase::Routines, [this] { Tick(); });
}

// The hook captures this, so it has to go before the object does; the world must therefore outlive
// the provider.
OfflineAdsProvider::~OfflineAdsProvider() { world_.RemoveHook(hook_); }

// The current frame is stored with the entry so that Tick can pass over it until a later frame.
void OfflineAdsProvider::After(float seconds, std::function<void()> fn) {
  pending_.push_back({seconds, world_.time().frameCount, std::move(fn)});
}

// Due callbacks are moved out of the queue before any runs, because a callback may call After, and
// growing the vector would invalidate the iterator. Callbacks due together run in request order.
// Example: a 0.5 s delay requested in frame 10 with 0.25 s frames has 0.25 left after frame 11 and
// runs in frame 12.
void OfflineAdsProvider::Tick() {
  if (paused_ || pending_.empty()) return;
  const int frame = world_.time().frameCount;
  const float dt = world_.time().unscaledDeltaTime;
  std::vector<std::function<void()>> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->requestFrame == frame) {
      ++it;
      continue;
    }
    if (it->remaining > 0) it->remaining -= dt;
    // A small slack keeps float sums of frame times from running a frame late.
    if (it->remaining <= 1e-5f) {
      due.push_back(std::move(it->fn));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Results may start new requests; those begin in this frame and wait for a later one.
  for (auto& fn : due) fn();
}

bool OfflineAdsProvider::Uses(AdUnit unit) const {
  return std::find(adUnits_.begin(), adUnits_.end(), unit) != adUnits_.end();
}

void OfflineAdsProvider::Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) {
  if (initStarted_) {
    Log::Warning("ads: Init called again; ignored");
    return;
  }
  if (appKey.empty()) {
    Log::Error("ads: Init needs an application key");
    return;
  }
  // Set at once rather than on completion, so a second Init during the delay is ignored too. A
  // rejected empty key leaves it false, and Init can be tried again.
  initStarted_ = true;
  appKey_ = appKey;
  adUnits_ = adUnits;
  After(config_.initDelay, [this] {
    // Set before the event so that a handler can already call LoadInterstitial successfully.
    initialized_ = true;
    onInitializationCompleted.Invoke();
    if (Uses(AdUnit::RewardedVideo)) LoadRewarded();
  });
}

AdsError OfflineAdsProvider::LoadOutcome() const {
  // The Show mode falls to the default because its loads succeed; code 0 means no error.
  switch (config_.failure) {
    case OfflineAdsFailure::Load: return {kAdsErrorLoadFailed, "load failed"};
    case OfflineAdsFailure::NoFill: return {kAdsErrorNoFill, "no fill"};
    default: return {};
  }
}

void OfflineAdsProvider::LoadInterstitial() {
  if (!initialized_) {
    // Goes through the queue so that the failure arrives in a later frame, as other load results
    // do.
    After(0, [this] { onInterstitialLoadFailed.Invoke({kAdsErrorNotInitialized, "not initialised"}); });
    return;
  }
  if (interstitial_ != LoadState::None) return;  // already loading or loaded
  interstitial_ = LoadState::Loading;
  After(config_.loadDelay, [this] {
    AdsError error = LoadOutcome();
    if (error.code != 0) {
      // Reset before the event: a handler that retries at once would otherwise be stopped by the
      // state check above.
      interstitial_ = LoadState::None;
      onInterstitialLoadFailed.Invoke(error);
      return;
    }
    interstitial_ = LoadState::Ready;
    onInterstitialReady.Invoke();
  });
}

void OfflineAdsProvider::LoadRewarded() {
  if (rewarded_ != LoadState::None) return;
  rewarded_ = LoadState::Loading;
  After(config_.loadDelay, [this] {
    if (LoadOutcome().code != 0) {
      rewarded_ = LoadState::None;  // stays unavailable; the next show attempt fails
      return;
    }
    rewarded_ = LoadState::Ready;
    onRewardedVideoAvailabilityChanged.Invoke(true);
  });
}

void OfflineAdsProvider::Open(Showing kind, AdUnit unit, const std::string& placement) {
  // Set before the events so that their handlers see isShowing() as true.
  showing_ = kind;
  if (kind == Showing::Interstitial) {
    onInterstitialOpened.Invoke();
  } else {
    onRewardedVideoOpened.Invoke();
  }
  const std::string unitName(AdUnitName(unit));
  onImpressionData.Invoke(
      ImpressionData{kNetworkName, std::string(kNetworkName) + "_" + unitName, unitName, placement, config_.revenuePerImpression});
}

void OfflineAdsProvider::ShowInterstitial(const std::string& placement) {
  // One showing state covers both kinds, so an interstitial cannot open over a rewarded video or
  // the reverse.
  if (isShowing() || interstitial_ != LoadState::Ready) {
    onInterstitialShowFailed.Invoke({kAdsErrorNotReady, "no interstitial ready"});
    return;
  }
  interstitial_ = LoadState::None;  // a shown or failed advert is used up
  if (config_.failure == OfflineAdsFailure::Show) {
    onInterstitialShowFailed.Invoke({kAdsErrorShowFailed, "show failed"});
    return;
  }
  Open(Showing::Interstitial, AdUnit::Interstitial, placement);
  After(config_.showDuration, [this] {
    // Cleared before the event so that a close handler can show another advert that is ready.
    showing_ = Showing::None;
    onInterstitialClosed.Invoke();
  });
}

void OfflineAdsProvider::ShowRewardedVideo(const std::string& placement) {
  if (isShowing() || rewarded_ != LoadState::Ready) {
    onRewardedVideoShowFailed.Invoke({kAdsErrorNotReady, "no rewarded video available"});
    return;
  }
  // Changed before the event so that a handler asking for availability gets false.
  rewarded_ = LoadState::None;
  onRewardedVideoAvailabilityChanged.Invoke(false);
  if (config_.failure == OfflineAdsFailure::Show) {
    onRewardedVideoShowFailed.Invoke({kAdsErrorShowFailed, "show failed"});
    LoadRewarded();
    return;
  }
  Open(Showing::Rewarded, AdUnit::RewardedVideo, placement);
  // Copied now so that the delay and the reward decision agree even if the config changes while
  // the video is open. With a showDuration of 1.0, an early close comes after 0.5 s.
  const bool closedEarly = config_.closeEarly;
  After(closedEarly ? config_.showDuration / 2 : config_.showDuration, [this, placement, closedEarly] {
    showing_ = Showing::None;
    // The reward is raised before the close, so a close handler can already know whether one was
    // earned.
    if (!closedEarly) onRewardedVideoRewarded.Invoke(AdPlacement{placement, config_.rewardName, config_.rewardAmount});
    onRewardedVideoClosed.Invoke();
    LoadRewarded();
  });
}

void OfflineAdsProvider::ValidateIntegration() {
  Log::Info("ads integration: offline provider (no network)");
  if (appKey_.empty()) {
    Log::Warning("ads integration: no application key (Init not called)");
  } else {
    // Logs the length of the key, not the key itself.
    Log::Info("ads integration: application key set ({} characters)", appKey_.size());
  }
  std::string units;
  for (AdUnit u : adUnits_) {
    if (!units.empty()) units += ", ";
    units += AdUnitName(u);
  }
  Log::Info("ads integration: ad units [{}]", units);
  Log::Info("ads integration: initialised {}, interstitial ready {}, rewarded available {}", initialized_,
            IsInterstitialReady(), IsRewardedVideoAvailable());
}

void OfflineAdsProvider::OnApplicationPause(bool paused) { paused_ = paused; }

}  // namespace engine
