#pragma once

#include <cstdint>

namespace engine {

/// A calendar date and time of day with the offset from UTC it was read in.
struct LocalDateTime {
  int year = 1970;
  /// 1 to 12.
  int month = 1;
  /// 1 to 31.
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  /// Minutes ahead of UTC (120 for UTC+2).
  int utcOffsetMinutes = 0;

  /// Whether every field is in range and the day exists in its month.
  bool IsValid() const;
  /// 0 Sunday to 6 Saturday.
  int dayOfWeek() const;
  /// Milliseconds since 1970-01-01 00:00 UTC.
  int64_t ToUnixMilliseconds() const;
  /// The moment `unixMilliseconds` seen at the given offset.
  static LocalDateTime FromUnixMilliseconds(int64_t unixMilliseconds, int utcOffsetMinutes = 0);
  bool operator==(const LocalDateTime&) const = default;
};

/// Calendar time and a monotonic clock for the game: the system's unless a test or a headless run
/// fixes it. A fixed clock stands still until Advance() steps it.
class WallClock {
 public:
  /// Local date and time now.
  static LocalDateTime Now();
  /// The same moment in UTC.
  static LocalDateTime UtcNow();
  /// Seconds on a clock that never goes back (arbitrary origin); the fixed clock starts where it is set.
  static double MonotonicSeconds();

  /// Fixes the clock at `now` (its offset included) and the monotonic clock at `monotonicSeconds`;
  /// an invalid date is logged and the clock is left as it was.
  static bool SetFixed(const LocalDateTime& now, double monotonicSeconds = 0);
  /// Steps a fixed clock by `seconds` (calendar and monotonic alike); a negative or non-finite step,
  /// one over a thousand years, or stepping the system clock is logged and ignored.
  static void Advance(double seconds);
  static bool isFixed();
  /// Back to the system clock.
  static void Reset();
};

}  // namespace engine
