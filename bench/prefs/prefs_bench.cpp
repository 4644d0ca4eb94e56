// Cost of one durable write: a 4 KB string to fresh keys and to the same few keys, and a large
// value (the size of the player record with 200 and 2,000 items) rewritten under one key.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/preference_store.h"

namespace {

constexpr int kWrites = 1000;

// A store in a fresh temp folder, removed afterwards (set PREFS_BENCH_DIR to measure another disk).
class BenchStore {
 public:
  BenchStore() {
    const char* base = getenv("PREFS_BENCH_DIR");
    std::string pattern =
        ((base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "prefs_bench_XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    store = engine::PreferenceStore::Open((dir_ / "prefs.sqlite").string());
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::unique_ptr<engine::PreferenceStore> store;

 private:
  std::filesystem::path dir_;
};

void WriteLoop(benchmark::State& state, int distinctKeys, size_t size = 4096) {
  BenchStore bench;
  if (!bench.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::string value(size, 'v');
  int i = 0;
  for (auto _ : state) {
    // Each write a different value, one byte longer or shorter than the last: a value of the same
    // length is overwritten in place, page by page, which a changed record never is.
    value.resize(size + i % 2, 'v');
    value[i % size] = static_cast<char>('a' + i % 26);
    bool ok = bench.store->SetString("key_" + std::to_string(i % distinctKeys), value);
    benchmark::DoNotOptimize(ok);
    ++i;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
}

// One iteration is one write, so the reported time is the time per write.
void BM_WriteDistinctKeys(benchmark::State& state) { WriteLoop(state, kWrites); }
void BM_WriteRepeatedKeys(benchmark::State& state) { WriteLoop(state, static_cast<int>(state.range(0))); }

BENCHMARK(BM_WriteDistinctKeys)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRepeatedKeys)->Arg(1)->Arg(10)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

// One key rewritten with a value of range(0) bytes, as each item event rewrites the player record.
void BM_WriteLargeValue(benchmark::State& state) { WriteLoop(state, 1, static_cast<size_t>(state.range(0))); }
BENCHMARK(BM_WriteLargeValue)->Arg(150 << 10)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteLargeValue)->Arg(1536 << 10)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
