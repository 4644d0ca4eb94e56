// The static facade: current store, behaviour with none open, and the default data folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/process/process_state.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

// Runs the static Preferences facade through its states: a store opened by folder, closed and
// reopened, one passed in by the caller, and none at all. The facade's store outlives a single
// test, so the fixture resets the process state after each one. The last test is independent of
// any store and checks in which order the environment variables decide the default data folder.
class PreferencesTest : public ::testing::Test {
 protected:
  // gtest calls this before it destroys the fixture, so the reset comes while dir is still there,
  // even when an ASSERT ended the test early.
  void TearDown() override { ResetProcessState(); }
  test::TempDir dir;
};

TEST_F(PreferencesTest, OpenUsesPrefsFileInDataDirAndKeepsValuesAcrossClose) {
  std::string dataDir = (dir.Path() / "save").string();
  ASSERT_TRUE(Preferences::Open(dataDir));
  ASSERT_NE(Preferences::Store(), nullptr);
  EXPECT_EQ(Preferences::Store()->Path(), (std::filesystem::path(dataDir) / "prefs.sqlite").string());

  Preferences::SetString("PLAYER_DATA", R"({"coins":12})");
  Preferences::SetInt("level", 3);
  Preferences::SetFloat("volume", 0.75f);
  Preferences::Save();
  Preferences::Close();
  EXPECT_EQ(Preferences::Store(), nullptr);

  ASSERT_TRUE(Preferences::Open(dataDir));
  EXPECT_EQ(Preferences::GetString("PLAYER_DATA"), R"({"coins":12})");
  EXPECT_EQ(Preferences::GetInt("level"), 3);
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.75f);
  // A type mismatch reads as a missing key: "volume" was saved as a float, so the int getter
  // returns -1.
  EXPECT_EQ(Preferences::GetInt("volume", -1), -1);
  Preferences::DeleteKey("level");
  EXPECT_FALSE(Preferences::HasKey("level"));
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("PLAYER_DATA"));
}

TEST_F(PreferencesTest, UseStoreRoutesCallsToTheGivenStore) {
  auto store = PreferenceStore::Open(dir.File("mine.sqlite"));
  ASSERT_NE(store, nullptr);
  // UseStore takes over the unique_ptr, so this pointer is the only way left to compare and query
  // the store directly.
  PreferenceStore* raw = store.get();
  int writes = 0;
  raw->SetWriteObserver([&](std::string_view) { ++writes; });
  Preferences::UseStore(std::move(store));

  Preferences::SetInt("a", 1);
  Preferences::SetString("b", "x");
  EXPECT_EQ(Preferences::Store(), raw);
  EXPECT_EQ(raw->GetInt("a"), 1);
  // One observer call per set; the GetInt above adds none.
  EXPECT_EQ(writes, 2);
}

TEST_F(PreferencesTest, WithoutAStoreGetsGiveDefaultsAndWritesLogOneError) {
  LogCapture cap;
  Preferences::SetInt("a", 1);
  Preferences::SetFloat("b", 1.0f);
  Preferences::SetString("c", "x");
  Preferences::DeleteKey("a");
  Preferences::DeleteAll();
  Preferences::Save();
  EXPECT_EQ(Preferences::GetInt("a", 5), 5);
  EXPECT_EQ(Preferences::GetFloat("b", 2.5f), 2.5f);
  EXPECT_EQ(Preferences::GetString("c", "d"), "d");
  EXPECT_FALSE(Preferences::HasKey("a"));
  // Counts errors of any text, so neither the reads nor a second write may add one.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);

  // A failed open leaves no store and the same single error for later writes.
  std::string notADir = dir.File("file");
  { std::ofstream(notADir) << "x"; }
  cap.Clear();
  // Fails because the data folder's path is taken by a regular file.
  EXPECT_FALSE(Preferences::Open(notADir));
  EXPECT_EQ(Preferences::Store(), nullptr);
  Preferences::SetInt("a", 1);
  Preferences::SetInt("a", 2);
  // Counts only the error about dropped writes, apart from whatever the failed open logs: two
  // sets, one line.
  EXPECT_EQ(cap.Count(LogLevel::Error, "ignored"), 1);
}

// Sets or unsets an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    // Tells a variable that was unset from one that was empty, and puts back exactly that state.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PreferencesDataDirTest, FollowsEnvironmentInOrder) {
  using Opt = std::optional<std::string>;
  struct Case {
    Opt sandbox, xdg, home;
    std::string expected;
  };
  // Each row takes away a higher-ranking variable: "/s" is used as it is, while "/x" and "/h" get
  // a subfolder appended.
  const Case cases[] = {
      {"/s", "/x", "/h", "/s"},
      {Opt{}, "/x", "/h", "/x/ragdoll-sandbox"},
      {"", "/x", "/h", "/x/ragdoll-sandbox"},  // empty counts as unset
      {Opt{}, Opt{}, "/h", "/h/.local/share/ragdoll-sandbox"},
      {Opt{}, "", "/h", "/h/.local/share/ragdoll-sandbox"},
      {Opt{}, Opt{}, Opt{}, "./data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv sandbox("SANDBOX_DATA_DIR", c.sandbox), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(Preferences::DefaultDataDir(), c.expected);
  }
}

}  // namespace
