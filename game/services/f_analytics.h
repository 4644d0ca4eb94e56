#pragma once

#include <cstdint>
#include <string>

#include "engine/core/core.h"

namespace game {

/// Analytics events. Not built yet: events are only written to the log.
class FAnalytics : public engine::Behaviour {
 public:
  static inline engine::Ref<FAnalytics> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { Instance.Reset(); }
  void Awake() override;
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
  void LogEvent(const std::string& name, const std::string& parameter, int64_t value);
  /// Sends the event only the first time on this device: the marker "{name}_{parameter}_{value}"
  /// is kept in the preferences.
  void LogEventOnce(const std::string& name, const std::string& parameter, const std::string& value);
  void LogEventOnce(const std::string& name, const std::string& parameter, int64_t value);
};

}  // namespace game
