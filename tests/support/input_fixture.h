/*
 * Drives the input system directly, without a world. SetUp clears the process state and installs
 * an empty script as the source; tests queue events under frame numbers and call Step to begin
 * each frame.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/process/process_state.h"

namespace engine::test {

/// Fresh input state fed by a script; Step() runs one frame of 0.1 s.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    frame = 0;
    script = std::make_shared<ScriptedInput>();
    InputSystem::SetSource(script);
  }
  void TearDown() override { ResetProcessState(); }

  // The counter is raised before use, so the first Step after SetUp begins frame 1 and the third
  // begins frame 3; number scripted events to match.
  void Step(float dt = 0.1f) { InputSystem::BeginFrame(++frame, dt); }

  void At(int f, InputEventType type, KeyCode key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    script->Add(f, e);
  }
  void AtTouch(int f, InputEventType type, int finger, float x, float y) {
    InputEvent e;
    e.type = type;
    e.fingerId = finger;
    e.position = Vector2(x, y);
    script->Add(f, e);
  }
  void AtMouse(int f, float x, float y) {
    InputEvent e;
    e.type = InputEventType::MouseMove;
    e.position = Vector2(x, y);
    script->Add(f, e);
  }

  std::shared_ptr<ScriptedInput> script;
  int frame = 0;
};

}  // namespace engine::test
