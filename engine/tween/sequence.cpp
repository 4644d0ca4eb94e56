/*
 * Builds and plays a timeline of tweens and callbacks that itself behaves as a tween. The Sequence
 * handle turns calls such as Append and Join into start times, and SequenceCore keeps the items
 * sorted by them. Building has to end before playback starts, since CanEdit refuses changes from
 * then on. During playback Render compares the new time with the one last shown, and RenderRange
 * passes each tween its local time and runs the callbacks crossed.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/sequence_core.h"
#include "engine/tween/tween.h"

namespace engine {
namespace detail {

bool SequenceCore::CanEdit() const {
  if (!active) {
    Log::Error("cannot add to a dead sequence");
    return false;
  }
  // Playback loops over items_ by reference, so the list must not change once it has begun.
  if (started) {
    Log::Error("cannot add to a sequence that has started");
    return false;
  }
  if (nested) {
    Log::Error("cannot add to a sequence inside another sequence");
    return false;
  }
  return true;
}

bool SequenceCore::AddTween(double start, const std::shared_ptr<TweenCore>& tween) {
  if (!CanEdit()) return false;
  const char* why = nullptr;
  if (!tween) {
    why = "it is empty";
  } else if (tween.get() == this) {
    why = "it is the sequence itself";
  } else if (!tween->active) {
    why = "it is dead";
  } else if (tween->nested) {
    why = "it is already in a sequence";
  } else if (tween->started) {
    why = "it has already started";
  } else if (tween->loops < 0) {
    why = "it loops endlessly";
  }
  if (why) {
    Log::Error("cannot add a tween to a sequence: {}", why);
    return false;
  }
  // From here the sequence owns the timing: the driver skips nested tweens and drops them from its
  // list, while the item's shared pointer keeps this one alive. The parent link is weak, so the
  // two do not keep each other alive.
  tween->nested = true;
  tween->parent = weak_from_this();
  start = std::max(start, 0.0);
  Place({start, tween, {}});
  // A joined tween may be shorter than what is already there, so the end only ever grows. After a
  // 2 s tween at 0, joining a 1 s tween leaves it at 2.
  end = std::max(end, start + tween->Span());
  lastStart = start;
  duration = static_cast<float>(end);
  return true;
}

void SequenceCore::AddCallback(double start, std::function<void()> fn) {
  if (!CanEdit()) return;
  start = std::max(start, 0.0);
  Place({start, nullptr, std::move(fn)});
  end = std::max(end, start);
  lastStart = start;
  duration = static_cast<float>(end);
}

void SequenceCore::Shift(double seconds) {
  if (!CanEdit() || seconds <= 0.0) return;
  for (auto& item : items_) item.start += seconds;
  end += seconds;
  lastStart += seconds;
  duration = static_cast<float>(end);
}

void SequenceCore::Extend(double length) {
  if (!CanEdit()) return;
  // lastStart stays put, so a Join after an interval still lines up with the item added before
  // that interval.
  end = std::max(end, length);
  duration = static_cast<float>(end);
}

void SequenceCore::Place(Item item) {
  // upper_bound puts equal start times after the existing ones, so items added later also render
  // later and win when both write the same property.
  auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                             [](double s, const Item& other) { return s < other.start; });
  items_.insert(at, std::move(item));
}

void SequenceCore::Render(double time, int loopIndex) {
  if (loopIndex != renderedLoop_) {
    // A new forward loop that restarts: rewind everything first (no callbacks going back).
    if (loopIndex > renderedLoop_ && loopType != LoopType::Yoyo) {
      // Going back runs from the last item to the first, so where several tweens write one
      // property the earliest has the final say and its starting value is restored.
      if (rendered_ > 0.0) RenderRange(rendered_, 0.0);
      if (!IsActiveDeep()) return;
      rendered_ = -1.0;
    }
    renderedLoop_ = loopIndex;
  }
  // With -1 as the time last shown, a callback at 0 lies inside the range (-1, 0] and fires on the
  // first render.
  const double from = rendered_;
  RenderRange(from, time);
  // Back at the very start: callbacks at time 0 run again when play next moves forward.
  rendered_ = (time <= 0.0 && time < from) ? -1.0 : time;
}

void SequenceCore::RenderRange(double from, double to) {
  if (to >= from) {
    for (size_t i = 0; i < items_.size(); ++i) {
      Item& item = items_[i];
      if (item.callback) {
        // The range excludes `from` and includes `to`, so a callback at 1.0 runs once when steps
        // go 0.9, 1.0, 1.1.
        if (item.start > from && item.start <= to) item.callback();
      } else {
        item.tween->DriveAsChild(to - item.start);
      }
      // An item may have killed this sequence or one that contains it, and nothing further may run
      // then.
      if (!IsActiveDeep()) return;
    }
  } else {
    for (size_t i = items_.size(); i-- > 0;) {
      Item& item = items_[i];
      if (item.tween) item.tween->DriveAsChild(to - item.start);
      if (!IsActiveDeep()) return;
    }
  }
}

}  // namespace detail

// Sequence handle --------------------------------------------------------------------

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(std::move(core)) {}

// The constructor takes a SequenceCore, so the downcast needs no check. An empty handle gives
// null, which the callers test for.
detail::SequenceCore* Sequence::seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }

Sequence& Sequence::Append(const Tween& tween) {
  if (auto* s = seq()) s->AddTween(s->end, tween.core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq()) s->Extend(s->end + std::max(seconds, 0.0f));
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (auto* s = seq()) s->AddTween(s->lastStart, tween.core());
  return *this;
}

Sequence& Sequence::Insert(float atTime, const Tween& tween) {
  if (auto* s = seq()) s->AddTween(atTime, tween.core());
  return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
  auto* s = seq();
  if (!s) return *this;
  const auto& t = tween.core();
  // Checked before shifting so a refused tween leaves the timeline as it was.
  if (t && t->active && !t->nested && !t->started && t->loops >= 0 && t.get() != s && s->CanEdit())
    s->Shift(t->Span());
  // Called even when the check above failed, because AddTween is what logs the reason for the
  // refusal.
  s->AddTween(0.0, t);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq()) s->Shift(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = seq()) s->AddCallback(s->end, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
  if (auto* s = seq()) s->AddCallback(atTime, std::move(fn));
  return *this;
}

Sequence Tweens::NewSequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  // The driver skips tweens created in the current frame, so a chain of Append calls made right
  // away is complete before playback starts.
  detail::Register(core);
  return Sequence(core);
}

}  // namespace engine
