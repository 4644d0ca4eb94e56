// A writer process killed at a random moment loses no set that had returned and leaves no torn value.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

// What the writer reports after each set returns.
enum class Wrote : uint32_t { Key, Counter, Last };

/// One report sent through the pipe.
struct Report {
  uint32_t index;
  Wrote what;
  /// Whether the store's background checkpoint was running when the set returned.
  bool checkpointing = false;
};

uint32_t Checksum(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// "i=<i>;<body>;sum=<checksum of all before ;sum=>", 100 to ~6000 bytes so many values span pages
// (or, big, 400 KB to 1.6 MB: a few of them fill the log past where a checkpoint starts).
std::string Payload(uint32_t i, bool big = false) {
  std::string text = "i=" + std::to_string(i) + ";";
  size_t length = big ? 400000 + (i * 7919u) % 1200000u : 100 + (i * 7919u) % 6000u;
  for (size_t k = 0; k < length; ++k) text += static_cast<char>('a' + (i + k * 31) % 26);
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", Checksum(text));
  return text + ";sum=" + sum;
}

// The index a value encodes, or -1 if it is torn (bad checksum or not the value written for it).
int64_t Decode(const std::string& value, bool big = false) {
  size_t sumAt = value.rfind(";sum=");
  if (value.rfind("i=", 0) != 0 || sumAt == std::string::npos) return -1;
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", Checksum(std::string_view(value).substr(0, sumAt)));
  if (value.substr(sumAt + 5) != sum) return -1;
  uint32_t i = static_cast<uint32_t>(std::stoul(value.substr(2)));
  return value == Payload(i, big) ? i : -1;
}

std::string KeyFor(uint32_t i) { return "key_" + std::to_string(i); }

// The child: writes until killed, reporting every set once it has returned.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
  auto store = PreferenceStore::Open(path);
  if (!store) _exit(2);
  auto report = [&](uint32_t i, Wrote what) {
    Report r{i, what};
    if (write(reportFd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(4);
  };
  for (uint32_t i = 0; i < 1000000; ++i) {
    std::string value = Payload(i);
    if (!store->SetString(KeyFor(i), value)) _exit(3);
    report(i, Wrote::Key);
    if (!store->SetInt("counter", static_cast<int>(i))) _exit(3);
    report(i, Wrote::Counter);
    if (!store->SetString("last", value)) _exit(3);  // the same key overwritten every time
    report(i, Wrote::Last);
  }
  _exit(0);
}

// Reads whatever reports are available; false once the pipe is closed.
bool ReadReports(int fd, std::vector<Report>& reports, std::string& pending) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  pending.append(buffer, static_cast<size_t>(n));
  size_t whole = pending.size() / sizeof(Report) * sizeof(Report);
  for (size_t at = 0; at < whole; at += sizeof(Report)) {
    Report r;
    std::memcpy(&r, pending.data() + at, sizeof r);
    reports.push_back(r);
  }
  pending.erase(0, whole);
  return true;
}

// The child of the second test: one big value rewritten until killed, each set reported.
[[noreturn]] void RunBigWriter(const std::string& path, int reportFd) {
  auto store = PreferenceStore::Open(path);
  if (!store) _exit(2);
  for (uint32_t i = 0; i < 1000000; ++i) {
    if (!store->SetString("last", Payload(i, true))) _exit(3);
    const WalCheckpointer::Stats done = store->Checkpoints();
    Report r{i, Wrote::Last, done.started > done.finished};
    if (write(reportFd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(4);
  }
  _exit(0);
}

// Runs one writer, kills it after the delay and returns everything it reported.
std::vector<Report> WriteAndKill(const std::string& path, std::chrono::microseconds delay,
                                 void (*writer)(const std::string&, int) = RunWriter) {
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    writer(path, fds[1]);
  }
  close(fds[1]);
  std::vector<Report> reports;
  std::string pending;
  // Keep draining while waiting so the writer never blocks on a full pipe.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + delay - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0 && !ReadReports(fds[0], reports, pending)) break;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "writer exited early with status " << WEXITSTATUS(status);
  while (ReadReports(fds[0], reports, pending)) {
  }
  close(fds[0]);
  return reports;
}

TEST(PreferenceDurabilityTest, KilledWriterLosesNoReturnedSetAndTearsNoValue) {
  test::TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(2000, 50000);
  size_t totalReports = 0;

  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string path = dir.File("run" + std::to_string(run) + "/prefs.sqlite");
    std::vector<Report> reports = WriteAndKill(path, std::chrono::microseconds(delayUs(rng)));
    totalReports += reports.size();

    int64_t maxKey = -1, maxCounter = -1, maxLast = -1;
    for (const Report& r : reports) {
      int64_t i = r.index;
      if (r.what == Wrote::Key) maxKey = std::max(maxKey, i);
      if (r.what == Wrote::Counter) maxCounter = std::max(maxCounter, i);
      if (r.what == Wrote::Last) maxLast = std::max(maxLast, i);
    }
    if (reports.empty() && !std::filesystem::exists(path)) continue;  // killed before it opened the file

    LogCapture cap;
    auto store = PreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);

    // Every reported key is there intact; one more may be, whose report was cut off by the kill.
    for (int64_t j = 0; j <= maxKey + 1; ++j) {
      std::string key = KeyFor(static_cast<uint32_t>(j));
      if (j > maxKey && !store->HasKey(key)) break;
      ASSERT_EQ(store->GetString(key, "<lost>"), Payload(static_cast<uint32_t>(j))) << key;
    }
    EXPECT_FALSE(store->HasKey(KeyFor(static_cast<uint32_t>(maxKey + 2))));

    int counter = store->GetInt("counter", -1);
    EXPECT_GE(counter, maxCounter);
    EXPECT_LE(counter, maxCounter + 1);
    if (counter >= 0) {
      EXPECT_TRUE(store->HasKey(KeyFor(static_cast<uint32_t>(counter))));
    }

    if (maxLast >= 0 || store->HasKey("last")) {
      int64_t last = Decode(store->GetString("last"));
      EXPECT_GE(last, 0) << "torn value under 'last'";
      EXPECT_GE(last, maxLast);
      EXPECT_LE(last, maxLast + 1);
    }
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  }
  // The kills must land while writes are going on, or the test proves nothing.
  EXPECT_GT(totalReports, 100u);
}

// Big values keep the background checkpoint busy, so kills land in the middle of one: the value
// set last must survive whole, and the file must open as sound.
TEST(PreferenceDurabilityTest, KillDuringACheckpointKeepsTheLastValueAndASoundFile) {
  test::TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(20000, 200000);
  std::uniform_int_distribution<int> longDelayUs(200000, 1000000);
  int killsInACheckpoint = 0;

  // At least 12 runs, and more (up to 40) until a kill has landed in a checkpoint: a slow build
  // (sanitizers, a busy machine) checkpoints later in each run.
  for (int run = 0; run < 40 && (run < 12 || killsInACheckpoint == 0); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string path = dir.File("run" + std::to_string(run) + "/prefs.sqlite");
    std::vector<Report> reports = WriteAndKill(path, std::chrono::microseconds(run < 12 ? delayUs(rng) : longDelayUs(rng)), RunBigWriter);
    if (reports.empty()) continue;
    if (reports.back().checkpointing) ++killsInACheckpoint;

    LogCapture cap;
    auto store = PreferenceStore::Open(path);  // checks the whole file as it opens
    ASSERT_NE(store, nullptr);
    const int64_t last = Decode(store->GetString("last"), true);
    EXPECT_GE(last, 0) << "torn value under 'last'";
    EXPECT_GE(last, reports.back().index);
    EXPECT_LE(last, reports.back().index + 1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  }
  EXPECT_GT(killsInACheckpoint, 0) << "no kill landed while a checkpoint ran";
}

}  // namespace
