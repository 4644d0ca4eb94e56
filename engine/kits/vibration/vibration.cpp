/*
 * Keeps a process-wide list of vibration requests: each accepted call is stamped with the current
 * frame and appended for others to read. While the vibrator flag is off, calls leave no trace.
 * Reset empties the list and turns the flag back on.
 */
#include "engine/kits/vibration/vibration.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {

struct State {
  std::vector<VibrationRequest> requests;
  bool hasVibrator = true;
};

State& Shared() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static State state;
  return state;
}

int FrameNow() {
  World* w = World::CurrentOrNull();
  // Requests made without a world get frame 0.
  return w ? w->time().frameCount : 0;
}

void Record(VibrationRequest r) {
  r.frame = FrameNow();
  Shared().requests.push_back(std::move(r));
}

}  // namespace

void Vibration::Vibrate(int64_t milliseconds) {
  if (!Shared().hasVibrator) return;
  if (milliseconds <= 0) {
    Log::Warning("vibration: ignored a length of {} ms", milliseconds);
    return;
  }
  VibrationRequest r;
  r.kind = VibrationKind::OneShot;
  r.milliseconds = milliseconds;
  Record(std::move(r));
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (!Shared().hasVibrator) return;
  if (pattern.empty()) {
    Log::Warning("vibration: ignored an empty pattern");
    return;
  }
  // A pattern of 4 entries accepts -1 to 3; 4 is warned about and stored as -1. The cast keeps the
  // comparison signed.
  if (repeat < -1 || repeat >= static_cast<int>(pattern.size())) {
    Log::Warning("vibration: repeat index {} outside a pattern of {}; played once", repeat, pattern.size());
    repeat = -1;
  }
  VibrationRequest r;
  r.kind = VibrationKind::Pattern;
  r.pattern = pattern;
  r.repeat = repeat;
  // For {100, 50, 200} this adds 350.
  for (int64_t ms : pattern) r.milliseconds += ms;
  Record(std::move(r));
}

void Vibration::Cancel() {
  if (!Shared().hasVibrator) return;
  VibrationRequest r;
  r.kind = VibrationKind::Cancel;
  Record(std::move(r));
}

bool Vibration::HasVibrator() { return Shared().hasVibrator; }
void Vibration::SetHasVibrator(bool value) { Shared().hasVibrator = value; }

const std::vector<VibrationRequest>& Vibration::requests() { return Shared().requests; }

void Vibration::Reset() {
  Shared().requests.clear();
  Shared().hasVibrator = true;
}

}  // namespace engine
