// Typed values, defaults, replacement, deletion, persistence and bad files of one store.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

// Checks a PreferenceStore against a real file in a temp folder. A table of cases pairs a key and
// a write with what each typed getter should then return, and one test runs every row twice, on
// the live store and after a reopen, so a value has to survive on disk as well as in the open
// store. Further tests cover deletion, Save, the write observer, and opening at paths that are
// missing or unusable.
constexpr int kIntDefault = -12345;
constexpr float kFloatDefault = -0.5f;
// No case stores this or either default above, so reading one back means that the getter fell
// back.
const std::string kStringDefault = "<default>";

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = PreferenceStore::Open(dir.File("prefs.sqlite"));
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use store without
    // a null check.
    ASSERT_NE(store, nullptr);
  }
  void Reopen() {
    // Closes the old store first; a plain assignment would open the second one while the first
    // still held the file.
    store.reset();
    store = PreferenceStore::Open(dir.File("prefs.sqlite"));
    ASSERT_NE(store, nullptr);
  }

  test::TempDir dir;
  // Declared after dir so that it is destroyed first, closing the file before the folder goes.
  std::unique_ptr<PreferenceStore> store;
};

// What a key should read back as through each getter (nullopt: the getter's default).
struct Expected {
  // At most one of the three is set in each case, as a key holds one value of one type; with none
  // set the key must be absent.
  std::optional<int> asInt;
  std::optional<float> asFloat;
  std::optional<std::string> asString;
};

// Asks all three getters about the same key, so a value of one type must also look absent through
// the other two.
void ExpectReads(PreferenceStore& s, const std::string& key, const Expected& e) {
  EXPECT_EQ(s.GetInt(key, kIntDefault), e.asInt.value_or(kIntDefault));
  float f = s.GetFloat(key, kFloatDefault);
  float want = e.asFloat.value_or(kFloatDefault);
  // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct read.
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(f));
  } else {
    EXPECT_EQ(f, want);
    // -0.0f == 0.0f is true, so a lost sign shows up only here.
    EXPECT_EQ(std::signbit(f), std::signbit(want));
  }
  EXPECT_EQ(s.GetString(key, kStringDefault), e.asString.value_or(kStringDefault));
  // Tests whether the optionals are filled, not their values, so a stored 0 or "" still counts as
  // an existing key.
  EXPECT_EQ(s.HasKey(key), e.asInt || e.asFloat || e.asString);
}

struct ValueCase {
  const char* name;
  std::string key;
  std::function<void(PreferenceStore&, const std::string&)> set;
  Expected expected;
};

std::vector<ValueCase> ValueCases() {
  std::string big(1 << 20, '\0');
  // The repeating alphabet exposes misplaced blocks: text shifted by 4096 bytes is off by 14
  // letters (4096 % 26).
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  // The explicit length keeps all 4 bytes; without it the string would end at the first zero byte,
  // as "a".
  const std::string nul("a\0b\0", 4);
  // If it were pasted into a quoted SQL literal, this would end the literal and drop the table; it
  // must come back as plain data.
  const std::string hostile = "x'); DROP TABLE prefs; --";
  // The inner lambda captures v by value because it runs after this helper and ValueCases have
  // returned.
  auto setInt = [](int v) { return [v](PreferenceStore& s, const std::string& k) { ASSERT_TRUE(s.SetInt(k, v)); }; };
  auto setFloat = [](float v) { return [v](PreferenceStore& s, const std::string& k) { ASSERT_TRUE(s.SetFloat(k, v)); }; };
  auto setString = [](std::string v) {
    return [v](PreferenceStore& s, const std::string& k) { ASSERT_TRUE(s.SetString(k, v)); };
  };
  return {
      {"missing", "nothing", [](PreferenceStore&, const std::string&) {}, {}},
      {"int", "i", setInt(42), {42, {}, {}}},
      {"int min", "i", setInt(INT_MIN), {INT_MIN, {}, {}}},
      {"int max", "i", setInt(INT_MAX), {INT_MAX, {}, {}}},
      {"int zero", "i", setInt(0), {0, {}, {}}},
      {"float", "f", setFloat(0.1f), {{}, 0.1f, {}}},
      {"float integral", "f", setFloat(3.0f), {{}, 3.0f, {}}},
      {"float negative zero", "f", setFloat(-0.0f), {{}, -0.0f, {}}},
      {"float smallest", "f", setFloat(std::numeric_limits<float>::denorm_min()),
       {{}, std::numeric_limits<float>::denorm_min(), {}}},
      {"float infinity", "f", setFloat(-INFINITY), {{}, -INFINITY, {}}},
      {"float nan", "f", setFloat(NAN), {{}, NAN, {}}},
      {"string", "s", setString("hello"), {{}, {}, "hello"}},
      {"string empty", "s", setString(""), {{}, {}, ""}},
      {"string numeric", "s", setString("17"), {{}, {}, "17"}},
      {"string with nul bytes", "s", setString(nul), {{}, {}, nul}},
      {"string utf8", "s", setString("héllo ✓ 日本"), {{}, {}, "héllo ✓ 日本"}},
      {"string 1 MiB", "s", setString(big), {{}, {}, big}},
      {"hostile key and value", hostile, setString(hostile), {{}, {}, hostile}},
      {"empty key", "", setInt(5), {5, {}, {}}},
      {"key with nul byte", std::string("k\0x", 3), setInt(6), {6, {}, {}}},
      {"int replaced by string", "k",
       [](PreferenceStore& s, const std::string& k) {
         s.SetInt(k, 1);
         s.SetString(k, "now text");
       },
       {{}, {}, "now text"}},
      {"string replaced by float", "k",
       [](PreferenceStore& s, const std::string& k) {
         s.SetString(k, "text");
         s.SetFloat(k, 2.5f);
       },
       {{}, 2.5f, {}}},
      {"float replaced by int", "k",
       [](PreferenceStore& s, const std::string& k) {
         s.SetFloat(k, 2.5f);
         s.SetInt(k, 9);
       },
       {9, {}, {}}},
      {"same type overwritten", "k",
       [](PreferenceStore& s, const std::string& k) {
         // 5000 characters replaced by 5: nothing of the longer value may remain behind the
         // shorter one.
         s.SetString(k, std::string(5000, 'x'));
         s.SetString(k, "short");
       },
       {{}, {}, "short"}},
  };
}

TEST_F(PreferenceStoreTest, ValuesReadBackByTypeAndSurviveReopen) {
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    // The cases share one file and many reuse a key such as "i" or "k", so each must start from an
    // empty store.
    ASSERT_TRUE(store->DeleteAll());
    c.set(*store, c.key);
    ExpectReads(*store, c.key, c.expected);
    EXPECT_FALSE(store->HasKey(c.key + "?"));  // no prefix or neighbour matches
    Reopen();
    ExpectReads(*store, c.key, c.expected);
  }
}

TEST_F(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEverything) {
  store->SetInt("a", 1);
  store->SetFloat("b", 2.0f);
  store->SetString("c", "3");

  EXPECT_TRUE(store->DeleteKey("b"));
  // Deleting a key that does not exist counts as success.
  EXPECT_TRUE(store->DeleteKey("never set"));
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetFloat("b", 7.0f), 7.0f);
  EXPECT_EQ(store->GetString("c"), "3");

  store->SetInt("b", 4);  // a deleted key can be set again, with any type
  EXPECT_EQ(store->GetInt("b"), 4);

  EXPECT_TRUE(store->DeleteAll());
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(store->HasKey(key)) << key;
  // Repeats the check from the file, since a deletion seen only by the open store would bring the
  // keys back here.
  Reopen();
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(store->HasKey(key)) << key;
}

TEST_F(PreferenceStoreTest, SaveKeepsValuesAndTheStoreUsable) {
  store->SetString("PLAYER_DATA", R"({"level":3})");
  EXPECT_TRUE(store->Save());
  // Set after Save and followed by a reopen with no second Save, so a value must persist without
  // that call.
  store->SetInt("after", 1);
  Reopen();
  EXPECT_EQ(store->GetString("PLAYER_DATA"), R"({"level":3})");
  EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_F(PreferenceStoreTest, WriteObserverSeesEverySuccessfulWriteAndNoRead) {
  std::vector<std::string> writes;
  store->SetWriteObserver([&](std::string_view key) { writes.emplace_back(key); });

  store->SetInt("a", 1);
  store->SetFloat("b", 1.0f);
  store->SetString("c", "x");
  store->SetString("c", "y");
  store->GetInt("a");
  store->GetFloat("b");
  store->GetString("c");
  store->HasKey("a");
  store->DeleteKey("a");
  store->DeleteAll();

  // Ten calls give six entries: the four reads add none, overwriting "c" reports it again, and
  // DeleteAll reports an empty key.
  EXPECT_EQ(writes, (std::vector<std::string>{"a", "b", "c", "c", "a", ""}));

  store->SetWriteObserver(nullptr);
  store->SetInt("a", 2);
  EXPECT_EQ(writes.size(), 6u);
}

TEST(PreferenceStoreOpenTest, CreatesMissingFolders) {
  test::TempDir dir;
  std::string path = (dir.Path() / "a" / "b" / "prefs.sqlite").string();
  auto store = PreferenceStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->SetInt("x", 1));
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A file that is not a database, or a path that cannot hold one, gives null and an error naming it.
TEST(PreferenceStoreOpenTest, BadFilesGiveNullAndALoggedError) {
  test::TempDir dir;

  std::string garbage = dir.File("garbage.sqlite");
  {
    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::ofstream out(garbage, std::ios::binary);
    for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(rng()));
  }
  std::string folder = dir.File("folder.sqlite");
  std::filesystem::create_directory(folder);
  // The parent of this path is a regular file, so no folder can be created there.
  std::string underFile = (std::filesystem::path(garbage) / "prefs.sqlite").string();

  for (const std::string& path : {garbage, folder, underFile}) {
    SCOPED_TRACE(path);
    // A new capture for each path: underFile begins with garbage's path, so in a shared one its
    // error would also match garbage.
    LogCapture cap;
    EXPECT_EQ(PreferenceStore::Open(path), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, path), 1);
  }

  // The bad file is left as it was, not replaced by an empty database.
  EXPECT_EQ(std::filesystem::file_size(garbage), 8192u);
}

}  // namespace
