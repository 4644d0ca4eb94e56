// The wall clock: calendar arithmetic, a fixed clock that tests step, and the system clock behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/wall_clock.h"

using namespace engine;

namespace {

// Tests the conversion between calendar times and Unix milliseconds, and the clock that serves
// them. WallClock is one static state for the whole process: it follows the system until SetFixed
// pins it, and from then on only Advance moves it. Wall time and monotonic seconds step together.
// The fixture therefore resets the clock before and after each test, so a fixed time does not leak
// into the next one.
class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override { WallClock::Reset(); }
  void TearDown() override { WallClock::Reset(); }
};

TEST_F(WallClockTest, LocalTimesMapToTheMomentTheyName) {
  const struct {
    LocalDateTime local;
    int64_t unixMs;
    // Counted from Sunday as 0, and taken from the local date: 1 January 1970 was a Thursday, so
    // 4.
    int dayOfWeek;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0, 0}, 0, 4},
      {{1969, 12, 31, 23, 59, 59, 0, 0}, -1000, 3},
      {{2024, 2, 29, 23, 59, 59, 999, 60}, 1709247599999, 4},       // leap day, UTC+1
      {{2000, 3, 1, 0, 30, 0, 0, -330}, 951'890'400'000, 3},         // UTC-5:30
      {{2038, 1, 19, 3, 14, 8, 0, 0}, 2'147'483'648'000, 2},         // past 32-bit seconds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unixMs);
    EXPECT_TRUE(c.local.IsValid());
    // The offset is subtracted to reach UTC: 00:30 at -330 minutes is 06:00 UTC on the same day.
    EXPECT_EQ(c.local.ToUnixMilliseconds(), c.unixMs);
    // The way back needs the offset as well, because the milliseconds alone do not carry it.
    EXPECT_EQ(LocalDateTime::FromUnixMilliseconds(c.unixMs, c.local.utcOffsetMinutes), c.local);
    EXPECT_EQ(c.local.dayOfWeek(), c.dayOfWeek);
  }
}

TEST_F(WallClockTest, AFixedClockStandsStillUntilStepped) {
  ASSERT_TRUE(WallClock::SetFixed({2024, 2, 29, 23, 59, 59, 0, 60}, 100.0));
  EXPECT_TRUE(WallClock::isFixed());
  EXPECT_EQ(WallClock::Now(), (LocalDateTime{2024, 2, 29, 23, 59, 59, 0, 60}));
  EXPECT_EQ(WallClock::Now(), WallClock::Now());
  // The monotonic clock starts at the second argument of SetFixed and has no tie to the date.
  EXPECT_EQ(WallClock::MonotonicSeconds(), 100.0);

  WallClock::Advance(1.5);
  EXPECT_EQ(WallClock::Now(), (LocalDateTime{2024, 3, 1, 0, 0, 0, 500, 60})) << "across the leap day into March";
  // UTC is an hour behind, so the same step goes from 22:59:59 to 23:00:00.5 and stays on 29
  // February.
  EXPECT_EQ(WallClock::UtcNow(), (LocalDateTime{2024, 2, 29, 23, 0, 0, 500, 0}));
  EXPECT_DOUBLE_EQ(WallClock::MonotonicSeconds(), 101.5);

  // 365 days lead from 1 March 2024 to 1 March 2025, since no leap day lies between them, and the
  // last day gives 2 March.
  WallClock::Advance(86400.0 * 366);
  EXPECT_EQ(WallClock::Now(), (LocalDateTime{2025, 3, 2, 0, 0, 0, 500, 60}));
}

TEST_F(WallClockTest, BadTimesAndStepsAreLoggedAndChangeNothing) {
  LogCapture cap;
  const LocalDateTime bad[] = {
      {2023, 2, 29, 12, 0, 0, 0, 0},   // no leap day
      {2024, 13, 1, 0, 0, 0, 0, 0},    // month
      {2024, 1, 1, 24, 0, 0, 0, 0},    // hour
      {2024, 1, 1, 0, 0, 60, 0, 0},    // second
      {2024, 1, 1, 0, 0, 0, 1000, 0},  // millisecond
      {2024, 1, 1, 0, 0, 0, 0, 1440},  // offset of a whole day
      {2024, 1, 257, 0, 0, 0, 0, 0},   // a day that wraps to 1 in a byte
  };
  for (const LocalDateTime& t : bad) {
    EXPECT_FALSE(t.IsValid()) << t.month << "/" << t.day;
    EXPECT_FALSE(WallClock::SetFixed(t));
  }
  EXPECT_FALSE(WallClock::isFixed());
  // One error for each of the seven bad times, and the clock still follows the system.
  EXPECT_EQ(cap.Count(LogLevel::Error, "not a valid time"), 7);

  // Stepping needs a fixed clock, and every attempt to fix one has failed so far.
  WallClock::Advance(5);
  EXPECT_EQ(cap.Count(LogLevel::Error, "cannot be stepped"), 1);

  ASSERT_TRUE(WallClock::SetFixed({2024, 1, 1, 0, 0, 0, 0, 0}, 3.0));
  // NaN fails every comparison, and 1e300 is finite and positive but far too large to add to a
  // date, so a plain check for negative steps would let both pass.
  for (double step : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) WallClock::Advance(step);
  EXPECT_EQ(cap.Count(LogLevel::Error, "not a forward step"), 4);
  EXPECT_EQ(WallClock::Now(), (LocalDateTime{2024, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(WallClock::MonotonicSeconds(), 3.0);
}

TEST_F(WallClockTest, TheSystemClockReadsNowAndNeverGoesBack) {
  const auto system = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const LocalDateTime now = WallClock::Now();
  EXPECT_TRUE(now.IsValid());
  // Two seconds of slack, because the two clocks are read one after the other.
  EXPECT_NEAR(static_cast<double>(now.ToUnixMilliseconds()), static_cast<double>(system), 2000.0);
  EXPECT_EQ(WallClock::UtcNow().utcOffsetMinutes, 0);
  EXPECT_NEAR(static_cast<double>(WallClock::UtcNow().ToUnixMilliseconds()), static_cast<double>(system), 2000.0);

  double last = WallClock::MonotonicSeconds();
  for (int i = 0; i < 1000; ++i) {
    const double t = WallClock::MonotonicSeconds();
    // Equal readings are allowed, as two calls may fall within one tick.
    ASSERT_GE(t, last);
    last = t;
  }
}

}  // namespace
