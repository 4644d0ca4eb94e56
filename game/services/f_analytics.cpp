#include "game/services/f_analytics.h"

#include <fmt/format.h>

#include "engine/prefs/preferences.h"
#include "game/services/single_instance.h"

namespace game {

void FAnalytics::Awake() { ClaimInstance(this, Instance, true); }

void FAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  engine::Log::Info("analytics: {} {} {}", name, parameter, value);
}

void FAnalytics::LogEvent(const std::string& name, const std::string& parameter, int64_t value) {
  engine::Log::Info("analytics: {} {} {}", name, parameter, value);
}

namespace {

/// True the first time a marker is asked for; marks it.
bool FirstTime(const std::string& name, const std::string& parameter, const std::string& value) {
  const std::string key = fmt::format("{0}_{1}_{2}", name, parameter, value);
  if (engine::Preferences::HasKey(key)) return false;
  engine::Preferences::SetInt(key, 1);
  return true;
}

}  // namespace

void FAnalytics::LogEventOnce(const std::string& name, const std::string& parameter, const std::string& value) {
  if (FirstTime(name, parameter, value)) LogEvent(name, parameter, value);
}

void FAnalytics::LogEventOnce(const std::string& name, const std::string& parameter, int64_t value) {
  if (FirstTime(name, parameter, std::to_string(value))) LogEvent(name, parameter, value);
}

}  // namespace game
