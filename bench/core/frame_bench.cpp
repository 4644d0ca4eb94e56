// Cost of the frame loop: per-frame callbacks and routines waiting a frame.
#include <benchmark/benchmark.h>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

using namespace engine;

namespace {

// The smallest useful per-frame callback, so the measured time is mostly the cost of calling it.
struct Spinner : Behaviour {
  float angle = 0;
  void Update() override { angle += 1.0f; }
};

struct Idle : Behaviour {};

// Has no end of its own; each resume adds one to the shared counter and then waits for the next
// frame.
Routine EveryFrame(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

void BM_UpdateCallbacks(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  // For n = 10000 this makes 1000 objects with 10000 Spinners, plus 1000 Idle components.
  for (int i = 0; i < n / 10; ++i) {
    GameObject* go = GameObject::Create("o");
    for (int k = 0; k < 10; ++k) go->AddComponent<Spinner>();
    go->AddComponent<Idle>();  // never called: it overrides no per-frame callback
  }
  // One frame runs untimed, keeping first-frame work out of the result.
  world.RunFrame(1.0f / 60.0f);
  for (auto _ : state) world.RunFrame(1.0f / 60.0f);
  // Counts one item per Spinner and frame, leaving the Idle ones out.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpdateCallbacks)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RoutinesWaitingAFrame(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  int ticks = 0;
  // One object hosts all n routines, so the figure reflects resuming routines rather than walking
  // many objects.
  auto* host = GameObject::Create("host")->AddComponent<Idle>();
  for (int i = 0; i < n; ++i) host->StartCoroutine(EveryFrame(&ticks));
  world.RunFrame(1.0f / 60.0f);
  for (auto _ : state) world.RunFrame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutinesWaitingAFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
