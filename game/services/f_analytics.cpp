#include "game/services/f_analytics.h"

#include "game/services/single_instance.h"

namespace game {

void FAnalytics::Awake() { ClaimInstance(this, Instance, true); }

void FAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  engine::Log::Info("analytics: {} {} {}", name, parameter, value);
}

void FAnalytics::LogEvent(const std::string& name, const std::string& parameter, int64_t value) {
  engine::Log::Info("analytics: {} {} {}", name, parameter, value);
}

}  // namespace game
