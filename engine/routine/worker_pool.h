#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

/// Outcome of a worker task: a value (none for void tasks) or the failure's message.
template <class T>
struct TaskResult {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Shared between the worker that runs a task and the main thread that waits for it.
template <class T>
struct TaskState {
  std::atomic<bool> done{false};
  TaskResult<T> result;
};

/// A fixed pool of worker threads for work off the main thread.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// The process-wide pool.
  static WorkerPool& Shared();

  /// Queues `work`; the returned state turns done once it has run (or thrown).
  template <class F>
  auto Submit(F work) -> std::shared_ptr<TaskState<std::invoke_result_t<F>>> {
    using T = std::invoke_result_t<F>;
    auto state = std::make_shared<TaskState<T>>();
    Enqueue([state, work = std::move(work)]() mutable {
      try {
        if constexpr (std::is_void_v<T>) {
          work();
          state->result.value = true;
        } else {
          state->result.value = work();
        }
      } catch (const std::exception& e) {
        state->result.error = e.what()[0] ? e.what() : "task failed";
      } catch (...) {
        state->result.error = "task failed with an unknown error";
      }
      state->done.store(true);
    });
    return state;
  }

  int threadCount() const { return static_cast<int>(threads_.size()); }
  /// Blocks until every queued and running job has finished. A headless run calls it at each
  /// frame boundary so results arrive on the same frame every run.
  void WaitIdle();

 private:
  void Enqueue(std::function<void()> job);
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine
