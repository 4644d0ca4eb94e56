#pragma once

#include <string>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// One timed step of a sequence; its event runs when its time has run out.
struct SequenceSection {
  std::string name;
  float Time = 1;
  engine::ContentEvent OnTimeElapsed;
  static void Reflect(engine::TypeBuilder<SequenceSection>& t);
};

/// Counts down a sequence of sections one after another (scaled time), then resets.
class ObjectTimerController : public engine::Behaviour {
 public:
  bool PlayOnAwake = false;
  engine::ContentEvent OnReset;
  float timer = 0;
  int currentSection = 0;
  std::vector<SequenceSection> Sequence;

  void Awake() override;

  /// Share of the current section's time left; 0 without a valid section of positive time.
  float NormalizedTime() const;
  float Timer() const { return timer; }
  void SetTimer(float value) { timer = value; }
  int CurrentSection() const { return currentSection; }
  void SetCurrentSection(int value) { currentSection = value; }
  /// Starts the countdown only from a reset timer (time 0 in section 0).
  void StartTimer();
  /// Stops the countdown, clears it and raises OnReset.
  void ResetTimer();
  bool isRunning() const { return countdown_.IsRunning(); }

  static void Reflect(engine::TypeBuilder<ObjectTimerController>& t);

 private:
  engine::Routine Countdown();
  engine::Coroutine countdown_;
  bool starting_ = false;
  bool ending_ = false;
  /// Bumped by every start and reset, so a stopped countdown never acts again.
  int generation_ = 0;
};

}  // namespace game
