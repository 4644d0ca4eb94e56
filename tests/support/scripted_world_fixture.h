/*
 * Drives a world frame by frame from scripted input: events are added to the script under a frame
 * number, and a hook has the input system poll them as that frame runs.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/process/process_state.h"

namespace engine::test {

/// A world whose frames poll scripted input as the runner does, from fresh process state.
class ScriptedWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    script = std::make_shared<ScriptedInput>();
    InputSystem::SetSource(script);
    world.AddHook(FramePhase::InputPoll,
                  [this] { InputSystem::BeginFrame(world.time().frameCount, world.time().unscaledDeltaTime); });
  }
  void TearDown() override { ResetProcessState(); }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world.RunFrame(1.0f / 60.0f);
  }
  // The count advances as a frame runs, so with frameCount at 7 the coming frame is 8.
  int nextFrame() const { return world.time().frameCount + 1; }

  World world;
  std::shared_ptr<ScriptedInput> script;
};

}  // namespace engine::test
