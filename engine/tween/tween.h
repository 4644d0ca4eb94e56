#pragma once

// Tweens: values driven from a start to an end over time, with easing, loops and callbacks.
//
// Timing: every live tween is advanced once a frame at FramePhase::Animation by Time::deltaTime()
// (or the unscaled delta after SetUpdate(true)). A tween is first advanced by the first frame that
// begins after it was made: one made between frames moves in the next frame, one made during frame N
// (say in Update) is left alone in frame N and moves from frame N+1. The start value is read when the
// tween first moves (after its delay), so it starts from wherever the value is at that moment.
//
// A tween with a target (SetTarget, or any Transform shortcut) is killed quietly once the target is
// destroyed: no setter and no callback (OnUpdate, OnComplete, OnKill) runs after that.
//
// Properties of types this library does not know are tweened with the generic form, for example a
// UI panel's anchored position:
//   Tweens::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); },
//              end, 0.2f).SetTarget(rt);
// SetTarget makes the raw pointer in the lambdas safe: they are never called once rt is destroyed.

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"

namespace engine {

/// How a tween with several loops plays each loop after the first.
enum class LoopType {
  Restart,      // from the start again
  Yoyo,         // back and forth
  Incremental,  // each loop continues from where the last ended (sequences restart instead)
};

namespace detail {

class SequenceCore;

/// State shared by every kind of tween; handles point at one of these.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
 public:
  TweenCore();
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // Settings.
  Ease ease;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  float delay = 0.0f;
  bool ignoreTimeScale = false;
  bool relative = false;
  std::function<void()> onComplete, onUpdate, onKill;
  Ref<Object> target;
  bool hasTarget = false;

  // State.
  bool active = true;
  bool playing = true;
  bool started = false;
  bool completeFired = false;
  int createdFrame = 0;
  bool nested = false;  // held by a sequence
  std::weak_ptr<TweenCore> parent;
  float delayElapsed = 0.0f;
  double position = 0.0;  // played time without the delay, all loops together
  int loop = 0;

  /// Length of one loop.
  float duration = 0.0f;

  /// Length of all loops (infinite when endless), without the delay.
  double TotalDuration() const;
  /// Delay plus all loops: the room the tween takes in a sequence.
  double Span() const { return delay + TotalDuration(); }
  /// Whether the target was set and is gone.
  bool TargetLost() const { return hasTarget && !target.Get(); }
  /// Whether this tween and every sequence holding it are still alive.
  bool IsActiveDeep() const;
  bool IsPlayingDeep() const;

  /// Advances a free-standing tween by `dt` seconds.
  void Advance(float dt);
  /// Moves a tween held by a sequence to `local` seconds from its place in the sequence.
  void DriveAsChild(double local);
  /// Moves to `to` seconds of play (all loops), running updates and completion.
  void Goto(double to);
  /// Kills: optionally jumps to the end first; OnKill runs unless the target is gone.
  void Kill(bool complete);
  /// Marks dead without running anything.
  void KillQuietly() { active = false; }

 protected:
  /// Reads start values; runs once, when the tween first moves.
  virtual void Startup() {}
  /// Shows the tween at `time` seconds into one loop (after yoyo mirroring) of loop `loopIndex`.
  virtual void Render(double time, int loopIndex) = 0;
  /// Whether every loop boundary crossed in one step must be rendered (sequences fire callbacks on each).
  virtual bool RendersEveryLoop() const { return false; }

 private:
  void RenderLoop(int loopIndex, double local);
};

/// How values of a type blend, add and step on for incremental loops.
template <class T>
struct TweenMath {
  static T Lerp(const T& a, const T& b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    return a + (b - a) * t;
  }
  static T Add(const T& a, const T& b) { return a + b; }
  /// `v` moved on by `k` times the change from `a` to `b`.
  static T Step(const T& v, const T& a, const T& b, int k) { return v + (b - a) * static_cast<float>(k); }
};

template <>
struct TweenMath<Quaternion> {
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    return Quaternion::SlerpUnclamped(a, b, t);
  }
  /// Relative rotations turn on from the start in its own frame.
  static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
  static Quaternion Step(const Quaternion& v, const Quaternion& a, const Quaternion& b, int k) {
    float angle;
    Vector3 axis;
    (b * Quaternion::Inverse(a)).ToAngleAxis(angle, axis);
    return Quaternion::AngleAxis(angle * static_cast<float>(k), axis) * v;
  }
};

/// A tween of one value read and written through a getter and a setter.
template <class T>
class ValueTweener final : public TweenCore {
 public:
  using Prepare = std::function<void(T& start, T& end, bool relative)>;

  ValueTweener(std::function<T()> getter, std::function<void(T)> setter, T end, float seconds,
               Prepare prepare = {})
      : getter_(std::move(getter)), setter_(std::move(setter)), endSetting_(end), prepare_(std::move(prepare)) {
    duration = seconds;
  }

 protected:
  void Startup() override {
    start_ = getter_();
    end_ = relative ? TweenMath<T>::Add(start_, endSetting_) : endSetting_;
    if (prepare_) prepare_(start_, end_, relative);
  }

  void Render(double time, int loopIndex) override {

    const float t = duration > 0.0f ? static_cast<float>(time / duration) : 1.0f;
    const float e = EaseValue(ease, t);
    if (loopType == LoopType::Incremental && loopIndex > 0) {
      const T a = TweenMath<T>::Step(start_, start_, end_, loopIndex);
      const T b = TweenMath<T>::Step(end_, start_, end_, loopIndex);
      setter_(TweenMath<T>::Lerp(a, b, e));
    } else {
      setter_(TweenMath<T>::Lerp(start_, end_, e));
    }
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T endSetting_;
  T start_{}, end_{};
  Prepare prepare_;
};

/// Puts a newly made tween under the current world's tween driver.
void Register(const std::shared_ptr<TweenCore>& core);

}  // namespace detail

/// Handle to a tween; copies share the tween. Calls on an empty or dead handle do nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  /// Easing curve (the default is Tweens::defaultEase()).
  Tween& SetEase(Ease ease);
  /// Number of loops (-1 endless) and how each loop after the first plays.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Seconds to wait before moving.
  Tween& SetDelay(float seconds);
  /// With true the tween runs on unscaled time and ignores Time::timeScale().
  Tween& SetUpdate(bool ignoreTimeScale);
  /// With true the end value is added to the start value when the tween starts.
  Tween& SetRelative(bool relative = true);
  /// Object the tween works on: Tweens::Kill(obj) finds it, and its destruction kills the tween.
  Tween& SetTarget(Object* target);
  /// Runs once when the last loop ends.
  Tween& OnComplete(std::function<void()> fn);
  /// Runs after every step that moved the tween.
  Tween& OnUpdate(std::function<void()> fn);
  /// Runs once when the tween is killed, by Kill or on completion.
  Tween& OnKill(std::function<void()> fn);

  /// Stops the tween for good; with `complete` it first jumps to the end and runs OnComplete.
  void Kill(bool complete = false);
  /// Jumps to the end (for endless loops, the end of the current loop), runs OnComplete and kills.
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  /// Whether the tween is alive (not completed, killed, or lost with its target).
  bool IsActive() const;
  /// Whether it is alive and not paused.
  bool IsPlaying() const;
  /// Seconds played, without the delay; with `includeLoops` false, within the current loop.
  float Elapsed(bool includeLoops = true) const;
  /// Length of one loop, or of all loops with `includeLoops` (infinite when endless).
  float Duration(bool includeLoops = true) const;
  /// The target, or null when none was set or it was destroyed.
  Object* target() const;

  /// Whether the handle refers to a tween at all (it may be dead).
  bool IsValid() const { return core_ != nullptr; }
  /// The shared tween state.
  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

 protected:
  // Loops and delay of a tween held by a sequence are fixed; warns and returns false then.
  bool CanChangeTiming(const char* what) const;
  std::shared_ptr<detail::TweenCore> core_;
};

/// Handle to a sequence: tweens, pauses and callbacks on one timeline, played as one tween.
/// A tween added to a sequence is driven by it alone; add tweens before the sequence first moves.
/// The sequence's own ease is not used: its timeline runs at an even pace.
class Sequence : public Tween {
 public:
  Sequence() = default;

  /// Adds `tween` after everything so far.
  Sequence& Append(const Tween& tween);
  /// Adds a pause after everything so far.
  Sequence& AppendInterval(float seconds);
  /// Adds `tween` starting with the item added last.
  Sequence& Join(const Tween& tween);
  /// Adds `tween` starting `atTime` seconds into the sequence.
  Sequence& Insert(float atTime, const Tween& tween);
  /// Adds `tween` at the beginning, pushing everything else back by its length.
  Sequence& Prepend(const Tween& tween);
  /// Pushes everything back by `seconds`.
  Sequence& PrependInterval(float seconds);
  /// Adds a callback after everything so far; callbacks run when the playhead passes them going forward.
  Sequence& AppendCallback(std::function<void()> fn);
  /// Adds a callback at `atTime` seconds.
  Sequence& InsertCallback(float atTime, std::function<void()> fn);

 private:
  friend class Tweens;
  explicit Sequence(std::shared_ptr<detail::SequenceCore> core);
  detail::SequenceCore* seq() const;
};

/// Making and managing tweens in the current world.
class Tweens {
 public:
  /// Tweens a value from what `getter` returns when the tween starts to `end` over `duration` seconds.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                  float duration);
  static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                  float duration);
  /// Rotations blend by spherical interpolation.
  static Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end,
                  float duration);
  static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);

  /// An empty sequence, driven like any tween.
  static Sequence NewSequence();

  /// Kills every tween; returns how many.
  static int KillAll(bool complete = false);
  /// Kills the free-standing tweens whose target is `target` (or, for a game object, one of its
  /// components); returns how many.
  static int Kill(const Object* target, bool complete = false);
  /// Free-standing tweens alive and not paused (tweens inside sequences are not counted).
  static int PlayingCount();
  /// Free-standing tweens alive, paused or not.
  static int ActiveCount();

  /// Ease given to new tweens (OutQuad unless changed); kept per world.
  static Ease defaultEase();
  static void SetDefaultEase(Ease ease);
};

}  // namespace engine
