#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/kits/analytics/analytics_provider.h"

namespace game {

/// What FAnalytics needs of an analytics provider component on its own object.
class IAnalytics {
 public:
  virtual ~IAnalytics() = default;

  /// Raised once by the provider when it is ready to take events.
  static inline engine::Event<> OnInitialized;

  virtual void Init() = 0;
  virtual void SetCurrentScreen(const std::string& sceneName) = 0;
  virtual void AnalyticsEvent(const std::string& val_name, const std::string& paramName, int64_t val) = 0;
  virtual void AnalyticsEvent(const std::string& val_name, const std::string& paramName, const std::string& val) = 0;
  /// An event with several named parameters, in order.
  virtual void AnalyticsEvent(const std::string& val_name, const std::vector<engine::AnalyticsParameter>& parameters) = 0;
  virtual void SpendVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) = 0;
  virtual void EarnVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) = 0;
  virtual void LevelUp(int64_t val) = 0;
  virtual void PostScore(const std::string& fishType, int64_t level, int64_t score) = 0;
};

}  // namespace game
