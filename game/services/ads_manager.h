#pragma once

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// Adverts. Not built yet.
class AdsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsManager> instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { instance.Reset(); }
  void Awake() override;
  void onStart() { NotBuilt("AdsManager::onStart"); }
  bool isInterstitialReady() {
    NotBuilt("AdsManager::isInterstitialReady");
    return false;
  }
  bool isRewardedReady() {
    NotBuilt("AdsManager::isRewardedReady");
    return false;
  }
  bool isRewardedShownJustNow() {
    NotBuilt("AdsManager::isRewardedShownJustNow");
    return false;
  }
  void ShowInterstitial(const std::string& callerClassName) {
    NotBuilt("AdsManager::ShowInterstitial(" + callerClassName + ")");
  }
  /// Shows a rewarded advert; `onReward` runs when it pays out.
  void ShowRewarded(std::function<void()> onReward) {
    (void)onReward;
    NotBuilt("AdsManager::ShowRewarded");
  }
};

}  // namespace game
