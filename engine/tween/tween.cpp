/*
 * Moves tweens through time and offers the handles game code uses to control them. Each world has
 * a TweenDriver that advances its free-standing tweens once a frame, while tweens inside a
 * sequence are driven by that sequence through DriveAsChild. Both paths meet in Goto, which starts
 * the tween on first use, works out the loop, renders and then runs the callbacks. Callbacks may
 * kill tweens at almost any point, so the active state is checked again after each step that can
 * run them. Dead tweens are only marked, and the driver drops them at the end of its tick.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace detail {
namespace {

// Steps that land this close to the end count as the end, so sums of frame times finish on time.
constexpr double kEndSnap = 1e-5;

/// Drives the current world's free-standing tweens once a frame.
class TweenDriver final : public WorldModule {
 public:
  explicit TweenDriver(World& world) : world_(world) {
    hook_ = world.AddHook(FramePhase::Animation, [this] { Tick(); });
  }
  ~TweenDriver() override {
    // Removed first, because the hook holds a pointer to this driver.
    world_.RemoveHook(hook_);
    // The world is going away: its tweens die without running anything.
    for (auto& t : tweens_) t->KillQuietly();
  }

  static TweenDriver& Of(World& world) { return world.Module<TweenDriver>(); }

  void Add(std::shared_ptr<TweenCore> core) { tweens_.push_back(std::move(core)); }

  /// The free-standing tweens alive now (a copy, so callbacks may add or kill freely).
  std::vector<std::shared_ptr<TweenCore>> Live() const {
    std::vector<std::shared_ptr<TweenCore>> out;
    for (const auto& t : tweens_)
      if (t->active && !t->nested) out.push_back(t);
    return out;
  }

  Ease defaultEase = Ease::OutQuad;

 private:
  void Tick() {
    const TimeState& time = world_.time();
    const int frame = time.frameCount;
    // Tweens made during this tick (in callbacks) are left for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
      // Held by index and by a copied pointer: a callback may add tweens and so reallocate the
      // vector.
      std::shared_ptr<TweenCore> t = tweens_[i];
      // createdFrame also holds back tweens made earlier in this same frame, so each one first
      // moves on the frame after its creation.
      if (!t->active || t->nested || !t->playing || t->createdFrame >= frame) continue;
      t->Advance(t->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
    }
    // Nested tweens leave the list too, since their sequence holds them now.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) { return !t->active || t->nested; });
  }

  World& world_;
  int hook_ = 0;
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

bool BelongsTo(const Object* tweenTarget, const Object* obj) {
  if (!tweenTarget || !obj) return false;
  if (tweenTarget == obj) return true;
  const auto* go = dynamic_cast<const GameObject*>(obj);
  const auto* c = dynamic_cast<const Component*>(tweenTarget);
  // Passing a game object matches tweens on its components as well, while passing a component
  // matches only that component.
  return go && c && c->gameObject() == go;
}

}  // namespace

TweenCore::TweenCore() {
  World& world = World::Current();
  // The default is copied at creation, so changing it later leaves existing tweens alone. A
  // current world is needed to create any tween.
  ease = TweenDriver::Of(world).defaultEase;
  createdFrame = world.time().frameCount;
}

double TweenCore::TotalDuration() const {
  // Tested before the loop count, so a zero-length tween is finite even when set to loop
  // endlessly. The delay is not part of the total.
  if (duration <= 0.0f) return 0.0;
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(duration) * loops;
}

bool TweenCore::IsActiveDeep() const {
  if (!active) return false;
  if (!nested) return true;
  // A nested tween is alive only while every sequence around it is, and a parent that no longer
  // exists counts as dead.
  auto p = parent.lock();
  return p && p->IsActiveDeep();
}

bool TweenCore::IsPlayingDeep() const {
  if (!active || !playing) return false;
  if (!nested) return true;
  auto p = parent.lock();
  return p && p->IsPlayingDeep();
}

void TweenCore::Advance(float dt) {
  if (!active) return;
  if (TargetLost()) {
    KillQuietly();
    return;
  }
  double step = dt;
  if (!started && delay > 0.0f) {
    delayElapsed += dt;
    if (delayElapsed < delay - static_cast<float>(kEndSnap)) return;
    // Time beyond the delay is carried into the tween: with a delay of 0.5 and steps of 0.2, the
    // third step reaches 0.6 and starts the tween at 0.1.
    step = std::max(0.0f, delayElapsed - delay);
  }
  Goto(position + step);
}

void TweenCore::DriveAsChild(double local) {
  if (!active) return;
  if (TargetLost()) {
    KillQuietly();
    return;
  }
  // Local time past the end is held at the end, so a big step still finishes the child. The delay
  // is taken off here because position does not include it.
  double inner = std::min(local, Span()) - delay;
  if (inner < 0.0) {
    if (!started) return;  // not reached yet
    // Already started means the sequence is going back before this child, so it has to show its
    // starting value.
    inner = 0.0;
  }
  // Without this, a finished tween would rewrite its end value every frame and compete with a
  // later tween on the same property.
  if (started && std::abs(inner - position) < 1e-9) return;  // unchanged: leave the value to later items
  Goto(inner);
}

void TweenCore::RenderLoop(int loopIndex, double local) {
  local = std::clamp(local, 0.0, static_cast<double>(duration));
  const bool backward = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
  // Odd yoyo loops are mirrored: for a 2 s tween, 0.5 s into loop 1 renders time 1.5.
  Render(backward ? duration - local : local, loopIndex);
}

void TweenCore::Goto(double to) {
  if (!active) return;
  const double total = TotalDuration();
  to = std::max(to, 0.0);
  // An endless tween has an infinite total, so it is never snapped and never reaches the
  // completion code below.
  if (to > total - kEndSnap) to = total;
  if (!started) {
    // Set before Startup runs, so a sequence already refuses edits by then.
    started = true;
    Startup();
    if (!IsActiveDeep()) return;
  }
  // Handled apart because the loop arithmetic below divides by the duration.
  if (duration <= 0.0f) {
    loop = 0;
    Render(0.0, 0);
  } else {
    int newLoop;
    double local;
    if (to < total) {
      // With a duration of 2 and 3 loops, position 5 is loop 2 at local time 1.
      newLoop = static_cast<int>(std::floor(to / duration));
      local = to - static_cast<double>(newLoop) * duration;
    } else {
      // At the exact end the division would name a loop that does not exist (6 / 2 = 3), so the
      // last loop is shown at its full length.
      newLoop = loops - 1;
      local = duration;
    }
    if (RendersEveryLoop()) {
      // Finishes each loop that the step jumped over, so a sequence misses no callbacks: a 1 s
      // sequence going from 0.9 to 2.1 completes loops 0 and 1, then shows 0.1 of loop 2.
      while (loop < newLoop) {
        RenderLoop(loop, duration);
        if (!IsActiveDeep()) return;
        ++loop;
      }
    }
    loop = newLoop;
    RenderLoop(loop, local);
  }
  position = to;
  if (!IsActiveDeep()) return;
  if (TargetLost()) {
    KillQuietly();
    return;
  }
  if (onUpdate) {
    onUpdate();
    if (!IsActiveDeep()) return;
  }
  if (to < total) {
    // Moving back before the end rearms OnComplete, so a child completes again on each pass of a
    // looping sequence.
    completeFired = false;
    return;
  }
  if (!completeFired) {
    // Set before the call, so a Kill(true) made inside OnComplete does not run it a second time.
    completeFired = true;
    if (onComplete) {
      onComplete();
      if (!active) return;
    }
  }
  // A nested tween stays active after completing, because its sequence may rewind and replay it.
  if (!nested) {
    // Cleared before OnKill, so a kill from inside that callback does nothing.
    active = false;
    if (onKill) onKill();
  }
}

void TweenCore::Kill(bool complete) {
  if (!active) return;
  if (TargetLost()) {
    KillQuietly();
    return;
  }
  if (complete && !completeFired) {
    const double total = TotalDuration();
    // An endless tween has no end to go to, so completing it finishes the loop it is in. On an odd
    // yoyo loop that is the starting value.
    if (std::isinf(total)) {
      if (!started) {
        started = true;
        Startup();
      }
      RenderLoop(loop, duration);
      if (!active) return;
      completeFired = true;
      if (onComplete) onComplete();
    } else {
      Goto(total);  // runs OnComplete, and OnKill for a free-standing tween
    }
  }
  // Goto already ends a free-standing tween and runs OnKill, and this check keeps that from
  // happening twice.
  if (!active) return;
  active = false;
  if (onKill) onKill();
}

// The driver shares ownership, so a tween keeps playing even if game code discards its handle.
void Register(const std::shared_ptr<TweenCore>& core) { TweenDriver::Of(World::Current()).Add(core); }

}  // namespace detail

// Tween handle --------------------------------------------------------------------

bool Tween::CanChangeTiming(const char* what) const {
  if (!core_) return false;
  // A sequence reads the tween's length once, when it is added, so a later change would not match
  // the timeline.
  if (core_->nested) {
    Log::Warning("{} of a tween inside a sequence cannot change", what);
    return false;
  }
  return true;
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!CanChangeTiming("loops")) return *this;
  // Any negative count means endless and is stored as -1; 0 becomes 1.
  core_->loops = loops < 0 ? -1 : std::max(loops, 1);
  core_->loopType = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (CanChangeTiming("delay")) core_->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  if (core_) core_->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (core_) core_->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (core_) {
    core_->target = Ref<Object>(target);
    // Kept as a separate flag because a null target alone cannot tell "never set" from "destroyed
    // since".
    core_->hasTarget = target != nullptr;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
  if (core_) core_->onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!core_) return;
  if (core_->nested) {
    Log::Warning("a tween inside a sequence is killed with its sequence");
    return;
  }
  auto keep = core_;  // callbacks may drop the last other owner
  keep->Kill(complete);
}

void Tween::Pause() {
  if (!core_) return;
  if (core_->nested) {
    Log::Warning("a tween inside a sequence pauses with its sequence");
    return;
  }
  core_->playing = false;
}

void Tween::Play() {
  if (!core_) return;
  if (core_->nested) {
    Log::Warning("a tween inside a sequence plays with its sequence");
    return;
  }
  core_->playing = true;
}

bool Tween::IsActive() const { return core_ && core_->IsActiveDeep() && !core_->TargetLost(); }

bool Tween::IsPlaying() const { return IsActive() && core_->IsPlayingDeep(); }

float Tween::Elapsed(bool includeLoops) const {
  if (!core_) return 0.0f;
  if (includeLoops) return static_cast<float>(core_->position);
  // Uses the stored loop rather than a remainder, so a finished tween reports its full duration
  // and not 0. With a duration of 2, position 5 in loop 2 gives 1.
  return static_cast<float>(core_->position - static_cast<double>(core_->loop) * core_->duration);
}

float Tween::Duration(bool includeLoops) const {
  if (!core_) return 0.0f;
  // Infinite for an endless tween when loops are included.
  return includeLoops ? static_cast<float>(core_->TotalDuration()) : core_->duration;
}

Object* Tween::target() const { return core_ ? core_->target.Get() : nullptr; }

// Tweens ---------------------------------------------------------------------------

namespace {
template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  auto core = std::make_shared<detail::ValueTweener<T>>(std::move(getter), std::move(setter), end, duration);
  detail::Register(core);
  return Tween(core);
}
}  // namespace

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return MakeTo<float>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                 float duration) {
  return MakeTo<Vector2>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                 float duration) {
  return MakeTo<Vector3>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end,
                 float duration) {
  return MakeTo<Quaternion>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
  return MakeTo<Color>(std::move(getter), std::move(setter), end, duration);
}

int Tweens::KillAll(bool complete) {
  int n = 0;
  for (auto& t : detail::TweenDriver::Of(World::Current()).Live()) {
    // The list is a snapshot, so a callback from an earlier kill may already have ended this one;
    // it is then not counted.
    if (!t->active) continue;
    t->Kill(complete);
    ++n;
  }
  return n;
}

int Tweens::Kill(const Object* target, bool complete) {
  // Null does not stand for tweens without a target; it matches nothing.
  if (!target) return 0;
  int n = 0;
  for (auto& t : detail::TweenDriver::Of(World::Current()).Live()) {
    // Only free-standing tweens are searched, so a sequence is found by its own target and not by
    // those of its children.
    if (!t->active || !detail::BelongsTo(t->target.Get(), target)) continue;
    t->Kill(complete);
    ++n;
  }
  return n;
}

// A sequence counts as one tween, and a tween still waiting out its delay counts as playing.
int Tweens::PlayingCount() {
  int n = 0;
  for (auto& t : detail::TweenDriver::Of(World::Current()).Live())
    if (t->playing && !t->TargetLost()) ++n;
  return n;
}

int Tweens::ActiveCount() {
  int n = 0;
  for (auto& t : detail::TweenDriver::Of(World::Current()).Live())
    if (!t->TargetLost()) ++n;
  return n;
}

Ease Tweens::defaultEase() { return detail::TweenDriver::Of(World::Current()).defaultEase; }

void Tweens::SetDefaultEase(Ease ease) { detail::TweenDriver::Of(World::Current()).defaultEase = ease; }

}  // namespace engine
