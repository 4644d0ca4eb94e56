// The write-ahead log folded in the background: bounded however fast big values come, folded
// whole at close even with a checkpoint running, and the file layout of new and older stores.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr size_t kBigValue = 1536 << 10;  // the player record with 2,000 items

// A big value that differs from the last in length, as a rewritten record does (a value of the
// same length is patched in place and logs almost nothing).
std::string BigValue(int i) { return std::string(kBigValue + i % 2, static_cast<char>('a' + i % 26)); }

uint64_t LogSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path + "-wal", ec);
  return ec ? 0 : size;
}

// The first column of the first row, read straight from the file.
std::string RawQuery(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::string first;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* out, int n, char** values, char**) {
          if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
          return 1;
        },
        &first, nullptr);
  }
  sqlite3_close(db);
  return first;
}

// Waits until the background thread has nothing running and nothing more starts for a while.
bool WaitForCheckpointsToSettle(PreferenceStore& store) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  WalCheckpointer::Stats seen = store.Checkpoints();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const WalCheckpointer::Stats now = store.Checkpoints();
    if (now.started == now.finished && now.started == seen.started) return true;
    seen = now;
  }
  return false;
}

TEST(PreferenceCheckpointTest, LogStaysBoundedOverManyBigWritesAndStartsOverOnceFolded) {
  test::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  LogCapture cap;
  auto store = PreferenceStore::Open(path);
  ASSERT_NE(store, nullptr);

  // Back to back, far faster than the thread can fold: the writer's own checkpoint must cap it.
  const int writes = static_cast<int>(2 * PreferenceStore::kLogLimitBytes / kBigValue);
  uint64_t largest = 0;
  for (int i = 0; i < writes; ++i) {
    ASSERT_TRUE(store->SetString("PLAYER_DATA", BigValue(i)));
    largest = std::max(largest, LogSize(path));
  }
  EXPECT_LE(largest, PreferenceStore::kLogLimitBytes + 2 * kBigValue);
  EXPECT_GT(store->Checkpoints().finished, 0u) << "the background thread never ran";

  // Given a pause the thread folds the rest, and the next write starts the log over, cut back.
  ASSERT_TRUE(WaitForCheckpointsToSettle(*store));
  ASSERT_TRUE(store->SetString("PLAYER_DATA", BigValue(writes)));
  EXPECT_LE(LogSize(path), 2 * PreferenceStore::kCheckpointBytes + 2 * kBigValue);

  EXPECT_EQ(store->GetString("PLAYER_DATA"), BigValue(writes));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST(PreferenceCheckpointTest, CloseWithACheckpointInFlightFoldsEverythingAndKeepsTheLastValue) {
  test::TempDir dir;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string path = dir.File("round" + std::to_string(round) + "/prefs.sqlite");
    LogCapture cap;
    auto store = PreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    int last = -1;
    for (int i = 0; i < 200 && last < 0; ++i) {
      ASSERT_TRUE(store->SetString("PLAYER_DATA", BigValue(i)));
      const WalCheckpointer::Stats done = store->Checkpoints();
      if (done.started > done.finished) last = i;
    }
    ASSERT_GE(last, 0) << "no checkpoint was ever caught running";
    store.reset();

    // The thread's connection closed first, so the store's own close folded the whole log.
    EXPECT_FALSE(fs::exists(path + "-wal"));
    store = PreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("PLAYER_DATA"), BigValue(last));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  }
}

// A file from before keeps its page size (WAL mode fixes it) and its values, its table moved to
// the key-indexed layout; a new file starts with large pages.
TEST(PreferenceCheckpointTest, NewFilesTakeLargePagesAndOlderFilesKeepTheirValuesInTheNewLayout) {
  struct Case {
    const char* name;
    int oldPageSize;  // 0: no file yet
  };
  const Case cases[] = {{"new file", 0}, {"older file, 4 KB pages", 4096}};
  const std::string big(200000, 'p');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("prefs.sqlite");
    if (c.oldPageSize) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      const std::string sql = "PRAGMA page_size=" + std::to_string(c.oldPageSize) +
                              "; PRAGMA journal_mode=WAL;"
                              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                              "WITHOUT ROWID;"
                              "INSERT INTO prefs VALUES ('level', 1, 7), ('volume', 2, 0.5), ('PLAYER_DATA', 3, '" +
                              big + "');";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    }
    LogCapture cap;
    for (int open = 0; open < 2; ++open) {  // the second open finds the new layout already
      auto store = PreferenceStore::Open(path);
      ASSERT_NE(store, nullptr);
      if (c.oldPageSize) {
        EXPECT_EQ(store->GetInt("level"), 7);
        EXPECT_EQ(store->GetFloat("volume"), 0.5f);
        EXPECT_EQ(store->GetString("level", "<not a string>"), "<not a string>");
      }
      if (c.oldPageSize || open > 0) {
        EXPECT_TRUE(store->GetString("PLAYER_DATA") == big) << "open " << open;
      }
      ASSERT_TRUE(store->SetString("PLAYER_DATA", big + "!"));
      ASSERT_TRUE(store->SetString("PLAYER_DATA", big));
    }
    const int pageSize = c.oldPageSize ? c.oldPageSize : PreferenceStore::kNewPageSize;
    EXPECT_EQ(RawQuery(path, "PRAGMA page_size"), std::to_string(pageSize));
    EXPECT_EQ(RawQuery(path, "SELECT wr FROM pragma_table_list WHERE name = 'prefs'"), "0");
    EXPECT_TRUE(RawQuery(path, "SELECT value FROM prefs WHERE key = 'PLAYER_DATA'") == big);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  }
}

}  // namespace
