/*
 * Stands in for an analytics backend by keeping events in memory and, on request, also writing
 * them to the log or to a file of JSON lines. Dependency checks are queued with a due frame and a
 * status, and the Tick hook finishes them.
 */
#include "engine/kits/analytics/offline_analytics_provider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

const AnalyticsParameter* RecordedAnalyticsEvent::Find(std::string_view parameter) const {
  for (const AnalyticsParameter& p : parameters)
    if (p.name == parameter) return &p;
  return nullptr;
}

OfflineAnalyticsProvider::OfflineAnalyticsProvider(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::Routines, [this] { Tick(); });
}

OfflineAnalyticsProvider::~OfflineAnalyticsProvider() { world_.RemoveHook(hook_); }

std::shared_ptr<DependencyCheck> OfflineAnalyticsProvider::CheckAndFixDependenciesAsync() {
  auto op = std::make_shared<DependencyCheck>();
  // The status is fixed at request time, so a later FailDependencyCheck does not alter this check.
  // Asked in frame 10 with a setting of 1, it is due in frame 11.
  checks_.push_back({op, world_.time().frameCount + checkFrames_, checkStatus_});
  return op;
}

void OfflineAnalyticsProvider::Tick() {
  const int frame = world_.time().frameCount;
  // Due checks leave the queue before they finish, because a continuation may request another
  // check and grow checks_.
  std::vector<PendingCheck> due;
  for (auto it = checks_.begin(); it != checks_.end();) {
    if (it->dueFrame <= frame) {
      due.push_back(std::move(*it));
      it = checks_.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingCheck& c : due) {
    if (c.status != DependencyStatus::Available)
      Log::Error("analytics: dependency check failed (status {})", static_cast<int>(c.status));
    c.op->Finish(c.status);
  }
}

void OfflineAnalyticsProvider::SendEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  if (logEvents_) {
    std::string text;
    for (const AnalyticsParameter& p : parameters) text += fmt::format(" {}={}", p.name, p.ValueText());
    Log::Info("analytics event {}{}", name, text);
  }
  const double time = world_.time().unscaledTime;
  if (record_.is_open()) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : parameters)
      std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json line = {
        {"name", std::string(name)}, {"parameters", params}, {"time", std::round(time * 1000.0) / 1000.0}, {"frame", world_.time().frameCount}};
    // Invalid UTF-8 is replaced; the default handler would throw.
    record_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    record_.flush();
    if (!record_) {
      Log::Error("analytics: could not write the event record {}; recording stops", recordPath_);
      // Closing makes is_open() false, so later events skip the file but are still kept in memory.
      record_.close();
    }
  }
  // Moves the parameters away, so it has to come after the log and file output.
  events_.push_back({std::string(name), std::move(parameters), world_.time().frameCount, time});
}

bool OfflineAnalyticsProvider::SetRecordFile(const std::string& path) {
  record_.close();
  recordPath_ = path;
  if (path.empty()) return true;
  record_.open(path, std::ios::trunc);
  if (!record_) {
    Log::Error("analytics: could not open the event record {}", path);
    return false;
  }
  return true;
}

// The pointers refer into events_ and may dangle after the next event or ClearEvents.
std::vector<const RecordedAnalyticsEvent*> OfflineAnalyticsProvider::EventsNamed(std::string_view name) const {
  std::vector<const RecordedAnalyticsEvent*> out;
  for (const auto& e : events_)
    if (e.name == name) out.push_back(&e);
  return out;
}

}  // namespace engine
