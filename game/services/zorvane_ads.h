#pragma once

#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "engine/kits/ads/ads_provider.h"
#include "game/services/i_ads.h"

namespace game {

/// The advert provider over the world's ads mediation service (engine::AdsService).
class ZorvaneAds : public engine::Behaviour, public IAds {
 public:
  /// Name this adapter reports as the ad platform of impressions.
  static constexpr const char* kPlatformName = "Zorvane";

  void Init() override;
  void ShowRewarded() override;
  bool isInterstitialReady() override;
  bool isRewardedReady() override;
  void RequestInterstitial() override;
  /// Rewarded videos load by themselves in the service.
  void RequestRewarded() override {}
  void ShowInterstitial() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  engine::AdsProvider& Service();
  void OnImpression(const engine::ImpressionData& data);

  /// The service listened to, and the listener tokens to take back.
  engine::AdsProvider* subscribed_ = nullptr;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace game
