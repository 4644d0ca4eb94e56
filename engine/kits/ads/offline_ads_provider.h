#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/kits/ads/ads_provider.h"

namespace engine {

/// Ways the offline provider can be told to fail, for tests.
enum class OfflineAdsFailure {
  None,
  /// Every load fails with kAdsErrorLoadFailed.
  Load,
  /// Every load finds no advert (kAdsErrorNoFill).
  NoFill,
  /// Loads succeed, every show fails with kAdsErrorShowFailed.
  Show,
};

/// Timings and outcomes of the offline provider.
struct OfflineAdsConfig {
  /// Seconds from Init to onInitializationCompleted.
  float initDelay = 0.1f;
  /// Seconds from a load request to its result.
  float loadDelay = 0.5f;
  /// Seconds an advert stays open before it closes.
  float showDuration = 1.0f;
  OfflineAdsFailure failure = OfflineAdsFailure::None;
  /// Rewarded videos are closed by the player before the end: closed, never rewarded.
  bool closeEarly = false;
  std::string rewardName = "Reward";
  int rewardAmount = 1;
  double revenuePerImpression = 0.001;
};

/// An ads provider that needs no network: adverts "load" and "play" on timers.
///
/// Timers run on the world's frames (a hook at FramePhase::Routines) in unscaled time, so an
/// advert plays on while the game is paused with a time scale of 0; they stand still while the
/// application is paused (OnApplicationPause(true)). A result is never delivered in the frame of
/// its request: a delay of 0 means the next frame, a delay of d the first later frame by which d
/// seconds of frame time have passed.
class OfflineAdsProvider final : public AdsProvider {
 public:
  /// Name reported as the ad network of impressions.
  static constexpr const char* kNetworkName = "offline";

  explicit OfflineAdsProvider(World& world, OfflineAdsConfig config = {});
  ~OfflineAdsProvider() override;
  OfflineAdsProvider(const OfflineAdsProvider&) = delete;
  OfflineAdsProvider& operator=(const OfflineAdsProvider&) = delete;

  void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) override;
  bool isInitialized() const override { return initialized_; }
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override { return interstitial_ == LoadState::Ready; }
  void ShowInterstitial(const std::string& placement = {}) override;
  bool IsRewardedVideoAvailable() const override { return rewarded_ == LoadState::Ready; }
  void ShowRewardedVideo(const std::string& placement) override;
  void ValidateIntegration() override;
  void OnApplicationPause(bool paused) override;

  /// Timings and failure mode; changes apply to requests made afterwards.
  OfflineAdsConfig& config() { return config_; }
  const std::string& appKey() const { return appKey_; }
  const std::vector<AdUnit>& adUnits() const { return adUnits_; }
  /// Whether an advert is open.
  bool isShowing() const { return showing_ != Showing::None; }
  bool isPaused() const { return paused_; }

 private:
  enum class LoadState { None, Loading, Ready };
  enum class Showing { None, Interstitial, Rewarded };
  struct Pending {
    float remaining;
    int requestFrame;
    std::function<void()> fn;
  };

  void After(float seconds, std::function<void()> fn);
  void Tick();
  void LoadRewarded();
  /// The error a load ends with under the failure mode, or code 0.
  AdsError LoadOutcome() const;
  void Open(Showing kind, AdUnit unit, const std::string& placement);
  bool Uses(AdUnit unit) const;

  World& world_;
  int hook_ = 0;
  OfflineAdsConfig config_;
  std::vector<Pending> pending_;
  std::string appKey_;
  std::vector<AdUnit> adUnits_;
  bool initStarted_ = false;
  bool initialized_ = false;
  bool paused_ = false;
  LoadState interstitial_ = LoadState::None;
  LoadState rewarded_ = LoadState::None;
  Showing showing_ = Showing::None;
};

}  // namespace engine
