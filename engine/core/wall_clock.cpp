/*
 * Serves calendar and monotonic time either from the system or from one fixed state guarded by a
 * mutex. SetFixed fills that state, Advance steps both clocks in it, and Reset returns to the
 * system; the readers check the fixed flag under the lock on each call. A fixed moment is held as
 * UTC milliseconds plus an offset, and LocalDateTime converts between that form and calendar
 * fields.
 */
#include "engine/core/wall_clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace chr = std::chrono;

constexpr double kMaxStepSeconds = 1000.0 * 366 * 86400;

struct ClockState {
  std::mutex mutex;
  bool fixed = false;
  int64_t unixMs = 0;
  int offsetMinutes = 0;
  double monotonic = 0;
};

// Built on first use, so calls made during static initialisation find a live mutex.
ClockState& State() {
  static ClockState state;
  return state;
}

// Offset of local time from UTC at the given moment, as the system's time zone says.
int SystemOffsetMinutes(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Rounds down where / rounds towards zero: -1 ms divided by a day gives -1, not 0, which puts it
// in the last millisecond of 1969-12-31 and keeps the time of day non-negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool LocalDateTime::IsValid() const {
  // Ranges first: the calendar types keep only the low bits of what they are given.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                chr::day{static_cast<unsigned>(day)}};
  // ok() rejects days such as 30 February.
  return ymd.ok() && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000 && utcOffsetMinutes > -24 * 60 && utcOffsetMinutes < 24 * 60;
}

// Expects a date that passes IsValid; 1970-01-01 gives 4, a Thursday.
int LocalDateTime::dayOfWeek() const {
  const chr::sys_days days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
  return static_cast<int>(chr::weekday{days}.c_encoding());
}

int64_t LocalDateTime::ToUnixMilliseconds() const {
  const chr::sys_days days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
  const int64_t localMs = static_cast<int64_t>(days.time_since_epoch().count()) * 86'400'000 +
                          ((hour * 60 + minute) * 60 + second) * int64_t{1000} + millisecond;
  // Local time runs ahead by the offset, so it is subtracted: 02:00 on 1970-01-01 at +120 gives
  // 7,200,000 - 7,200,000 = 0.
  return localMs - utcOffsetMinutes * int64_t{60'000};
}

LocalDateTime LocalDateTime::FromUnixMilliseconds(int64_t unixMilliseconds, int utcOffsetMinutes) {
  const int64_t localMs = unixMilliseconds + utcOffsetMinutes * int64_t{60'000};
  const int64_t dayNumber = FloorDiv(localMs, 86'400'000);
  const int64_t msOfDay = localMs - dayNumber * 86'400'000;
  const chr::year_month_day ymd{chr::sys_days{chr::days{dayNumber}}};
  LocalDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(msOfDay / 3'600'000);
  out.minute = static_cast<int>(msOfDay / 60'000 % 60);
  out.second = static_cast<int>(msOfDay / 1000 % 60);
  out.millisecond = static_cast<int>(msOfDay % 1000);
  out.utcOffsetMinutes = utcOffsetMinutes;
  return out;
}

LocalDateTime WallClock::Now() {
  ClockState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (s.fixed) return LocalDateTime::FromUnixMilliseconds(s.unixMs, s.offsetMinutes);
  }
  const int64_t ms = chr::duration_cast<chr::milliseconds>(chr::system_clock::now().time_since_epoch()).count();
  // The offset is looked up for this very moment, so daylight saving counts as it applies then.
  return LocalDateTime::FromUnixMilliseconds(ms, SystemOffsetMinutes(static_cast<std::time_t>(FloorDiv(ms, 1000))));
}

// Goes through Now(), so a fixed clock is honoured; only the offset changes, not the moment.
LocalDateTime WallClock::UtcNow() { return LocalDateTime::FromUnixMilliseconds(Now().ToUnixMilliseconds(), 0); }

double WallClock::MonotonicSeconds() {
  ClockState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (s.fixed) return s.monotonic;
  }
  return chr::duration<double>(chr::steady_clock::now().time_since_epoch()).count();
}

bool WallClock::SetFixed(const LocalDateTime& now, double monotonicSeconds) {
  if (!now.IsValid() || !std::isfinite(monotonicSeconds)) {
    Log::Error("WallClock::SetFixed: {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} (UTC offset {} min) is not a valid time",
               now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond, now.utcOffsetMinutes);
    return false;
  }
  ClockState& s = State();
  // The checks above come first, so a refused call leaves the state untouched. Writing the fields
  // under one lock keeps readers from pairing a new date with an old offset.
  std::lock_guard lock(s.mutex);
  s.fixed = true;
  s.unixMs = now.ToUnixMilliseconds();
  s.offsetMinutes = now.utcOffsetMinutes;
  s.monotonic = monotonicSeconds;
  return true;
}

// NaN fails the comparisons and so is refused along with negative and oversized steps.
void WallClock::Advance(double seconds) {
  // Past a thousand years the millisecond count would overflow soon; no caller means that.
  if (!(seconds >= 0 && seconds <= kMaxStepSeconds)) {
    Log::Error("WallClock::Advance: {} s is not a forward step of at most {} s", seconds, kMaxStepSeconds);
    return;
  }
  ClockState& s = State();
  std::unique_lock lock(s.mutex);
  if (!s.fixed) {
    // Released before logging, so the mutex is not held while Log runs.
    lock.unlock();
    Log::Error("WallClock::Advance: the system clock cannot be stepped; fix the clock first");
    return;
  }
  s.monotonic += seconds;
  s.unixMs += static_cast<int64_t>(std::llround(seconds * 1000.0));
}

bool WallClock::isFixed() {
  ClockState& s = State();
  std::lock_guard lock(s.mutex);
  return s.fixed;
}

void WallClock::Reset() {
  ClockState& s = State();
  std::lock_guard lock(s.mutex);
  s.fixed = false;
  s.unixMs = 0;
  s.offsetMinutes = 0;
  s.monotonic = 0;
}

}  // namespace engine
