// String tables: asynchronous loads and their sharing, byte-exact lookups, failed loads, file checks.
#include <gtest/gtest.h>

#include "tests/support/l10n_test_support.h"

using namespace engine;
using engine::test::L10nTest;

namespace {

// Covers string tables from request to lookup. GetTableAsync returns an operation that later
// frames complete; requests for the same table and locale share one load, a loaded table is kept,
// and a failed one is read again on the next request. A request without a locale waits for
// initialisation and then uses the selected one. Lookups compare raw bytes, and the parser is also
// tested directly on text, where one bad part rejects the whole table.
const char* const kTable = "Localization Table";

class StringTableTest : public L10nTest {
 protected:
  // The base set-up goes first, then the locales are loaded, because Load dereferences GetLocale,
  // which gives null until the table of locales is filled.
  void SetUp() override {
    L10nTest::SetUp();
    RunUntilDone(*LocalizationSettings::InitializationOperation());
  }
  /// The table in a locale, loaded to the end.
  std::shared_ptr<const StringTable> Load(const char* code) {
    auto op = LocalizationSettings::StringDatabase().GetTableAsync(kTable, *LocalizationSettings::GetLocale(code));
    RunUntilDone(*op);
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. After a
    // failure the caller may therefore receive null and has to check for it.
    EXPECT_TRUE(op->succeeded()) << code;
    return op->table();
  }
};

TEST_F(StringTableTest, LoadFinishesOnALaterFrameAndTwoRequestsShareIt) {
  auto& db = LocalizationSettings::StringDatabase();
  // One request names no locale and the other names the selected one. Both resolve to "en", so
  // they must end in the same load.
  auto first = db.GetTableAsync(kTable);
  auto second = db.GetTableAsync(kTable, LocalizationSettings::SelectedLocale());
  GiveWorkersTime();
  EXPECT_FALSE(first->isDone());
  // Until the operation is done the table is null, so isDone has to be checked first.
  EXPECT_EQ(first->table(), nullptr);

  EXPECT_GE(RunUntilDone(*first), 1);
  ASSERT_TRUE(first->succeeded());
  // Only the first operation was driven, so the second can be finished only if both hang on the
  // same load.
  EXPECT_TRUE(second->isDone()) << "one load serves both requests";
  EXPECT_EQ(second->table(), first->table());
  EXPECT_EQ(first->table()->localeCode(), "en");
  EXPECT_EQ(first->table()->tableName(), kTable);

  // Loaded tables are kept: a later request is done at once with the same table.
  auto again = db.GetTableAsync(kTable);
  EXPECT_TRUE(again->isDone());
  EXPECT_EQ(again->table(), first->table());

  // Another locale is a table of its own.
  auto ru = db.GetTableAsync(kTable, *LocalizationSettings::GetLocale("ru"));
  // Tables are kept per name and locale: the finished English table does not satisfy a Russian
  // request, which needs frames of its own.
  EXPECT_FALSE(ru->isDone());
  RunUntilDone(*ru);
  ASSERT_NE(ru->table(), nullptr);
  EXPECT_NE(ru->table(), first->table());
  EXPECT_EQ(ru->table()->localeCode(), "ru");
}

// Uses the base fixture because StringTableTest would already have loaded the locales. Nothing
// here starts initialisation explicitly, so the table request itself has to bring it about before
// "en" can be chosen.
TEST_F(L10nTest, DefaultLocaleRequestWaitsForInitialisation) {
  auto op = LocalizationSettings::StringDatabase().GetTableAsync(kTable);
  EXPECT_FALSE(op->isDone());
  RunUntilDone(*op);
  ASSERT_TRUE(op->succeeded());
  EXPECT_EQ(op->table()->localeCode(), "en");
  EXPECT_EQ(op->locale().code, "en");
  EXPECT_TRUE(LocalizationSettings::InitializationOperation()->isDone());
}

TEST_F(StringTableTest, KeysMatchByteForByte) {
  struct Case {
    const char* locale;
    std::string key;
    // Null and empty text differ: null expects no entry, while "" expects an entry whose value is
    // empty, as with Empty_value in Spanish.
    const char* value;  // null: a miss
  };
  // Keys that look alike can differ in bytes: é is C3 A9 as one code point but 65 CC 81 as e plus
  // an accent, and only the first spelling is in the table. Escapes fix the bytes where an editor
  // might silently change them.
  const Case cases[] = {
      {"en", "\xD0\xA1rystal_died", "The crystal is destroyed"},  // Cyrillic С (U+0421)
      {"ru", "Сrystal_died", "Кристалл разрушен"},
      {"en", "Crystal_died", nullptr},  // Latin C
      {"en", "сrystal_died", nullptr},  // lower-case Cyrillic: no case folding
      {"en", "Сrystal_died ", nullptr},
      {"en", "Caf\xC3\xA9", "Café"},  // é as one code point
      {"en", "Cafe\xCC\x81", nullptr},  // e + combining acute: no normalisation
      {"en", "Coins_reward", "<color=#FFD700>+{0}</color> coins"},  // tags and placeholders verbatim
      {"tr", "Coins_reward", "<color=#FFD700>+{0}</color> altın"},
      {"pt", "Level_start", "Nível {0}"},
      {"tr", "Level_start", nullptr},  // no Turkish text: the caller picks the fallback
      {"es", "Empty_value", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " / " + c.key);
    auto table = Load(c.locale);
    ASSERT_NE(table, nullptr);
    const StringTableEntry* entry = table->GetEntry(c.key);
    // A marker value, so that a failed TryGet can be seen to leave the caller's string alone.
    std::string out = "untouched";
    if (c.value) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->key, c.key);
      EXPECT_EQ(entry->value, c.value);
      EXPECT_TRUE(table->TryGet(c.key, out));
      EXPECT_EQ(out, c.value);
      EXPECT_EQ(table->GetLocalizedString(c.key), c.value);
    } else {
      EXPECT_EQ(entry, nullptr);
      EXPECT_FALSE(table->TryGet(c.key, out));
      EXPECT_EQ(out, "untouched");
      // A miss gives the same empty string as an entry with empty text. Code that must tell them
      // apart needs GetEntry or TryGet.
      EXPECT_EQ(table->GetLocalizedString(c.key), "");
    }
  }
  // The count belongs to the locale, not the file: a key without text in that locale, such as
  // Level_start in Turkish, is not in its table.
  EXPECT_EQ(Load("en")->keyCount(), 5);
  EXPECT_EQ(Load("tr")->keyCount(), 4);
}

TEST_F(StringTableTest, MissingOrMalformedTableFailsAndNamesTheFile) {
  struct Case {
    const char* table;
    const char* problem;
  };
  for (const Case& c : {Case{"No Such Table", "file not found"}, Case{"Broken Table", "not valid JSON"},
                        Case{"Misshapen Table", "\"entries\" must be a list"}}) {
    SCOPED_TRACE(c.table);
    LogCapture cap;
    auto op = LocalizationSettings::StringDatabase().GetTableAsync(c.table);
    RunUntilDone(*op);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    EXPECT_EQ(op->table(), nullptr);
    // Counted before the retry below, which reads the file again and could log the error a second
    // time.
    EXPECT_EQ(cap.Count(LogLevel::Error, std::string(c.table) + ".json"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.problem), 1);

    // A failure is not kept: asking again reads the file again.
    auto retry = LocalizationSettings::StringDatabase().GetTableAsync(c.table);
    // The first operation is still held in op, so a new one cannot reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(retry, op);
    EXPECT_FALSE(retry->isDone());
    RunUntilDone(*retry);
    EXPECT_FALSE(retry->succeeded());
  }
}

TEST_F(L10nTest, RequestWithNoLocaleFailsOnALaterFrame) {
  // With no locales file initialisation fails and nothing is selected, so a request without a
  // locale has none to fall back on.
  UseRoot("NoSuchFolder");
  LogCapture cap;
  auto op = LocalizationSettings::StringDatabase().GetTableAsync(kTable);
  RunUntilDone(*op);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->succeeded());
  EXPECT_EQ(cap.Count(LogLevel::Error, "no locale to load it in"), 1);

  // An empty table name fails even when a locale is given. The failure still waits for a frame, so
  // callers can treat it like any other load.
  auto unnamed = LocalizationSettings::StringDatabase().GetTableAsync("", {"English (en)", "en"});
  EXPECT_FALSE(unnamed->isDone());
  RunUntilDone(*unnamed);
  EXPECT_FALSE(unnamed->succeeded());
}

TEST(StringTableParseTest, MalformedPartsFailTheTable) {
  struct Case {
    std::string text;
    const char* problem;
  };
  // Messages give the entry's position from 0 and add the key once it is known. Each locale's
  // value is checked, not just the requested one: a bad "ru" value fails a parse for "en". A
  // repeated key fails even when neither entry has text. The ill-formed case is an ordinary
  // literal because a raw one would keep \xC3 as four characters; that byte needs a continuation
  // byte after it, and "(" is not one.
  const Case cases[] = {
      {R"([])", "expected an object"},
      {R"({ "table": 3, "entries": [] })", "\"table\" must be a string"},
      {R"({ "table": "T" })", "\"entries\" must be a list"},
      {R"({ "entries": [ 1 ] })", "entry 0: expected an object"},
      {R"({ "entries": [ { "values": { "en": "a" } } ] })", "entry 0: \"key\""},
      {R"({ "entries": [ { "key": "", "values": { "en": "a" } } ] })", "entry 0: \"key\""},
      {R"({ "entries": [ { "key": "A", "values": [ "a" ] } ] })", "entry 0 ('A'): \"values\""},
      {R"({ "entries": [ { "key": "A", "values": { "en": "a", "ru": 5 } } ] })", "the 'ru' value is not text"},
      {R"({ "entries": [ { "key": "A", "values": {} }, { "key": "A", "values": {} } ] })",
       "entry 1: key 'A' repeats entry 0"},
      {"{ \"entries\": [ { \"key\": \"\xC3(\", \"values\": {} } ] }", "not valid JSON"},  // ill-formed UTF-8
      {R"({ "entries": [], "revision": 1e400 })", "not valid JSON: number overflow"},
      {"{ \"entries\": [" + std::string(300, '[') + std::string(300, ']') + "] }", "not valid JSON: nested deeper than 256"},
  };
  for (const Case& c : cases) {
    StringTableParse p = ParseStringTable(c.text, "T", "en");
    EXPECT_FALSE(p.ok()) << c.text;
    EXPECT_NE(p.error.find(c.problem), std::string::npos) << c.text << " -> " << p.error;
    EXPECT_EQ(p.table, nullptr);
  }

  // A differing table name gives a warning, not an error, and an empty entry list is a valid table
  // with no keys.
  StringTableParse renamed = ParseStringTable(R"({ "table": "Other", "entries": [] })", "T", "en");
  ASSERT_TRUE(renamed.ok());
  EXPECT_EQ(renamed.table->keyCount(), 0);
  EXPECT_EQ(renamed.warnings.size(), 1u) << "a table name unlike its file's is reported";
}

}  // namespace
