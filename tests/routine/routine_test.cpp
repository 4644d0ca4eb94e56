// Routines: first step, waits under time scale, phases, refusal, stopping and worker tasks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

using namespace engine;

namespace {

// Callbacks and the Phases routine write to this one log, so a test can compare the order of both
// in a single list.
struct Host : Behaviour {
  std::vector<std::string> log;
  void Update() override { log.push_back("update"); }
  void LateUpdate() override { log.push_back("late"); }
  void FixedUpdate() override { log.push_back("fixed"); }
};

// The 1 is pushed before the first suspension, which shows whether starting the routine already
// runs its body. The routine keeps the raw pointer across frames, so `out` must outlive it.
Routine Steps(std::vector<int>* out) {
  out->push_back(1);
  co_await NextFrame{};
  out->push_back(2);
  co_await NextFrame{};
  out->push_back(3);
}

Routine Timed(float seconds, float* resumedAt) {
  co_await WaitForSeconds(seconds);
  *resumedAt = Time::time();
}

Routine RealTimed(float seconds, double* resumedAt) {
  co_await WaitForSecondsRealtime(seconds);
  *resumedAt = Time::realtimeSinceStartup();
}

Routine Phases(Host* h) {
  co_await WaitForEndOfFrame{};
  h->log.push_back("end-of-frame");
  co_await WaitForFixedUpdate{};
  h->log.push_back("after-fixed");
  co_await NextFrame{};
  h->log.push_back("next-frame");
}

Routine Nested(std::vector<int>* out) {
  out->push_back(10);
  co_await Steps(out);
  out->push_back(20);
}

// The lambda's exception does not leave the co_await; it comes back as text in `r.error`.
Routine Failing(std::string* error, std::thread::id* where) {
  auto r = co_await RunTask([]() -> int { throw std::runtime_error("mesh split failed"); });
  *error = r.error;
  *where = std::this_thread::get_id();
}

// A result without a value is written as -1, not 0, so a waiting test can tell it from a result
// that has not arrived.
Routine Computing(int* value, std::thread::id* where) {
  auto r = co_await RunTask([] { return 6 * 7; });
  *value = r.value.value_or(-1);
  *where = std::this_thread::get_id();
}

// Member order matters: `world` is constructed before the object, and `go` before `host`, whose
// initialiser calls through it.
struct Fixture : ::testing::Test {
  World world;
  GameObject* go = GameObject::Create("host");
  Host* host = go->AddComponent<Host>();
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
};

}  // namespace

TEST_F(Fixture, FirstStepRunsInsideStartThenOneStepPerFrame) {
  std::vector<int> out;
  Coroutine c = host->StartCoroutine(Steps(&out));
  EXPECT_EQ(out, (std::vector<int>{1}));
  EXPECT_TRUE(c.IsRunning());
  Frames(1);
  EXPECT_EQ(out, (std::vector<int>{1, 2}));
  Frames(1);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(host->hostedRoutines, 0);
}

TEST_F(Fixture, ScaledAndRealWaitsUnderTimeScale) {
  Time::SetTimeScale(0.5f);
  float scaledAt = -1;
  double realAt = -1;
  host->StartCoroutine(Timed(1.0f, &scaledAt));
  host->StartCoroutine(RealTimed(1.0f, &realAt));
  Frames(11);  // 1.1 s real, 0.55 s scaled
  EXPECT_LT(scaledAt, 0);
  // A wait can end only on a frame, so the tolerance is one 0.1 s frame plus a small margin.
  EXPECT_NEAR(realAt, 1.0, 0.101);
  Frames(8);  // 0.95 s scaled
  EXPECT_LT(scaledAt, 0);
  // Frame 20 brings scaled time to about 1.0 s and frame 21 to 1.05 s, so the wait is over even if
  // rounding leaves frame 20 just short. The tolerance below covers that one 0.05 s step.
  Frames(2);
  EXPECT_NEAR(scaledAt, 1.0f, 0.051f);
}

TEST_F(Fixture, EndOfFrameAndFixedStepWaitsLandInTheirPhases) {
  // With the fixed step equal to the default frame length, each of the frames compared below has
  // one fixed step.
  world.time().fixedDeltaTime = 0.1f;
  Frames(1);  // host starts
  host->log.clear();
  host->StartCoroutine(Phases(host));
  Frames(3);
  // Each row is one frame. NextFrame is awaited in the fixed phase of the second frame, yet it
  // resumes after Update of the third, not in the Update still to come in the second.
  EXPECT_EQ(host->log, (std::vector<std::string>{"fixed", "update", "late", "end-of-frame",  //
                                                 "fixed", "after-fixed", "update", "late",   //
                                                 "fixed", "update", "next-frame", "late"}));
}

TEST_F(Fixture, NestedRoutineIsAwaitedAndStoppedWithItsParent) {
  std::vector<int> out;
  host->StartCoroutine(Nested(&out));
  Frames(3);
  EXPECT_EQ(out, (std::vector<int>{10, 1, 2, 3, 20}));

  out.clear();
  Coroutine outer = host->StartCoroutine(Nested(&out));
  // No frame has run yet, but 10 and 1 are already out, because starting the outer routine also
  // runs the nested one up to its first wait.
  host->StopCoroutine(outer);
  Frames(3);
  EXPECT_EQ(out, (std::vector<int>{10, 1})) << "stopping the outer routine stops the nested one";
  EXPECT_EQ(host->hostedRoutines, 0);
}

TEST_F(Fixture, StartOnInactiveObjectIsRefusedAndDeactivationStops) {
  std::vector<int> out;
  go->SetActive(false);
  LogCapture cap;
  Coroutine c = host->StartCoroutine(Steps(&out));
  // A refused start gives an empty handle, runs none of the body and logs one error.
  EXPECT_FALSE(c);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(cap.Count(LogLevel::Error, "inactive"), 1);

  go->SetActive(true);
  c = host->StartCoroutine(Steps(&out));
  host->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(out, (std::vector<int>{1, 2})) << "a disabled host keeps its routines";
  // No frame runs between these two calls, so the stop has to happen at deactivation itself.
  // Reactivating does not revive the routine, and 3 is never pushed.
  go->SetActive(false);
  go->SetActive(true);
  Frames(2);
  EXPECT_EQ(out, (std::vector<int>{1, 2})) << "deactivation stopped it";
  EXPECT_FALSE(c.IsRunning());
}

TEST_F(Fixture, WaitUntilAndStopFromInsideAndHostDestroyed) {
  bool flag = false;
  int after = 0;
  // The pointers are parameters because a coroutine copies its parameters into its own frame,
  // while a lambda's captures stay in the closure object.
  auto waiter = [](bool* f, int* a) -> Routine {
    co_await WaitUntil([f] { return *f; });
    ++*a;
  };
  host->StartCoroutine(waiter(&flag, &after));
  Frames(3);
  EXPECT_EQ(after, 0);
  flag = true;
  Frames(1);
  EXPECT_EQ(after, 1);

  std::vector<int> out;
  host->StartCoroutine(Steps(&out));
  Object::Destroy(go);
  Frames(3);
  EXPECT_EQ(out, (std::vector<int>{1, 2})) << "destroyed at the end of frame 1";
}

// Awaits a task submitted by the caller, so that the task can be finished before the await begins.
// Taking the shared pointer by value keeps the task state alive while the routine is suspended.
Routine AwaitTask(std::shared_ptr<engine::TaskState<int>> task, int* out) {
  engine::TaskAwaiter<int> awaiter{task};
  auto r = co_await awaiter;
  *out = r.value.value_or(-1);
}

// A task that is already done when it is awaited still resumes in the next frame's routines, never inside
// the call that started it: the frame a result lands on does not depend on how fast a worker was.
TEST_F(Fixture, AFinishedTaskStillResumesInTheNextFrame) {
  int value = 0;
  auto task = engine::WorkerPool::Shared().Submit([] { return 6 * 7; });
  // Without this wait the await could meet a task still running, and the case under test would
  // depend on thread timing.
  engine::WorkerPool::Shared().WaitIdle();
  ASSERT_TRUE(task->done.load());
  host->StartCoroutine(AwaitTask(task, &value));
  EXPECT_EQ(value, 0) << "not inside StartCoroutine";
  Frames(1);
  EXPECT_EQ(value, 42);
}

TEST_F(Fixture, WorkerTaskResultAndFailureArriveOnTheMainThread) {
  std::string error;
  int value = 0;
  std::thread::id failWhere, okWhere;
  host->StartCoroutine(Failing(&error, &failWhere));
  host->StartCoroutine(Computing(&value, &okWhere));
  // Worker timing is unknown, so each pass sleeps briefly and then runs a frame in which results
  // can be delivered. The limit of 200 passes turns a lost result into a failed expectation
  // instead of a hang.
  for (int i = 0; i < 200 && (error.empty() || value == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(1);
  }
  EXPECT_EQ(error, "mesh split failed");
  EXPECT_EQ(value, 42);
  EXPECT_EQ(failWhere, std::this_thread::get_id());
  EXPECT_EQ(okWhere, std::this_thread::get_id());
}
