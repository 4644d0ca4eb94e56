/*
 * Names ad units and supplies an offline provider when a world has none installed.
 */
#include "engine/kits/ads/ads_provider.h"

#include "engine/kits/ads/offline_ads_provider.h"

namespace engine {

std::string_view AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo: return "rewarded_video";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Banner: return "banner";
    case AdUnit::Offerwall: return "offerwall";
  }
  return "unknown";
}

AdsService::~AdsService() = default;

AdsProvider& AdsService::provider() {
  // Runs again after SetProvider(nullptr); SetProvider destroys the old provider, so references
  // returned earlier must not be used afterwards.
  if (!provider_) provider_ = std::make_unique<OfflineAdsProvider>(world_);
  return *provider_;
}

}  // namespace engine
