#pragma once

#include "engine/core/event.h"

namespace game {

/// An advert provider as the advert manager sees it. Providers raise the static events.
class IAds {
 public:
  virtual ~IAds() = default;

  virtual void Init() = 0;
  virtual void ShowRewarded() = 0;
  virtual bool isInterstitialReady() = 0;
  virtual bool isRewardedReady() = 0;
  virtual void RequestInterstitial() = 0;
  virtual void RequestRewarded() = 0;
  virtual void ShowInterstitial() = 0;

  static inline engine::Event<> InterstitialClosed;
  static inline engine::Event<> InterstitialFailed;
  static inline engine::Event<> InterstitialReady;
  static inline engine::Event<> InterstitialOpened;
  static inline engine::Event<> RewardedVideoRewarded;
  static inline engine::Event<> RewardedFailed;
  static inline engine::Event<> InitializationFinished;
  static inline engine::Event<> RewardedClosed;
  /// Raised when a rewarded advert has opened (counts and stamps are taken then).
  static inline engine::Event<> RewardedOpened;
  /// True once an interstitial has loaded.
  static inline engine::Event<bool> IsInterstitialLoading;

  /// Drops every listener (game::ResetGameState goes through AdsManager::ResetStatics).
  static void ResetEvents() {
    InterstitialClosed.Clear();
    InterstitialFailed.Clear();
    InterstitialReady.Clear();
    InterstitialOpened.Clear();
    RewardedVideoRewarded.Clear();
    RewardedFailed.Clear();
    InitializationFinished.Clear();
    RewardedClosed.Clear();
    RewardedOpened.Clear();
    IsInterstitialLoading.Clear();
  }
};

}  // namespace game
