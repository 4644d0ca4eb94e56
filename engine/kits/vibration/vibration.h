#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Kind of a vibration request.
enum class VibrationKind { OneShot, Pattern, Cancel };

/// One request made to the vibrator.
struct VibrationRequest {
  VibrationKind kind = VibrationKind::OneShot;
  /// Length of a one-shot, or the total of a pattern, in milliseconds.
  int64_t milliseconds = 0;
  /// Alternating off/on lengths in milliseconds, starting with a wait.
  std::vector<int64_t> pattern;
  /// Index into the pattern to repeat from, or -1 for no repeat.
  int repeat = -1;
  /// Frame count of the world when requested (0 outside a world).
  int frame = 0;

  friend bool operator==(const VibrationRequest&, const VibrationRequest&) = default;
};

/// The device vibrator. Headless, requests are recorded instead of reaching a device.
class Vibration {
 public:
  /// Vibrates for `milliseconds` (non-positive lengths are ignored).
  static void Vibrate(int64_t milliseconds);
  /// Plays a pattern; `repeat` is the index to loop from, -1 to play once. Bad repeat indices are
  /// logged and played once.
  static void Vibrate(const std::vector<int64_t>& pattern, int repeat = -1);
  /// Stops any vibration.
  static void Cancel();
  /// Whether the device has a vibrator (set for tests; true by default).
  static bool HasVibrator();
  static void SetHasVibrator(bool value);

  /// Requests made since the last Reset, in order.
  static const std::vector<VibrationRequest>& requests();
  /// Forgets requests and restores the default vibrator.
  static void Reset();
};

}  // namespace engine
