#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/routine/async_operation.h"
#include "engine/routine/worker_pool.h"

namespace engine {

class Routine;

namespace detail {

/// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, ScaledTime, RealTime, EndOfFrame, FixedStep, Until };

/// Book-keeping of one running routine, shared by the scheduler and Coroutine handles.
struct RoutineState {
  std::coroutine_handle<> handle;
  Ref<Behaviour> host;
  std::string hostName;
  WaitKind wait = WaitKind::None;
  int requestedFrame = 0;
  double until = 0;
  std::function<bool()> ready;
  std::shared_ptr<RoutineState> child;  // a nested routine this one waits for
  bool running = false;  // inside resume()
  bool finished = false;
  bool stopped = false;
};

/// Starts a routine frame on a host: runs its first step now. Null state when refused.
std::shared_ptr<RoutineState> StartRoutine(Behaviour* host, Routine routine);
void StopRoutine(const std::shared_ptr<RoutineState>& state);
void SetWait(RoutineState& s, WaitKind kind, double until = 0, std::function<bool()> ready = {});

}  // namespace detail

/// A suspendable routine: write a function returning Routine and use co_await on the waits below.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    /// `co_await OtherRoutine()` runs the nested routine on the same host and waits for it.
    auto await_transform(Routine nested);
    template <class A>
    A&& await_transform(A&& awaitable) {
      return std::forward<A>(awaitable);
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine frame over (to the scheduler).
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

/// A handle to a started routine: stop it or wait for it (co_await).
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  /// Whether the routine has not ended yet.
  bool IsRunning() const { return state_ && !state_->finished && !state_->stopped; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

  bool await_ready() const { return !IsRunning(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto s = state_;
    detail::SetWait(*h.promise().state, detail::WaitKind::Until, 0,
                    [s] { return s->finished || s->stopped; });
  }
  void await_resume() const {}

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

namespace detail {
/// Awaiter base: suspends with a wait description.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
double NowScaled();
double NowReal();
}  // namespace detail

/// Resumes in the next frame, after Update.
struct NextFrame : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::NextFrame);
  }
};

/// Resumes after the given seconds of game (scaled) time.
struct WaitForSeconds : detail::WaitBase {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::ScaledTime, detail::NowScaled() + seconds);
  }
};

/// Resumes after the given seconds of real (unscaled) time.
struct WaitForSecondsRealtime : detail::WaitBase {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::RealTime, detail::NowReal() + seconds);
  }
};

/// Resumes at the end of this frame, after LateUpdate.
struct WaitForEndOfFrame : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::EndOfFrame);
  }
};

/// Resumes in the next fixed step, after FixedUpdate and before the physics step.
struct WaitForFixedUpdate : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::FixedStep);
  }
};

/// Goes on at once if the predicate holds, else checks it every frame after Update.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(*h.promise().state, detail::WaitKind::Until, 0, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

/// Waits as long as the predicate holds.
struct WaitWhile : WaitUntil {
  explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

/// Waits until an asynchronous operation (scene or resource load, initialisation) is done.
inline WaitUntil WaitFor(std::shared_ptr<AsyncOperation> op) {
  return WaitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

/// Awaits a worker task; resumes on the main thread with its result or failure, always in a later
/// frame's routine phase, never inline, so how fast a worker ran never changes the frame a result lands on.
template <class T>
struct TaskAwaiter {
  std::shared_ptr<TaskState<T>> task;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto t = task;
    detail::SetWait(*h.promise().state, detail::WaitKind::Until, 0, [t] { return t->done.load(); });
  }
  TaskResult<T> await_resume() { return std::move(task->result); }
};

/// Runs `work` on the worker pool; `co_await` it to get a TaskResult back on the main thread.
template <class F>
auto RunTask(F work) {
  using T = std::invoke_result_t<F>;
  return TaskAwaiter<T>{WorkerPool::Shared().Submit(std::move(work))};
}

inline auto Routine::promise_type::await_transform(Routine nested) {
  auto s = detail::StartRoutine(state ? state->host.Get() : nullptr, std::move(nested));
  if (state) state->child = s;
  return Coroutine(s);
}

}  // namespace engine
