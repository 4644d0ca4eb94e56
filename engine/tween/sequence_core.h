#pragma once

// Inside of a sequence; game code uses the Sequence handle in tween.h.

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"

namespace engine::detail {

/// A timeline of tweens and callbacks played as one tween.
class SequenceCore final : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }

  /// One thing on the timeline: a tween or a callback.
  struct Item {
    double start = 0.0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
  };

  /// Adds a tween at `start`; false (and an error logged) when it cannot be added.
  bool AddTween(double start, const std::shared_ptr<TweenCore>& tween);
  void AddCallback(double start, std::function<void()> fn);
  /// Moves every item `seconds` later.
  void Shift(double seconds);
  /// Grows the timeline to at least `length` seconds.
  void Extend(double length);
  /// False (and an error logged) once the sequence has started.
  bool CanEdit() const;

  /// End of everything added so far.
  double end = 0.0;
  /// Start of the item added last, where Join puts the next one.
  double lastStart = 0.0;

 protected:
  void Render(double time, int loopIndex) override;
  bool RendersEveryLoop() const override { return true; }

 private:
  void RenderRange(double from, double to);
  void Place(Item item);

  std::vector<Item> items_;  // by start time, ties in the order added
  double rendered_ = -1.0;   // time last shown; -1 before the loop starts
  int renderedLoop_ = 0;
};

}  // namespace engine::detail
