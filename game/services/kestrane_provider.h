#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/kits/analytics/analytics_provider.h"
#include "game/services/i_analytics.h"

namespace game {

/// The analytics provider over the world's analytics service: checks its dependencies once a run,
/// then passes events through with typed parameters.
class KestraneProvider : public engine::Behaviour, public IAnalytics {
 public:
  /// Outcome of the last dependency check (UnavailableOther before one finishes).
  engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
  /// True once the service takes events.
  bool kestraneInitialized = false;

  /// Starts the dependency check unless the service is ready or a check is running. A failed check
  /// is logged and not remembered, so the next run tries again.
  void Init() override;
  void SetCurrentScreen(const std::string& sceneName) override;
  void AnalyticsEvent(const std::string& val_name, const std::string& paramName, int64_t val) override;
  void AnalyticsEvent(const std::string& val_name, const std::string& paramName, const std::string& val) override;
  void AnalyticsEvent(const std::string& val_name, const std::vector<engine::AnalyticsParameter>& parameters) override;
  void SpendVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) override;
  void EarnVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) override;
  void LevelUp(int64_t val) override;
  void PostScore(const std::string& fishType, int64_t level, int64_t score) override;

 private:
  void OnDependencies(engine::DependencyStatus status);
  static engine::AnalyticsProvider& Service();

  std::shared_ptr<engine::DependencyCheck> check_;
};

}  // namespace game
