#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/core.h"
#include "engine/l10n/l10n.h"
#include "engine/process/process_state.h"

namespace engine::test {

/// A world with localization reading the test content, reset before and after.
class L10nTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    UseRoot("");
  }
  void TearDown() override { ResetProcessState(); }

  /// Reads content from a folder under the test content (empty: the folder itself).
  void UseRoot(const std::string& sub) {
    LocalizationSettings::Reset();
    LocalizationSettings::SetContentRoot(std::filesystem::path(SANDBOX_CONTENT_DIR "/Tests/L10n") / sub);
  }

  /// Runs frames until the operation is done (at most a few seconds); returns the frames run.
  int RunUntilDone(const AsyncOperation& op) {
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!op.isDone() && std::chrono::steady_clock::now() < deadline) {
      world.RunFrame(1.0f / 60.0f);
      ++frames;
      if (!op.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }

  /// Lets worker threads finish without running a frame.
  static void GiveWorkersTime() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

  World world;
};

}  // namespace engine::test
