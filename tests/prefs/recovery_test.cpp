// A data folder whose preference file is damaged, foreign or cannot be written: the game keeps
// running, the old bytes are kept, and exactly one line says what happened.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "tests/support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

// A store of the game's own with enough values to span many pages, closed cleanly.
void WriteGoodStore(const std::string& file) {
  auto store = PreferenceStore::Open(file);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26)));
  ASSERT_TRUE(store->SetInt("level", 7));
}

// A database of another program, made by SQLite itself.
void WriteDatabase(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Copies the store's files while it is still open, as a killed game leaves them: values in the log.
void WriteCrashedStore(const fs::path& dir) {
  test::TempDir live;
  auto store = PreferenceStore::Open(live.File("prefs.sqlite"));
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("level", 7));
  ASSERT_TRUE(store->SetString("name", "kept"));
  for (const char* suffix : {"", "-wal", "-shm"})
    fs::copy_file(live.File(std::string("prefs.sqlite") + suffix), dir / (std::string("prefs.sqlite") + suffix));
  ASSERT_GT(fs::file_size(dir / "prefs.sqlite-wal"), 0u);
}

// The store file of a data folder, or one of its side files.
std::string PrefsFile(const fs::path& dir, const char* suffix = "") {
  return (dir / (std::string("prefs.sqlite") + suffix)).string();
}

class RecoveryTest : public ::testing::Test {
 protected:
  void TearDown() override { Preferences::Close(); }
  std::string File(const char* suffix = "") const { return PrefsFile(dir.Path(), suffix); }
  test::TempDir dir;
};

TEST_F(RecoveryTest, DamagedOrForeignFileIsMovedAsideWholeAndANewStoreOpens) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a text file", [](const fs::path& d) { WriteBytes(PrefsFile(d), "level=7\nname=kept\n"); }},
      {"an empty-looking file of zeros", [](const fs::path& d) { WriteBytes(PrefsFile(d), std::string(4096, '\0') + "x"); }},
      {"a truncated database",
       [](const fs::path& d) {
         WriteGoodStore(PrefsFile(d));
         fs::resize_file(PrefsFile(d), fs::file_size(PrefsFile(d)) / 2);
       }},
      {"garbage over the pages",
       [](const fs::path& d) {
         WriteGoodStore(PrefsFile(d));
         std::string bytes = ReadBytes(PrefsFile(d));
         bytes.replace(4096, bytes.size() - 8192, RandomBytes(bytes.size() - 8192, 3));
         WriteBytes(PrefsFile(d), bytes);
       }},
      {"a table of the same name with other columns",
       [](const fs::path& d) {
         WriteDatabase(PrefsFile(d), "CREATE TABLE prefs (name TEXT, score INTEGER); INSERT INTO prefs VALUES ('a', 1);");
       }},
      {"a database with other tables and none of ours",
       [](const fs::path& d) { WriteDatabase(PrefsFile(d), "CREATE TABLE scores (player TEXT, points INTEGER);"); }},
      {"a damaged write-ahead log and index",
       [](const fs::path& d) {
         WriteCrashedStore(d);
         WriteBytes(PrefsFile(d, "-wal"), RandomBytes(fs::file_size(PrefsFile(d, "-wal")), 5));
         WriteBytes(PrefsFile(d, "-shm"), RandomBytes(fs::file_size(PrefsFile(d, "-shm")), 6));
       }},
      {"a write-ahead log cut inside its header",
       [](const fs::path& d) {
         WriteCrashedStore(d);
         fs::resize_file(PrefsFile(d, "-wal"), 20);
       }},
  };
  const std::regex asideName(R"(prefs\.sqlite\.broken-\d{8}-\d{6})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    c.make(dir.Path());
    const auto before = Snapshot(dir.Path());

    LogCapture cap;
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
    ASSERT_NE(Preferences::Store(), nullptr);
    EXPECT_FALSE(Preferences::Store()->IsReadOnly());

    // The old files, all of them, under one stamped name with their suffixes, byte for byte.
    std::string aside;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      if (std::regex_match(entry.path().filename().string(), asideName)) aside = entry.path().string();
    ASSERT_FALSE(aside.empty());
    for (const auto& [name, bytes] : before) {
      const std::string moved = aside + name.substr(std::string("prefs.sqlite").size());
      ASSERT_TRUE(fs::exists(moved)) << moved;
      EXPECT_TRUE(ReadBytes(moved) == bytes) << moved << " changed";
    }

    ASSERT_EQ(cap.Entries().size(), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, File()), 1) << cap.Entries()[0].message;
    EXPECT_EQ(cap.Count(LogLevel::Error, aside), 1) << cap.Entries()[0].message;

    // The new store starts empty, works, and keeps what is set.
    EXPECT_FALSE(Preferences::HasKey("level"));
    Preferences::SetInt("level", 1);
    Preferences::Close();
    cap.Clear();
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
    EXPECT_EQ(Preferences::GetInt("level"), 1);
    EXPECT_TRUE(cap.Entries().empty());
    Preferences::Close();
  }
}

TEST_F(RecoveryTest, ABreakInTheSameSecondGetsItsOwnName) {
  LogCapture cap;
  for (int round = 0; round < 3; ++round) {
    Preferences::Close();
    WriteBytes(File(), "not a database " + std::to_string(round));
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
  }
  Preferences::Close();
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    if (entry.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) kept.push_back(ReadBytes(entry.path()));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"not a database 0", "not a database 1", "not a database 2"}));
}

// What a killed game leaves is no damage: the values in the log are read, nothing is moved.
TEST_F(RecoveryTest, LeftoversOfAKilledGameKeepTheirValues) {
  const char* cases[] = {"as left", "index overwritten"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    WriteCrashedStore(dir.Path());
    if (name == cases[1]) WriteBytes(File("-shm"), RandomBytes(fs::file_size(File("-shm")), 9));
    LogCapture cap;
    ASSERT_TRUE(Preferences::Open(dir.Path().string()));
    EXPECT_EQ(Preferences::GetInt("level"), 7);
    EXPECT_EQ(Preferences::GetString("name"), "kept");
    EXPECT_TRUE(cap.Entries().empty());
    Preferences::Close();
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
  }
}

// Runs `body` as a user who may not write the folder: as root, chmod stops nothing, so a child
// process drops to an unprivileged user first. Returns false when that is not possible.
bool RunUnprivileged(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return true;
  }
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
    // Only failures of this body count; the test may have failed before the fork.
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int before = result->total_part_count();
    body();
    bool failed = false;
    for (int i = before; i < result->total_part_count(); ++i) failed = failed || result->GetTestPartResult(i).failed();
    fflush(nullptr);
    _exit(failed ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged checks failed (see above)";
  return true;
}

TEST_F(RecoveryTest, ReadOnlyFolderRunsOnTheSavedValuesWithOneWarning) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    int level;  // what the saved "level" reads as (-1: not saved)
  };
  const Case cases[] = {
      {"a cleanly closed store", [](const fs::path& d) { WriteGoodStore(PrefsFile(d)); }, 7},
      {"the leftovers of a killed game", [](const fs::path& d) { WriteCrashedStore(d); }, 7},
      {"no store yet", [](const fs::path&) {}, -1},
      {"a damaged file that cannot be moved", [](const fs::path& d) { WriteBytes(PrefsFile(d), "level=7"); }, -1},
  };
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path data = dir.Path() / "data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    fs::create_directory(data);
    // The files are made beside the data folder, moved in, and then the folder is made read-only.
    c.make(dir.Path());
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      if (entry.is_regular_file()) fs::rename(entry.path(), data / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(data)) fs::permissions(entry.path(), fs::perms(0444));
    fs::permissions(data, fs::perms(0555));
    const auto before = Snapshot(data);

    const bool ran = RunUnprivileged([&] {
      LogCapture cap;
      ASSERT_TRUE(Preferences::Open(data.string()));
      ASSERT_NE(Preferences::Store(), nullptr);
      EXPECT_TRUE(Preferences::Store()->IsReadOnly());
      EXPECT_EQ(Preferences::GetInt("level", -1), c.level);
      for (int i = 0; i < 10; ++i) Preferences::SetInt("level", 100 + i);
      Preferences::SetString("fresh", "dropped");
      Preferences::DeleteAll();
      Preferences::Save();
      EXPECT_EQ(Preferences::GetInt("level", -1), c.level);
      EXPECT_FALSE(Preferences::HasKey("fresh"));
      ASSERT_EQ(cap.Entries().size(), 1u);
      EXPECT_EQ(cap.Count(LogLevel::Warning, "nothing will be saved"), 1) << cap.Entries()[0].message;
      Preferences::Close();
    });
    fs::permissions(data, fs::perms::owner_all);
    if (!ran) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user, so the folder stays writable";
    EXPECT_TRUE(Snapshot(data) == before) << "a read-only folder was changed";
  }
}

}  // namespace
