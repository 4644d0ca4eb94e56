#pragma once

#include <functional>
#include <vector>

namespace engine {

/// Progress of a long operation (scene or resource load, initialisation) that routines can wait for.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  /// From 0 to 1; 1 once done.
  float progress() const { return done_ ? 1.0f : progress_; }
  /// Whether a finished operation holds its result (loads can finish with a failure).
  bool succeeded() const { return succeeded_; }
  /// Called once when the operation finishes (at once if it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (done_) {
      fn(*this);
    } else {
      completed_.push_back(std::move(fn));
    }
  }

  void SetProgress(float p) { progress_ = p < 0 ? 0 : (p > 1 ? 1 : p); }
  /// Marks the operation finished and calls the completion callbacks.
  void Complete(bool success = true) {
    if (done_) return;
    done_ = true;
    succeeded_ = success;
    progress_ = 1;
    auto callbacks = std::move(completed_);
    for (auto& fn : callbacks) fn(*this);
  }

 private:
  bool done_ = false;
  bool succeeded_ = false;
  float progress_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine
