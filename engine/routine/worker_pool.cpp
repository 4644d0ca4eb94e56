/*
 * Runs queued jobs on a fixed set of threads, with one mutex guarding the queue and its counters.
 * Run takes jobs in order of arrival, and destruction drains the queue before joining.
 */
#include "engine/routine/worker_pool.h"

#include <algorithm>

namespace engine {

WorkerPool::WorkerPool(int threads) {
  threads = std::max(1, threads);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

WorkerPool& WorkerPool::Shared() {
  // Leaves one core free: 8 reported cores give 7 threads, 16 give 8, and an unknown count of 0
  // gives 1.
  static WorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 8));
  return pool;
}

void WorkerPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping with nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the lock that pops the job, so WaitIdle never sees an empty queue while one
      // is in hand.
      ++running_;
    }
    job();
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (running_ == 0 && jobs_.empty()) idle_.notify_all();
    }
  }
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0 && jobs_.empty(); });
}

}  // namespace engine
