/*
 * Provides the shared front half of analytics: the logging calls build a parameter list and pass
 * it to Submit, which cleans the event name, applies the collection switch and hands the event to
 * the provider's SendEvent. Only event names are cleaned; parameter names and values go on
 * unchanged. AnalyticsService decides which provider a world uses.
 */
#include "engine/kits/analytics/analytics_provider.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/kits/analytics/offline_analytics_provider.h"

namespace engine {

namespace n = analytics_names;

std::string_view ToString(DependencyStatus status) {
  using S = DependencyStatus;
  switch (status) {
    case S::Available: return "Available";
    case S::UnavailableDisabled: return "UnavailableDisabled";
    case S::UnavailableInvalid: return "UnavailableInvalid";
    case S::UnavailableMissing: return "UnavailableMissing";
    case S::UnavailablePermission: return "UnavailablePermission";
    case S::UnavailableUpdating: return "UnavailableUpdating";
    case S::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case S::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "UnavailableOther";
}

// Works byte by byte: "1st level-up" loses its leading digit and becomes "st_level_up". A
// non-ASCII character after the first letter gives one '_' for each of its bytes.
std::string CleanAnalyticsName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  for (char c : name) {
    // Counts kept characters, so dropped leading ones do not use up the limit.
    if (out.size() == kMaxAnalyticsNameLength) break;
    if (out.empty() && !letter(c)) continue;
    out.push_back(letter(c) || digit(c) || c == '_' ? c : '_');
  }
  return out;
}

std::string AnalyticsParameter::ValueText() const {
  return std::visit(
      [](const auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return v;
        } else {
          return fmt::format("{}", v);
        }
      },
      value);
}

void AnalyticsProvider::LogEvent(std::string_view name, std::string_view parameter, int64_t value) {
  Submit(name, {AnalyticsParameter(std::string(parameter), value)});
}

void AnalyticsProvider::LogEvent(std::string_view name, std::string_view parameter, double value) {
  Submit(name, {AnalyticsParameter(std::string(parameter), value)});
}

void AnalyticsProvider::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
  Submit(name, {AnalyticsParameter(std::string(parameter), std::string(value))});
}

void AnalyticsProvider::LogSpendVirtualCurrency(std::string_view itemName, std::string_view currencyName, double value) {
  Submit(n::kEventSpendVirtualCurrency, {{n::kParameterItemName, std::string(itemName)},
                                         {n::kParameterVirtualCurrencyName, std::string(currencyName)},
                                         {n::kParameterValue, value}});
}

void AnalyticsProvider::LogEarnVirtualCurrency(std::string_view currencyName, double value) {
  Submit(n::kEventEarnVirtualCurrency,
         {{n::kParameterVirtualCurrencyName, std::string(currencyName)}, {n::kParameterValue, value}});
}

void AnalyticsProvider::LogLevelUp(int64_t level, std::string_view character) {
  std::vector<AnalyticsParameter> p{{n::kParameterLevel, level}};
  // An empty character leaves the parameter out rather than sending an empty string.
  if (!character.empty()) p.emplace_back(n::kParameterCharacter, std::string(character));
  Submit(n::kEventLevelUp, std::move(p));
}

void AnalyticsProvider::LogPostScore(int64_t score, int64_t level, std::string_view character) {
  std::vector<AnalyticsParameter> p{{n::kParameterScore, score}};
  // Level 0 stands for "not given", so a score posted at a real level 0 carries no level either.
  if (level != 0) p.emplace_back(n::kParameterLevel, level);
  if (!character.empty()) p.emplace_back(n::kParameterCharacter, std::string(character));
  Submit(n::kEventPostScore, std::move(p));
}

// The name is checked before the switch, so an unusable name is reported even while collection is
// off. SendEvent gets a view of a local string, so an implementation must copy the name to keep
// it.
void AnalyticsProvider::Submit(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  const std::string clean = CleanAnalyticsName(name);
  if (clean.empty()) {
    Log::Error("analytics: an event needs a name (got \"{}\")", name);
    return;
  }
  if (!collectionEnabled_) return;
  SendEvent(clean, std::move(parameters));
}

AnalyticsService::~AnalyticsService() = default;

// Creates the offline provider when none is set, which also happens after SetProvider(nullptr).
// SetProvider destroys the previous provider, so references obtained here should not be held
// across it.
AnalyticsProvider& AnalyticsService::provider() {
  if (!provider_) provider_ = std::make_unique<OfflineAnalyticsProvider>(world_);
  return *provider_;
}

}  // namespace engine
