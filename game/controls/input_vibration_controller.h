#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class InputHubController;

/// Buzzes the phone or rumbles a gamepad, whichever its hub says is in use.
class InputVibrationController : public engine::Behaviour {
 public:
  /// The phone's vibrator, reached once and kept for the life of the process. Every call first
  /// checks that there is a vibrator and does nothing when there is none.
  class AndroidVibration {
   public:
    /// Length of the parameterless buzz.
    static constexpr int64_t kDefaultMilliseconds = 500;

    static void Vibrate(int64_t milliseconds);
    static void Vibrate();
    /// Alternating off/on lengths; repeat is the index to loop from, -1 to play once.
    static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    static void Cancel();
    /// What the device's vibrator reports.
    static bool HasVibrator();
    /// The bridge is always there; whether it can buzz is HasVibrator's answer.
    static bool isAndroid() { return true; }
  };

  /// Which connected gamepad rumbles.
  int DeviceIndex = 0;
  /// Scales the gamepad motors; the phone only buzzes while it is above 0.
  float Power = 1.0f;
  engine::Ref<InputHubController> Hub;

  /// Touch mode: buzzes for this frame's time when either frequency is above 0 (call it every
  /// frame the buzz should last). Gamepad mode: motor speeds Power x each frequency (0, 0 stops).
  void Vibrate(float lowFrequency, float highFrequency);

  static void Reflect(engine::TypeBuilder<InputVibrationController>& t);
};

}  // namespace game
