/*
 * Registers the ad enums and the offline provider's settings with the type registry, under the
 * names given as strings here. The work sits behind a once flag, so repeated calls add nothing
 * after the first that succeeds.
 */
#include "engine/kits/ads/ads_registry.h"

#include <mutex>

#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterAdsTypes() {
  static std::once_flag once;
  // Concurrent callers wait until the registration has finished. If it throws, the flag stays
  // unset and the next call tries again.
  std::call_once(once, [] {
    TypeRegistry::RegisterEnum<AdUnit>("AdUnit", {{"RewardedVideo", AdUnit::RewardedVideo},
                                                  {"Interstitial", AdUnit::Interstitial},
                                                  {"Banner", AdUnit::Banner},
                                                  {"Offerwall", AdUnit::Offerwall}});
    // The list is written by hand, so a new enumerator has no registered name until it gets a row
    // here.
    TypeRegistry::RegisterEnum<OfflineAdsFailure>("OfflineAdsFailure", {{"None", OfflineAdsFailure::None},
                                                                        {"Load", OfflineAdsFailure::Load},
                                                                        {"NoFill", OfflineAdsFailure::NoFill},
                                                                        {"Show", OfflineAdsFailure::Show}});
    // Each field is bound by member pointer; renaming a member leaves its registered string
    // unchanged.
    TypeRegistry::Register<OfflineAdsConfig>("OfflineAdsConfig", [](TypeBuilder<OfflineAdsConfig>& t) {
      t.Field("initDelay", &OfflineAdsConfig::initDelay)
          .Field("loadDelay", &OfflineAdsConfig::loadDelay)
          .Field("showDuration", &OfflineAdsConfig::showDuration)
          .Field("failure", &OfflineAdsConfig::failure)
          .Field("closeEarly", &OfflineAdsConfig::closeEarly)
          .Field("rewardName", &OfflineAdsConfig::rewardName)
          .Field("rewardAmount", &OfflineAdsConfig::rewardAmount)
          .Field("revenuePerImpression", &OfflineAdsConfig::revenuePerImpression);
    });
  });
}

}  // namespace engine
