#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

/// Kinds of advert a provider serves.
enum class AdUnit { RewardedVideo, Interstitial, Banner, Offerwall };

/// Text name of an ad unit ("rewarded_video", "interstitial", ...).
std::string_view AdUnitName(AdUnit unit);

/// Why a load or a show failed.
struct AdsError {
  /// Code given by the provider; the offline provider uses the kAds* codes below.
  int code = 0;
  std::string description;
};

/// Error codes of the offline provider (real providers pass their own through).
inline constexpr int kAdsErrorNotInitialized = 1;
inline constexpr int kAdsErrorLoadFailed = 2;
inline constexpr int kAdsErrorNoFill = 3;
inline constexpr int kAdsErrorShowFailed = 4;
inline constexpr int kAdsErrorNotReady = 5;

/// The placement a rewarded video was shown for, and its reward.
struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};

/// Revenue report raised for each shown advert.
struct ImpressionData {
  std::string adNetwork;
  std::string instanceName;
  std::string adUnit;
  std::string placement;
  double revenue = 0;
};

/// Advert mediation as the game's advert manager sees it. Callbacks are raised on the main thread.
class AdsProvider {
 public:
  virtual ~AdsProvider() = default;

  /// Starts the provider with the application key and the ad units the game uses.
  virtual void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) = 0;
  /// Whether initialisation has completed.
  virtual bool isInitialized() const = 0;
  /// Starts loading an interstitial; onInterstitialReady or onInterstitialLoadFailed follows.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  /// Shows the loaded interstitial; onInterstitialShowFailed when none is ready.
  virtual void ShowInterstitial(const std::string& placement = {}) = 0;
  /// Rewarded videos load by themselves after initialisation and after each show.
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo(const std::string& placement) = 0;
  /// Writes a report of the integration (key, units, state) to the log.
  virtual void ValidateIntegration() = 0;
  /// Tells the provider the application was paused or resumed.
  virtual void OnApplicationPause(bool paused) = 0;

  /// Raised once initialisation has completed.
  Event<> onInitializationCompleted;
  Event<> onInterstitialReady;
  Event<const AdsError&> onInterstitialLoadFailed;
  Event<const AdsError&> onInterstitialShowFailed;
  Event<> onInterstitialOpened;
  Event<> onInterstitialClosed;
  /// Raised when rewarded availability changes (true once a video has loaded).
  Event<bool> onRewardedVideoAvailabilityChanged;
  Event<> onRewardedVideoOpened;
  /// Raised when the player has earned the reward; before onRewardedVideoClosed.
  Event<const AdPlacement&> onRewardedVideoRewarded;
  Event<const AdsError&> onRewardedVideoShowFailed;
  Event<> onRewardedVideoClosed;
  /// Raised for every advert shown.
  Event<const ImpressionData&> onImpressionData;
};

/// The ads provider of a world: the one installed, else an offline provider made on first use.
class AdsService final : public WorldModule {
 public:
  explicit AdsService(World& world) : world_(world) {}
  ~AdsService() override;

  /// The current world's service.
  static AdsService& Current() { return World::Current().Module<AdsService>(); }

  AdsProvider& provider();
  /// Replaces the provider (null goes back to an offline one on next use).
  void SetProvider(std::unique_ptr<AdsProvider> provider) { provider_ = std::move(provider); }

 private:
  World& world_;
  std::unique_ptr<AdsProvider> provider_;
};

}  // namespace engine
