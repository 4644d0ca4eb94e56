/*
 * Extends the scripted world with helpers that queue keyboard and gamepad events by frame number
 * and record what an InputAction reports. A test scripts events, attaches an action with Record,
 * runs frames and compares the names returned by Take.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scripted_world_fixture.h"

#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_action.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/process/process_state.h"

namespace engine::test {

/// Scripted frames with helpers to record action callbacks.
class ActionTest : public ScriptedWorldTest {
 protected:

  void Key(int frame, KeyCode key, bool down) {
    InputEvent e;
    e.type = down ? InputEventType::KeyDown : InputEventType::KeyUp;
    e.key = key;
    script->Add(frame, e);
  }
  void Pad(int frame, InputEventType type, int pad = 0) {
    InputEvent e;
    e.type = type;
    e.pad = pad;
    script->Add(frame, e);
  }
  void PadControl(int frame, GamepadControl control, Vector2 value, int pad = 0) {
    InputEvent e;
    e.type = InputEventType::GamepadControl;
    e.pad = pad;
    e.control = control;
    e.value = value;
    script->Add(frame, e);
  }

  /// Appends "started", "performed" or "canceled" (with the value read in the callback) to `log`.
  void Record(InputAction& action) {
    // Builds one listener per callback name. The inner lambda copies `what`, a pointer to a string
    // literal, so it stays valid after this returns; it also holds `this`, so the fixture must
    // outlive the action's callbacks.
    const auto add = [this](const char* what) {
      return [this, what](const InputAction::CallbackContext& c) {
        log.push_back(what);
        values.push_back(c.ReadValue<Vector2>());
      };
    };
    action.started.AddListener(add("started"));
    action.performed.AddListener(add("performed"));
    action.canceled.AddListener(add("canceled"));
  }
  /// The callbacks recorded since the last call.
  std::vector<std::string> Take() {
    // A moved-from vector has unspecified contents, hence the explicit clear. The values are
    // dropped as well, so read them before calling this.
    auto out = std::move(log);
    log.clear();
    values.clear();
    return out;
  }

  std::vector<std::string> log;
  std::vector<Vector2> values;
};

using Calls = std::vector<std::string>;

}  // namespace engine::test
