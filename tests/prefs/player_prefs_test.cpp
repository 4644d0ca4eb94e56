// The static facade: current store, behaviour with none open, and the default data folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

// Drives the static PlayerPrefs facade with a store opened from a folder, with one handed in, and
// with none. The current store is shared by the whole process, so the fixture closes it after each
// test to keep it from reaching the next one. The data folder cases need no store: they set
// environment variables through a scoped guard and compare the folder that DefaultDataDir builds
// from them.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  // Runs before dir is destroyed, and also after a failed ASSERT, so the store is closed while its
  // folder still exists.
  void TearDown() override { PlayerPrefs::Close(); }
  test::TempDir dir;
};

TEST_F(PlayerPrefsTest, OpenUsesPrefsFileInDataDirAndKeepsValuesAcrossClose) {
  std::string dataDir = (dir.Path() / "save").string();
  ASSERT_TRUE(PlayerPrefs::Open(dataDir));
  ASSERT_NE(PlayerPrefs::Store(), nullptr);
  EXPECT_EQ(PlayerPrefs::Store()->Path(), (std::filesystem::path(dataDir) / "prefs.sqlite").string());

  PlayerPrefs::SetString("PLAYER_DATA", R"({"coins":12})");
  PlayerPrefs::SetInt("level", 3);
  PlayerPrefs::SetFloat("volume", 0.75f);
  PlayerPrefs::Save();
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::Store(), nullptr);

  // Close dropped the store, so the values read from here on must come from the file.
  ASSERT_TRUE(PlayerPrefs::Open(dataDir));
  EXPECT_EQ(PlayerPrefs::GetString("PLAYER_DATA"), R"({"coins":12})");
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
  // The key holds the float 0.75, and GetInt must give the default for it, not a converted 0.
  EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
  PlayerPrefs::DeleteKey("level");
  EXPECT_FALSE(PlayerPrefs::HasKey("level"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("PLAYER_DATA"));
}

TEST_F(PlayerPrefsTest, UseStoreRoutesCallsToTheGivenStore) {
  auto store = PreferenceStore::Open(dir.File("mine.sqlite"));
  ASSERT_NE(store, nullptr);
  // Taken before the move, since the unique_ptr is empty afterwards; the facade then owns the
  // store.
  PreferenceStore* raw = store.get();
  int writes = 0;
  raw->SetWriteObserver([&](std::string_view) { ++writes; });
  PlayerPrefs::UseStore(std::move(store));

  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "x");
  EXPECT_EQ(PlayerPrefs::Store(), raw);
  EXPECT_EQ(raw->GetInt("a"), 1);
  EXPECT_EQ(writes, 2);
}

TEST_F(PlayerPrefsTest, WithoutAStoreGetsGiveDefaultsAndWritesLogOneError) {
  LogCapture cap;
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetFloat("b", 1.0f);
  PlayerPrefs::SetString("c", "x");
  PlayerPrefs::DeleteKey("a");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::GetInt("a", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("b", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("c", "d"), "d");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  // The six changing or saving calls and the four reads together give one error, not one per call.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);

  // A failed open leaves no store and the same single error for later writes.
  std::string notADir = dir.File("file");
  { std::ofstream(notADir) << "x"; }
  cap.Clear();
  EXPECT_FALSE(PlayerPrefs::Open(notADir));
  EXPECT_EQ(PlayerPrefs::Store(), nullptr);
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("a", 2);
  // The filter text keeps other errors, such as one about the failed open, out of the count.
  EXPECT_EQ(cap.Count(LogLevel::Error, "PlayerPrefs"), 1);
}

// Sets or unsets an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string, because the setenv below may invalidate the pointer from getenv.
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist, so it is removed again instead of being left
    // as an empty string.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlayerPrefsDataDirTest, FollowsEnvironmentInOrder) {
  using Opt = std::optional<std::string>;
  struct Case {
    Opt sandbox, xdg, home;
    std::string expected;
  };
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
    // All three are set or unset for each row, so the machine's own HOME cannot leak in; they are
    // restored as the iteration ends.
    ScopedEnv sandbox("SANDBOX_DATA_DIR", c.sandbox), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(PlayerPrefs::DefaultDataDir(), c.expected);
  }
}

}  // namespace
