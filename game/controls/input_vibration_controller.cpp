/*
 * Turns a pair of motor strengths into output on whichever device the hub reports: a timed buzz on
 * the phone's vibrator in touch mode, motor speeds on one gamepad in gamepad mode, nothing in the
 * other modes. The buzz covers only the current frame, while the gamepad is simply handed new
 * speeds.
 */
#include "game/controls/input_vibration_controller.h"

#include "engine/core/time.h"
#include "engine/input/gamepad.h"
#include "engine/kits/vibration/vibration.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/input_hub_controller.h"

namespace game {

using namespace engine;

void InputVibrationController::AndroidVibration::Vibrate(int64_t milliseconds) {
  if (HasVibrator()) engine::Vibration::Vibrate(milliseconds);
}

void InputVibrationController::AndroidVibration::Vibrate() { Vibrate(kDefaultMilliseconds); }

void InputVibrationController::AndroidVibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (HasVibrator()) engine::Vibration::Vibrate(pattern, repeat);
}

void InputVibrationController::AndroidVibration::Cancel() {
  if (HasVibrator()) engine::Vibration::Cancel();
}

bool InputVibrationController::AndroidVibration::HasVibrator() { return engine::Vibration::HasVibrator(); }

void InputVibrationController::Vibrate(float lowFrequency, float highFrequency) {
  InputHubController* hub = Hub.Get();
  if (!hub) return;
  switch (hub->inputMode()) {
    case InputHubController::Mode::Touchscreen: {
      // With both strengths at 0, or Power at 0, no new buzz is started and the last one runs out.
      if (!(lowFrequency > 0.0f || highFrequency > 0.0f) || !(Power > 0.0f)) return;
      // Delta time is in seconds and the cast truncates: 0.0166 s gives 16 ms, 0.0005 s gives 0.
      const auto milliseconds = static_cast<int64_t>(Time::deltaTime() * 1000.0f);
      // A frame shorter than a millisecond has nothing to buzz for.
      if (milliseconds > 0) AndroidVibration::Vibrate(milliseconds);
      return;
    }
    case InputHubController::Mode::Gamepad: {
      const auto& pads = engine::Gamepad::all();
      // Checked on each call because the field can be set to anything; with no pads connected even
      // index 0 returns here.
      if (DeviceIndex < 0 || DeviceIndex >= static_cast<int>(pads.size())) return;
      // Zeros are passed on, unlike in touch mode, because 0, 0 has to reach the pad to stop it.
      // With Power 0.5, strengths 0.8 and 0.4 become 0.4 and 0.2.
      pads[static_cast<size_t>(DeviceIndex)]->SetMotorSpeeds(Power * lowFrequency, Power * highFrequency);
      return;
    }
    default:
      return;
  }
}

void InputVibrationController::Reflect(TypeBuilder<InputVibrationController>& t) {
  using C = InputVibrationController;
  t.Field("DeviceIndex", &C::DeviceIndex).Field("Power", &C::Power).Field("Hub", &C::Hub);
}

}  // namespace game
