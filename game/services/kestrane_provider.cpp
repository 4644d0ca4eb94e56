/*
 * Sends game events to the analytics service after a dependency check has let collection be
 * switched on. Init starts the check, its continuation reaches OnDependencies on the main thread,
 * and a good result raises the shared OnInitialized event. The event methods forward straight to
 * the service without testing kestraneInitialized, so a caller that needs the service ready waits
 * for OnInitialized.
 */
#include "game/services/kestrane_provider.h"

namespace game {

namespace n = engine::analytics_names;

engine::AnalyticsProvider& KestraneProvider::Service() { return engine::AnalyticsService::Current().provider(); }

void KestraneProvider::Init() {
  // check_ is kept after it finishes, so isDone tells a pending check, which blocks a second
  // start, from a failed one, which does not.
  if (kestraneInitialized || (check_ && !check_->isDone())) return;
  check_ = Service().CheckAndFixDependenciesAsync();
  // The check may outlive this component; the handle tells.
  engine::Ref<KestraneProvider> self(this);
  check_->ContinueWithOnMainThread([self](engine::DependencyStatus status) {
    if (KestraneProvider* p = self.Get()) p->OnDependencies(status);
  });
}

void KestraneProvider::OnDependencies(engine::DependencyStatus status) {
  dependencyStatus = status;
  if (status != engine::DependencyStatus::Available) {
    engine::Log::Error("Could not resolve all Kestrane dependencies: {}", engine::ToString(status));
    return;
  }
  Service().SetAnalyticsCollectionEnabled(true);
  kestraneInitialized = true;
  // Collection is on and the flag is set before the event goes out, so a listener may log from
  // inside it.
  OnInitialized.Invoke();
}

// Screen names are dropped; the override is here because IAnalytics declares the method pure
// virtual.
void KestraneProvider::SetCurrentScreen(const std::string&) {}

void KestraneProvider::AnalyticsEvent(const std::string& val_name, const std::string& paramName, int64_t val) {
  Service().LogEvent(val_name, paramName, val);
}

void KestraneProvider::AnalyticsEvent(const std::string& val_name, const std::string& paramName,
                                      const std::string& val) {
  // The view borrows the characters of val and is good only while val lives.
  Service().LogEvent(val_name, paramName, std::string_view(val));
}

void KestraneProvider::AnalyticsEvent(const std::string& val_name,
                                      const std::vector<engine::AnalyticsParameter>& parameters) {
  Service().LogEvent(val_name, parameters);
}

void KestraneProvider::SpendVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) {
  Service().LogEvent(n::kEventSpendVirtualCurrency,
                     {{n::kParameterValue, val}, {n::kParameterVirtualCurrencyName, virtualCurrencyName}});
}

void KestraneProvider::EarnVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) {
  Service().LogEvent(n::kEventEarnVirtualCurrency,
                     {{n::kParameterValue, val}, {n::kParameterVirtualCurrencyName, virtualCurrencyName}});
}

void KestraneProvider::LevelUp(int64_t val) { Service().LogEvent(n::kEventLevelUp, {{n::kParameterLevel, val}}); }

void KestraneProvider::PostScore(const std::string& fishType, int64_t level, int64_t score) {
  Service().LogEvent(n::kEventPostScore,
                     {{n::kParameterCharacter, fishType}, {n::kParameterLevel, level}, {n::kParameterScore, score}});
}

}  // namespace game
