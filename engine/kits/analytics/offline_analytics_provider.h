#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/kits/analytics/analytics_provider.h"

namespace engine {

/// One event an offline provider received.
struct RecordedAnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  /// Frame count of the world when it was logged.
  int frame = 0;
  /// Unscaled seconds since the world started when it was logged.
  double time = 0;

  /// The parameter with the name, or null.
  const AnalyticsParameter* Find(std::string_view parameter) const;
};

/// An analytics provider that keeps events in memory (and writes each to the log when asked).
/// Dependency checks finish in a frame hook (FramePhase::Routines) on the main thread, never in the
/// frame that asked.
class OfflineAnalyticsProvider final : public AnalyticsProvider {
 public:
  explicit OfflineAnalyticsProvider(World& world);
  ~OfflineAnalyticsProvider() override;
  OfflineAnalyticsProvider(const OfflineAnalyticsProvider&) = delete;
  OfflineAnalyticsProvider& operator=(const OfflineAnalyticsProvider&) = delete;

  std::shared_ptr<DependencyCheck> CheckAndFixDependenciesAsync() override;

  /// Makes later dependency checks end with `status` (Available restores success).
  void FailDependencyCheck(DependencyStatus status) { checkStatus_ = status; }
  /// Frames after the request at which a dependency check finishes (at least 1).
  void SetDependencyCheckFrames(int frames) { checkFrames_ = frames < 1 ? 1 : frames; }
  /// Writes each received event to the log as an info line (off by default).
  void SetLogEvents(bool value) { logEvents_ = value; }
  /// Writes each received event to `path` (emptied first) as one JSON line ({"name", "parameters", "time" in
  /// seconds to the millisecond, "frame"}), flushed at once so a crash loses nothing written; an empty path stops it.
  /// False (logged) when the file cannot be opened.
  bool SetRecordFile(const std::string& path);

  const std::vector<RecordedAnalyticsEvent>& events() const { return events_; }
  /// Events with the name, in order.
  std::vector<const RecordedAnalyticsEvent*> EventsNamed(std::string_view name) const;
  void ClearEvents() { events_.clear(); }

 protected:
  void SendEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) override;

 private:
  struct PendingCheck {
    std::shared_ptr<DependencyCheck> op;
    int dueFrame;
    DependencyStatus status;
  };
  void Tick();

  World& world_;
  int hook_ = 0;
  DependencyStatus checkStatus_ = DependencyStatus::Available;
  int checkFrames_ = 1;
  bool logEvents_ = false;
  std::string recordPath_;
  std::ofstream record_;
  std::vector<PendingCheck> checks_;
  std::vector<RecordedAnalyticsEvent> events_;
};

}  // namespace engine
