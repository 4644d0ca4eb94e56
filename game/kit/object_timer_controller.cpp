/*
 * Runs a list of timed sections as a coroutine, raising each section's event as its time runs out
 * and `OnReset` at the end. StartTimer launches Countdown, which publishes its progress in `timer`
 * and `currentSection`. ResetTimer stops it and zeroes both. Since events may call back into the
 * timer, `generation_` tells a countdown that it has been replaced, and two flags control restarts
 * from inside events.
 */
#include "game/kit/object_timer_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void SequenceSection::Reflect(TypeBuilder<SequenceSection>& t) {
  t.Field("name", &SequenceSection::name).Field("Time", &SequenceSection::Time).Field("OnTimeElapsed", &SequenceSection::OnTimeElapsed);
}

void ObjectTimerController::Awake() {
  if (PlayOnAwake) StartTimer();
}

float ObjectTimerController::NormalizedTime() const {
  if (currentSection < 0 || static_cast<size_t>(currentSection) >= Sequence.size()) return 0;
  const float t = Sequence[static_cast<size_t>(currentSection)].Time;
  // Runs from 1 down to 0: with a Time of 4 and 1 second left it gives 0.25. The test keeps a
  // section of no time from dividing by zero.
  return t > 0 ? timer / t : 0;
}

void ObjectTimerController::StartTimer() {
  // The running check matters while the first section's event is raised, when time and section are
  // both 0 but the countdown goes on. `ending_` lifts it for OnReset, which is raised while the
  // old routine still counts as running. `starting_` stops a listener from starting again inside
  // the start call, which could recurse endlessly if no section has any time.
  if (timer != 0 || currentSection != 0 || starting_ || (!ending_ && countdown_.IsRunning())) return;
  starting_ = true;  // a section of no time fires inside the start call
  countdown_ = StartCoroutine(Countdown());
  starting_ = false;
}

void ObjectTimerController::ResetTimer() {
  ++generation_;
  if (countdown_.IsRunning()) StopCoroutine(countdown_);
  timer = 0;
  currentSection = 0;
  OnReset.Invoke();
}

Routine ObjectTimerController::Countdown() {
  // Each countdown keeps its own number; any later start or reset makes it differ from
  // `generation_`.
  const int generation = ++generation_;
  currentSection = 0;
  for (size_t i = 0; i < Sequence.size(); ++i) {
    currentSection = static_cast<int>(i);
    const float time = Sequence[i].Time;
    timer = time;
    while (timer > 0) {
      co_await NextFrame{};
      // With a Time of 1 and frames of 0.4 s, the timer reads about 0.6, 0.2 and then 0, so the
      // event runs on the third frame; the excess is not carried into the next section. The upper
      // bound also cuts a larger value given to SetTimer back to the section's time.
      timer = std::clamp(timer - Time::deltaTime(), 0.0f, std::max(time, 0.0f));
    }
    Sequence[i].OnTimeElapsed.Invoke();
    // A section's event may reset or restart the timer, or change the sequence.
    if (generation != generation_) co_return;
  }
  // Ends as a reset does, without stopping this routine from inside itself.
  ++generation_;
  timer = 0;
  currentSection = 0;
  ending_ = true;  // OnReset may start the next round
  OnReset.Invoke();
  ending_ = false;
}

void ObjectTimerController::Reflect(TypeBuilder<ObjectTimerController>& t) {
  t.Field("PlayOnAwake", &ObjectTimerController::PlayOnAwake)
      .Field("OnReset", &ObjectTimerController::OnReset)
      .Field("Timer", &ObjectTimerController::timer)
      .Field("CurrentSection", &ObjectTimerController::currentSection)
      .Field("Sequence", &ObjectTimerController::Sequence)
      .Property("NormalizedTime", &ObjectTimerController::NormalizedTime)
      .Method("StartTimer", &ObjectTimerController::StartTimer)
      .Method("ResetTimer", &ObjectTimerController::ResetTimer);
}

}  // namespace game
