/*
 * Sends each log line to one kind of destination: the live captures if there are any, otherwise
 * the sink, otherwise standard error. The level filter comes before all three. One mutex guards
 * the sink, the minimum level and the list of captures, which LogCapture joins on construction and
 * leaves on destruction.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  LogLevel minimum = LogLevel::Info;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (level < s.minimum) return;
  if (!s.captures.empty()) {
    // The message is a view that may die after this call, so each capture stores its own copy.
    for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(message)});
    return;
  }
  if (s.sink) {
    // The sink runs with the mutex held, and std::mutex is not recursive, so a sink must not log
    // or change the log settings itself.
    s.sink(level, message);
    return;
  }
  // The explicit length is needed because a string_view need not end in a zero byte.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // After the swap the parameter holds the previous sink, ready to return so the caller can
  // restore it later.
  std::swap(s.sink, sink);
  return sink;
}

void Log::SetMinimumLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

int LogCapture::Count(LogLevel level, std::string_view contains) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(contains) != std::string::npos;
  }));
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

}  // namespace engine
