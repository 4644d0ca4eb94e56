// Vibration bridge: requests are recorded in order; bad requests and a missing vibrator.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/kits/vibration/vibration.h"
#include "engine/process/process_state.h"

namespace {

using namespace engine;

// Makes static Vibration calls and reads back the request list they leave. The list and the
// vibrator flag belong to no object here, so process state is reset before and after each test,
// keeping one test's SetHasVibrator(false) out of the next. Both resets run while the World member
// is alive: it is built before the constructor body and destroyed after the destructor body.
class VibrationTest : public ::testing::Test {
 protected:
  VibrationTest() { ResetProcessState(); }
  ~VibrationTest() override { ResetProcessState(); }
  World world;
};

TEST_F(VibrationTest, RecordsRequestsInOrderWithTheirFrame) {
  world.RunFrame(0.02f);
  Vibration::Vibrate(40);
  world.RunFrame(0.02f);
  Vibration::Vibrate({0, 100, 50, 100}, 1);
  Vibration::Cancel();
  const auto& r = Vibration::requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, VibrationKind::OneShot);
  EXPECT_EQ(r[0].milliseconds, 40);
  EXPECT_EQ(r[0].frame, 1);
  EXPECT_EQ(r[1].kind, VibrationKind::Pattern);
  EXPECT_EQ(r[1].pattern, (std::vector<int64_t>{0, 100, 50, 100}));
  EXPECT_EQ(r[1].repeat, 1);
  // A pattern's length is the sum of its steps, 0 + 100 + 50 + 100 = 250, counted once whatever
  // the repeat index.
  EXPECT_EQ(r[1].milliseconds, 250);
  EXPECT_EQ(r[1].frame, 2);
  EXPECT_EQ(r[2].kind, VibrationKind::Cancel);
}

TEST_F(VibrationTest, BadRequestsAreLoggedNotRecorded) {
  LogCapture cap;
  Vibration::Vibrate(0);
  Vibration::Vibrate(std::vector<int64_t>{});
  Vibration::Vibrate({10, 20}, 2);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
  // For two steps the valid repeat indexes are 0 and 1, so 2 is warned about and stored as -1.
  ASSERT_EQ(Vibration::requests().size(), 1u) << "an out-of-range repeat still plays once";
  EXPECT_EQ(Vibration::requests()[0].repeat, -1);
}

TEST_F(VibrationTest, WithoutAVibratorNothingIsRecorded) {
  Vibration::SetHasVibrator(false);
  EXPECT_FALSE(Vibration::HasVibrator());
  Vibration::Vibrate(40);
  Vibration::Vibrate({0, 10});
  Vibration::Cancel();
  EXPECT_TRUE(Vibration::requests().empty());
}

}  // namespace
