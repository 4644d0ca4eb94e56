#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// One captured log line.
struct LogEntry {
  LogLevel level;
  std::string message;
};

/// The engine's log: lines go to standard error (or a sink), and can be captured by tests.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

  /// Replaces where lines go (null restores standard error). Returns the previous sink.
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static Sink SetSink(Sink sink);
  /// Lines below this level are dropped before they reach the sink or a capture.
  static void SetMinimumLevel(LogLevel level);
};

/// Collects every log line while alive (nested captures each see every line); echoes nothing.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  /// Number of lines of a level whose message contains the text.
  int Count(LogLevel level, std::string_view contains = {}) const;
  /// Whether any line (of any level) contains the text.
  bool Contains(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
