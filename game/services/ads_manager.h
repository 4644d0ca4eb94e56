#pragma once

#include <functional>
#include <limits>
#include <string>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/services/i_ads.h"

namespace game {

/// The advert service: paces interstitials, shows rewarded adverts and pays their rewards,
/// counts the shows in the preferences and reports them to analytics.
///
/// Times are seconds of a monotonic clock (real time since start-up), so a change of the
/// device's date never opens or closes a gap.
class AdsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsManager> instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    instance.Reset();
    IAds::ResetEvents();
  }

  /// Preference keys of the show counts, and the switch that turns interstitials off.
  static constexpr const char* kInterstitialShowKey = "USER_ADS_INTERSTITIAL_SHOW";
  static constexpr const char* kRewardedShowKey = "USER_ADS_REWARDED_SHOW";
  static constexpr const char* kTournamentModeKey = "tournament_mode";
  /// Seconds of quiet after the ads service reports its initialisation.
  static constexpr float kStartupQuietSeconds = 180.0f;
  /// Gap used when no scene loader is there to give its own.
  static constexpr int kDefaultInterstitialGap = 180;
  static constexpr float kRequestAfterShowSeconds = 20.0f;
  static constexpr float kRetrySeconds = 10.0f;
  /// A rewarded advert shown less than this long ago counts as shown just now.
  static constexpr double kRewardedJustNowSeconds = 35.0;
  static constexpr double kNever = std::numeric_limits<double>::lowest();

  /// The provider component of this object (an IAds), found at creation.
  engine::Ref<engine::Component> provider;
  /// Seconds that must have passed since AdsLastShowTime before an interstitial.
  float time0 = 0;
  /// Start of the present interstitial gap.
  double AdsLastShowTime = kNever;
  /// When the last rewarded advert opened.
  double RewardedLastShowTime = kNever;
  /// An interstitial has loaded and has not been shown since; no new request meanwhile.
  bool IsInterstitialLoading = false;
  /// The last interstitial load or show failed; cleared by the retry.
  bool InterstitialFailedToLoad = false;
  /// The ads service has reported its initialisation.
  bool isInit = false;
  /// Reward of the rewarded advert now being shown.
  std::function<void()> rewardedCallback;

  void Awake() override;
  void OnDestroy() override;

  /// Starts the provider (the scene loader calls it at start-up).
  void onStart();
  bool isInterstitialReady();
  bool isRewardedReady();
  bool isRewardedShownJustNow();
  void RequestInterstitial();
  /// The caller's name is not used; callers pass "".
  void ShowInterstitial(const std::string& callerClassName);
  void ShowInterstitial();
  /// Shows a rewarded advert; `onReward` runs when this show pays out. When none is ready a
  /// "not ready" popup shows, a new advert is requested and the callback is dropped.
  void ShowRewarded(std::function<void()> onReward);

  /// The provider as its interface; none when the object has no IAds component.
  IAds* Provider() const;
  /// Seconds on the clock the pacing is measured on.
  static double Now();

 private:
  void OnInitializationFinished();
  void OnIsInterstitialLoading(bool loading);
  void OnInterstitialReady();
  void OnInterstitialOpened();
  void OnInterstitialClosed();
  void OnInterstitialFailed();
  void OnRewardedOpened();
  void OnRewardedVideoRewarded();
  void OnRewardedFailed();
  void OnRewardedClosed();
  void Subscribe(bool on);
  void FindProvider();

  engine::Routine RequestInterstitialAfter(float seconds);
  engine::Routine RequestRewardedAfter(float seconds);
  /// Adds one to a show count and returns the new count.
  static int CountShow(const char* key);
  static void SendEvent(const std::string& name, const std::string& parameter, int64_t value);
  void ShowNotReadyPopup();

  bool subscribed_ = false;
};

}  // namespace game
