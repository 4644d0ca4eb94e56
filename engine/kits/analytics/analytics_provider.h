#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/world.h"
#include "engine/routine/async_operation.h"

namespace engine {

/// Outcome of the dependency check run before analytics may be used.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

/// The status's name ("Available", "UnavailableMissing", ...).
std::string_view ToString(DependencyStatus status);

/// Longest event name the provider takes.
inline constexpr size_t kMaxAnalyticsNameLength = 40;

/// An event name cut to what the provider takes: ASCII letters, digits and '_' (anything else
/// becomes '_'), starting with a letter (leading non-letters dropped), at most
/// kMaxAnalyticsNameLength characters. Empty when nothing usable is left.
std::string CleanAnalyticsName(std::string_view name);

/// The running dependency check. Continuations run on the main thread, in a frame.
class DependencyCheck final : public AsyncOperation {
 public:
  /// The status once done (UnavailableOther before).
  DependencyStatus result() const { return result_; }
  /// Calls `fn` with the status when the check finishes (at once if it has).
  void ContinueWithOnMainThread(std::function<void(DependencyStatus)> fn) {
    OnCompleted([this, fn = std::move(fn)](AsyncOperation&) { fn(result_); });
  }
  /// Finishes the check; called by providers from a frame hook.
  void Finish(DependencyStatus status) {
    result_ = status;
    Complete(status == DependencyStatus::Available);
  }

 private:
  DependencyStatus result_ = DependencyStatus::UnavailableOther;
};

/// A named event parameter: a 64-bit integer, a string or a double.
struct AnalyticsParameter {
  using Value = std::variant<int64_t, std::string, double>;

  std::string name;
  Value value;

  AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}

  /// The value as text ("12", "gold", "0.5").
  std::string ValueText() const;
  friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

/// Names of the standard events and their parameters.
namespace analytics_names {
inline constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kEventPostScore = "post_score";
inline constexpr const char* kParameterItemName = "item_name";
inline constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr const char* kParameterValue = "value";
inline constexpr const char* kParameterLevel = "level";
inline constexpr const char* kParameterCharacter = "character";
inline constexpr const char* kParameterScore = "score";
}  // namespace analytics_names

/// Analytics as the game sees it. Events logged while collection is off are dropped; event names
/// are cleaned (CleanAnalyticsName) before they are sent.
class AnalyticsProvider {
 public:
  virtual ~AnalyticsProvider() = default;

  /// Checks (and where possible fixes) what the provider needs; finishes on a later frame.
  virtual std::shared_ptr<DependencyCheck> CheckAndFixDependenciesAsync() = 0;

  /// Switches collection on or off (on by default).
  virtual void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
  bool analyticsCollectionEnabled() const { return collectionEnabled_; }

  void LogEvent(std::string_view name) { Submit(name, {}); }
  void LogEvent(std::string_view name, std::string_view parameter, int64_t value);
  void LogEvent(std::string_view name, std::string_view parameter, int value) {
    LogEvent(name, parameter, static_cast<int64_t>(value));
  }
  void LogEvent(std::string_view name, std::string_view parameter, double value);
  void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
  void LogEvent(std::string_view name, std::string_view parameter, const char* value) {
    LogEvent(name, parameter, std::string_view(value));
  }
  void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) { Submit(name, std::move(parameters)); }

  // Standard events.
  void LogSpendVirtualCurrency(std::string_view itemName, std::string_view currencyName, double value);
  void LogEarnVirtualCurrency(std::string_view currencyName, double value);
  void LogLevelUp(int64_t level, std::string_view character = {});
  void LogPostScore(int64_t score, int64_t level = 0, std::string_view character = {});

 protected:
  /// Delivers one event that passed the collection switch.
  virtual void SendEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) = 0;

 private:
  void Submit(std::string_view name, std::vector<AnalyticsParameter> parameters);
  bool collectionEnabled_ = true;
};

/// The analytics provider of a world: the one installed, else an offline provider made on first use.
class AnalyticsService final : public WorldModule {
 public:
  explicit AnalyticsService(World& world) : world_(world) {}
  ~AnalyticsService() override;

  static AnalyticsService& Current() { return World::Current().Module<AnalyticsService>(); }

  AnalyticsProvider& provider();
  void SetProvider(std::unique_ptr<AnalyticsProvider> provider) { provider_ = std::move(provider); }

 private:
  World& world_;
  std::unique_ptr<AnalyticsProvider> provider_;
};

}  // namespace engine
