#pragma once

#include <cstdint>
#include <string>

#include "engine/core/core.h"

namespace game {

/// Analytics events. Not built yet: events are only written to the log.
class FAnalytics : public engine::Behaviour {
 public:
  static inline engine::Ref<FAnalytics> Instance;
  void Awake() override;
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
  void LogEvent(const std::string& name, const std::string& parameter, int64_t value);
};

}  // namespace game
