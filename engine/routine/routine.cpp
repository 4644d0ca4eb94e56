/*
 * Runs coroutines in step with the frame. Starting a routine moves its frame into a shared state,
 * lists it with the world's scheduler and runs it at once to its first wait. Each co_await that
 * suspends records a wait in that state through SetWait, and the scheduler's hooks resume the
 * routine in the matching phase once the wait is met. Whether it ends, fails or is stopped, a
 * routine passes through Finish, which destroys the frame; its list entry is removed later.
 */
#include "engine/routine/routine.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace detail {
namespace {

// Resumes waiting routines at their phases of the frame; one per world.
class RoutineScheduler final : public WorldModule, public RoutineRunner {
 public:
  explicit RoutineScheduler(World& world) : world_(world) {
    world.SetRoutineRunner(this);
    hooks_[0] = world.AddHook(FramePhase::FixedRoutines, [this] {
      // The tick advances before the pump, so a wait recorded at tick 5 is met at tick 6.
      ++fixedTick_;
      Pump(WaitKind::FixedStep);
    });
    hooks_[1] = world.AddHook(FramePhase::Routines, [this] { Pump(WaitKind::NextFrame); });
    hooks_[2] = world.AddHook(FramePhase::EndOfFrame, [this] { Pump(WaitKind::EndOfFrame); });
  }

  ~RoutineScheduler() override {
    for (auto& s : waiting_)
      if (!s->finished) {
        s->stopped = true;
        Finish(*s);
      }
    world_.SetRoutineRunner(nullptr);
    for (int id : hooks_) world_.RemoveHook(id);
  }

  static RoutineScheduler& Of(World& w) { return w.Module<RoutineScheduler>(); }

  void Add(const std::shared_ptr<RoutineState>& s) { waiting_.push_back(s); }

  int fixedTick() const { return fixedTick_; }

  void Resume(RoutineState& s) {
    s.running = true;
    // The old wait is cleared before resuming, because the routine records its next one while it
    // runs.
    s.wait = WaitKind::None;
    s.ready = nullptr;
    s.handle.resume();
    s.running = false;
    // A routine stopped during its own step is finished here, as a coroutine frame may be
    // destroyed only while suspended.
    if (s.handle.done() || s.stopped) Finish(s);
  }

  void Finish(RoutineState& s) {
    if (s.finished) return;
    // Set before the frame is destroyed, so that destructors of its locals that stop this routine
    // again find nothing to do.
    s.finished = true;
    if (s.child) StopRoutine(s.child);
    if (s.handle) {
      s.handle.destroy();
      s.handle = nullptr;
    }
    if (Behaviour* host = s.host.Get()) host->hostedRoutines = std::max(0, host->hostedRoutines - 1);
    ++finishedSincePump_;
  }

  void StopAllOn(Behaviour* host) override {
    // Goes by index because finishing a routine marks its entry without erasing it, and an entry
    // added meanwhile does not upset the loop.
    for (size_t i = 0; i < waiting_.size(); ++i) {
      RoutineState* s = waiting_[i].get();
      if (!s->finished && s->host.Get() == host) {
        s->stopped = true;
        if (!s->running) Finish(*s);
      }
    }
  }

 private:
  void Pump(WaitKind phase) {
    const TimeState& t = world_.time();
    const int frame = t.frameCount;
    // Routines started during this pass lie beyond n and wait for a later one. They may also make
    // the vector reallocate, which indexing survives.
    const size_t n = waiting_.size();
    for (size_t i = 0; i < n; ++i) {
      RoutineState* s = waiting_[i].get();  // stays alive: the list only shrinks below
      if (s->finished || s->running) continue;
      bool go = false;
      switch (s->wait) {
        case WaitKind::NextFrame: go = phase == WaitKind::NextFrame && frame > s->requestedFrame; break;
        case WaitKind::ScaledTime:
          go = phase == WaitKind::NextFrame && frame > s->requestedFrame && t.time >= s->until;
          break;
        case WaitKind::RealTime:
          go = phase == WaitKind::NextFrame && frame > s->requestedFrame && t.realtimeSinceStartup >= s->until;
          break;
        case WaitKind::EndOfFrame: go = phase == WaitKind::EndOfFrame; break;
        case WaitKind::FixedStep: go = phase == WaitKind::FixedStep && s->requestedFrame < fixedTick_; break;
        // A nested routine is listed after its parent, so if it ends in this pass, the parent
        // notices in the next frame.
        case WaitKind::Until: go = phase == WaitKind::NextFrame && s->ready && s->ready(); break;
        case WaitKind::None: break;
      }
      if (go) Resume(*s);
    }
    // Compacts once a quarter of the list has finished: 2 of 8 is enough, 2 of 9 is not. Until
    // then the count carries over to later passes.
    if (finishedSincePump_ > 0 && finishedSincePump_ * 4 >= static_cast<int>(waiting_.size())) {
      waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const auto& s) { return s->finished; }),
                     waiting_.end());
      finishedSincePump_ = 0;
    }
  }

  World& world_;
  std::vector<std::shared_ptr<RoutineState>> waiting_;
  int hooks_[3] = {0, 0, 0};
  int fixedTick_ = 0;
  int finishedSincePump_ = 0;
};

}  // namespace

double NowScaled() { return World::Current().time().time; }
double NowReal() { return World::Current().time().realtimeSinceStartup; }

void SetWait(RoutineState& s, WaitKind kind, double until, std::function<bool()> ready) {
  s.wait = kind;
  s.until = until;
  s.ready = std::move(ready);
  // Holds a fixed tick for fixed-step waits and a frame number for the others; Pump compares each
  // with its own counter.
  s.requestedFrame = kind == WaitKind::FixedStep ? RoutineScheduler::Of(World::Current()).fixedTick()
                                                 : World::Current().time().frameCount;
}

std::shared_ptr<RoutineState> StartRoutine(Behaviour* host, Routine routine) {
  if (!routine.valid()) return nullptr;
  if (!host) {
    Log::Error("a routine needs a live host component");
    return nullptr;
  }
  if (!host->gameObject()->activeInHierarchy()) {
    Log::Error("routine not started: game object \"{}\" is inactive", host->name());
    return nullptr;
  }
  // From here the state owns the frame; on the refusals above, the Routine object still destroys
  // it.
  auto h = routine.Release();
  auto s = std::make_shared<RoutineState>();
  s->handle = h;
  s->host = Ref<Behaviour>(host);
  s->hostName = host->name();
  // Must be set before the first resume, since the awaiters reach the state through the promise.
  h.promise().state = s.get();
  host->hostedRoutines++;
  auto& scheduler = RoutineScheduler::Of(World::Current());
  scheduler.Add(s);
  scheduler.Resume(*s);
  return s;
}

void StopRoutine(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->finished) return;
  s->stopped = true;
  if (s->child) StopRoutine(s->child);
  // A running routine is just marked; Resume finishes it when its step returns.
  if (!s->running) RoutineScheduler::Of(World::Current()).Finish(*s);
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown error";
  try {
    // Rethrowing gives access to the exception's type. After the log line the coroutine reaches
    // its final suspend, so Resume finishes it like one that ended normally.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("routine on \"{}\" failed: {}", state ? state->hostName : std::string("?"), what);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
  return Coroutine(detail::StartRoutine(this, std::move(routine)));
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
  if (routine.state() && routine.state()->host.Get() == this) detail::StopRoutine(routine.state());
}

void Behaviour::StopAllCoroutines() {
  if (hostedRoutines > 0)
    if (auto* r = World::Current().FindModule<detail::RoutineScheduler>()) r->StopAllOn(this);
}

}  // namespace engine
