/*
 * Checks the process-wide screen settings: the headless defaults, the refusal of a zero size or
 * density, and the exchange of width and height on a turn. Since the values are static, they
 * outlive a test, so the fixture resets them both before and after each one. Each test changes
 * them through the static setters and reads them back through the getters.
 */
#include "engine/app/screen.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/process/process_state.h"

namespace engine {
namespace {

/// Restores the headless screen after each test.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
};

TEST_F(ScreenTest, HeadlessIsAPortraitPhoneAndRejectsBadSizes) {
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  EXPECT_FLOAT_EQ(Screen::dpi(), 420.0f);

  // A size other than the default comes first, so a refused call that fell back to 1080x1920 would
  // be noticed.
  Screen::SetResolution(720, 1280, 320.0f);
  LogCapture cap;
  Screen::SetResolution(0, 100, 100.0f);
  Screen::SetResolution(100, 100, 0.0f);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  EXPECT_FLOAT_EQ(Screen::dpi(), 320.0f);
}

TEST_F(ScreenTest, TurningBetweenPortraitAndLandscapeSwapsTheSize) {
  struct Step {
    ScreenOrientation orientation;
    int width;
    int height;
  };
  // The steps build on each other: AutoRotation expects 1920x1080 because LandscapeLeft came just
  // before it.
  const Step steps[] = {
      {ScreenOrientation::PortraitUpsideDown, 1080, 1920},
      {ScreenOrientation::LandscapeLeft, 1920, 1080},
      {ScreenOrientation::AutoRotation, 1920, 1080},
      {ScreenOrientation::LandscapeRight, 1920, 1080},
      {ScreenOrientation::Portrait, 1080, 1920},
  };
  for (const auto& step : steps) {
    Screen::SetOrientation(step.orientation);
    EXPECT_EQ(Screen::orientation(), step.orientation);
    EXPECT_EQ(Screen::width(), step.width) << static_cast<int>(step.orientation);
    EXPECT_EQ(Screen::height(), step.height) << static_cast<int>(step.orientation);
  }
}

}  // namespace
}  // namespace engine
