#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/services/i_analytics.h"

namespace game {

/// The one way the game reports analytics events. Events wait in a bounded queue until the
/// provider on the same object is ready; once-only events are marked on the device when sent.
class FAnalytics : public engine::Behaviour {
 public:
  /// Most events kept while the provider is not ready; the oldest goes first.
  static constexpr size_t kMaxQueuedEvents = 256;

  /// One event waiting for the provider.
  struct QueuedEvent {
    enum class Kind { Integer, Text, Spend, Earn, LevelUp, PostScore, Parameters };
    Kind kind = Kind::Integer;
    std::string name;
    std::string parameter;
    std::string text;
    int64_t value = 0;
    int64_t level = 0;
    bool isOnlyFirstTime = false;
    /// The named parameters of a Parameters event.
    std::vector<engine::AnalyticsParameter> parameters;
  };

  /// The provider component found on this object at creation.
  engine::Ref<engine::Component> provider;
  /// Events logged before readiness, oldest first; emptied by the replay.
  std::deque<QueuedEvent> events_stack;
  /// True once the provider has reported it is ready.
  bool isAnalyticInitialized = false;

  static inline engine::Ref<FAnalytics> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    Instance.Reset();
    IAnalytics::OnInitialized.Clear();
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Listens for the provider's readiness.
  void Init();

  /// An event with an integer value. Once-only events are sent at most once a device: the marker
  /// "{name}_{parameter}_{value}" is kept in the preferences from the moment the event is sent.
  void LogEvent(const std::string& val_name, const std::string& param_name, int64_t val, bool isOnlyFirstTime = false);
  /// An event with a text value; once-only as above.
  void LogEvent(const std::string& val_name, const std::string& param_name, const std::string& val,
                bool isOnlyFirstTime = false);
  void LogEventOnce(const std::string& name, const std::string& parameter, const std::string& value) {
    LogEvent(name, parameter, value, true);
  }
  void LogEventOnce(const std::string& name, const std::string& parameter, int64_t value) {
    LogEvent(name, parameter, value, true);
  }
  /// An event with several named parameters (the advert impression).
  void LogEvent(const std::string& val_name, std::vector<engine::AnalyticsParameter> parameters);
  void SpendVirtualCurrency(const std::string& virtualCurrencyName, int64_t val);
  void EarnVirtualCurrency(const std::string& virtualCurrencyName, int64_t val);
  void LevelUp(int64_t val);
  void PostScore(const std::string& fishType, int64_t level, int64_t score);

  /// The provider, or null when there is none (or it is gone).
  IAnalytics* Provider() const;
  /// The once-only marker of an event.
  static std::string MarkerKey(const std::string& name, const std::string& parameter, const std::string& value);

 private:
  void OnAnalyticsInitialized();
  /// Sends now when ready, else queues.
  void Submit(QueuedEvent event);
  /// Hands one event to the provider; a once-only event already marked is skipped.
  void Send(const QueuedEvent& event);
};

}  // namespace game
