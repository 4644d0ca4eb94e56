// Localization settings: initialisation timing, the locale table, selection and a bad locales file.
#include <gtest/gtest.h>

#include "engine/routine/routine.h"
#include "tests/support/l10n_test_support.h"

using namespace engine;
using engine::test::L10nTest;

namespace {

using SettingsTest = L10nTest;

// Follows the locale list from file to selection. InitializationOperation starts one shared read,
// a later frame publishes its result, and only then do the locale table, the lookups and the
// default selection hold anything. Tests that need locales therefore run frames through
// RunUntilDone first. The parser is also fed text directly, without frames or files, and a
// coroutine is shown to resume in the frame that publishes the list.
TEST_F(SettingsTest, InitialisationFinishesOnALaterFrameNotInTheCall) {
  auto op = LocalizationSettings::InitializationOperation();
  ASSERT_NE(op, nullptr);
  GiveWorkersTime();
  // However fast the read, nothing lands until a frame runs.
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(LocalizationSettings::AvailableLocales().empty());
  EXPECT_EQ(LocalizationSettings::InitializationOperation(), op) << "a second call starts a second read";

  // The operation is driven only after the checks above, so the count proves that at least one
  // frame was needed to finish it.
  EXPECT_GE(RunUntilDone(*op), 1);
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_EQ(LocalizationSettings::AvailableLocales().size(), 5u);
  // Asking again after completion still returns the finished operation, so a late caller can wait
  // on it without causing another read.
  EXPECT_EQ(LocalizationSettings::InitializationOperation(), op);
}

TEST_F(SettingsTest, LocaleTableFollowsTheFileAndTheNameRule) {
  RunUntilDone(*LocalizationSettings::InitializationOperation());
  const std::vector<Locale> expected = {
      {"English (en)", "en"}, {"Russian (ru)", "ru"},       {"Turkish (tr)", "tr"},
      {"Spanish (es)", "es"}, {"Portuguese (pt)", "pt"},
  };
  EXPECT_EQ(LocalizationSettings::AvailableLocales(), expected);
  for (const Locale& l : LocalizationSettings::AvailableLocales()) EXPECT_TRUE(l.FollowsNameRule()) << l.name;

  // Make builds the name as the plain name, a space and the code in parentheses. The parentheses
  // around the expected Locale keep the comma inside its braces from splitting the macro's
  // arguments.
  EXPECT_EQ(Locale::Make("Russian", "ru"), (Locale{"Russian (ru)", "ru"}));
  // Each pair breaks the rule in its own way: no code suffix, a suffix for another code, nothing
  // before the suffix, and a trailing space after it.
  for (const Locale& bad : {Locale{"Russian", "ru"}, Locale{"Russian (ru)", "tr"}, Locale{" (ru)", "ru"},
                            Locale{"Russian (ru) ", "ru"}}) {
    EXPECT_FALSE(bad.FollowsNameRule()) << "'" << bad.name << "' / " << bad.code;
  }

  ASSERT_NE(LocalizationSettings::GetLocale("tr"), nullptr);
  EXPECT_EQ(LocalizationSettings::GetLocale("tr")->name, "Turkish (tr)");
  ASSERT_NE(LocalizationSettings::GetLocaleByName("Portuguese (pt)"), nullptr);
  EXPECT_EQ(LocalizationSettings::GetLocaleByName("Portuguese (pt)")->code, "pt");
  // Codes match exactly: an unlisted code, another case, a trailing space and an empty code each
  // give null, so callers must check before dereferencing.
  for (const char* missing : {"de", "RU", "ru ", ""}) EXPECT_EQ(LocalizationSettings::GetLocale(missing), nullptr);
  EXPECT_EQ(LocalizationSettings::GetLocaleByName("Russian"), nullptr);
}

TEST_F(SettingsTest, SelectionDefaultsToTheFirstAndRaisesChangesOnly) {
  std::vector<std::string> seen;
  // Added before initialisation, so that the default selection is seen as an event too.
  LocalizationSettings::selectedLocaleChanged().AddListener([&](const Locale& l) { seen.push_back(l.code); });
  EXPECT_FALSE(LocalizationSettings::SelectedLocale().IsValid());

  RunUntilDone(*LocalizationSettings::InitializationOperation());
  EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "en");
  // The first locale in the file becomes the selection, and this counts as a change from the
  // invalid locale held before.
  EXPECT_EQ(seen, std::vector<std::string>{"en"});

  // The listener sees the new selection already in place.
  std::string selectedInListener;
  LocalizationSettings::selectedLocaleChanged().AddListener(
      [&](const Locale&) { selectedInListener = LocalizationSettings::SelectedLocale().code; });
  // GetLocale can be dereferenced here because initialisation has finished and "ru" is in the
  // table.
  EXPECT_TRUE(LocalizationSettings::SetSelectedLocale(*LocalizationSettings::GetLocale("ru")));
  EXPECT_EQ(selectedInListener, "ru");
  EXPECT_TRUE(LocalizationSettings::SetSelectedLocale({"Russian (ru)", "ru"}));  // same again: no event

  LogCapture cap;
  // A well-formed locale that is not in the table is refused with a warning, and the previous
  // selection stays.
  EXPECT_FALSE(LocalizationSettings::SetSelectedLocale({"German (de)", "de"}));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "German (de)"), 1);
  EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "ru");
  // Three calls after initialisation add one entry: the first selects "ru", the second repeats it
  // and the third is refused.
  EXPECT_EQ(seen, (std::vector<std::string>{"en", "ru"}));
}

TEST_F(SettingsTest, MissingOrMalformedLocalesFileLeavesNoLocales) {
  struct Case {
    const char* root;
    const char* problem;
  };
  for (const Case& c : {Case{"NoSuchFolder", "file not found"}, Case{"BrokenLocales", "not valid JSON"}}) {
    SCOPED_TRACE(c.root);
    // The second pass expects its own parse error, which works only if changing the root makes the
    // next InitializationOperation call read again instead of returning the earlier result.
    UseRoot(c.root);
    // Created anew in each pass, so the counts of 1 below cover that pass alone.
    LogCapture cap;
    auto op = LocalizationSettings::InitializationOperation();
    RunUntilDone(*op);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    EXPECT_TRUE(LocalizationSettings::AvailableLocales().empty());
    EXPECT_FALSE(LocalizationSettings::SelectedLocale().IsValid());
    // Built with path operations so that the separators match the ones the platform puts in the
    // logged file name.
    const std::string file = (std::filesystem::path(c.root) / "Localization" / "Locales.json").string();
    EXPECT_EQ(cap.Count(LogLevel::Error, file), 1) << "the log names the file";
    EXPECT_EQ(cap.Count(LogLevel::Error, c.problem), 1);
  }
}

TEST(LocaleListParseTest, AnyMalformedPartFailsTheWholeList) {
  struct Case {
    std::string text;
    const char* problem;
  };
  // Positions in messages count from 0, so a second entry without a code is "locale 1". The number
  // -1e999 is beyond the range of a double and fails the whole text, although it sits in neither
  // "name" nor "code". The 300 nested brackets go past the limit of 256, which bounds how deep the
  // parser descends.
  const Case cases[] = {
      {R"j({ "name": "English (en)", "code": "en" })j", "expected a list"},
      {R"j([ { "name": "English (en)", "code": "en", "order": -1e999 } ])j", "not valid JSON: number overflow"},
      {std::string(300, '[') + std::string(300, ']'), "not valid JSON: nested deeper than 256"},
      {R"j([ "en" ])j", "locale 0: expected an object"},
      {R"j([ { "name": "English (en)", "code": "en" }, { "name": "Russian (ru)" } ])j", "locale 1: \"code\""},
      {R"j([ { "name": "", "code": "en" } ])j", "locale 0: \"name\""},
      {R"j([ { "name": "English (en)", "code": 7 } ])j", "locale 0: \"code\""},
      {R"j([ { "name": "English (en)", "code": "en" }, { "name": "English (en)", "code": "en" } ])j",
       "code 'en' appears twice"},
  };
  for (const Case& c : cases) {
    LocaleListParse p = ParseLocaleList(c.text);
    EXPECT_FALSE(p.ok()) << c.text;
    EXPECT_NE(p.error.find(c.problem), std::string::npos) << c.text << " -> " << p.error;
    // Entries that were read before the bad one are dropped as well: the case that fails at locale
    // 1 has a good locale 0, yet returns none.
    EXPECT_TRUE(p.locales.empty());
  }

  LocaleListParse odd = ParseLocaleList(R"j([ { "name": "Russian", "code": "ru" } ])j");
  EXPECT_TRUE(odd.ok());
  ASSERT_EQ(odd.warnings.size(), 1u) << "a name off the rule is kept, with a warning";
  EXPECT_EQ(odd.locales, std::vector<Locale>{(Locale{"Russian", "ru"})});
}

struct Waiter : Behaviour {
  // Stays -1 until the wait ends; frameCount is then stored, so the test can tell "not resumed"
  // from a real frame.
  int resumedOnFrame = -1;
  Routine WaitForLocales() {
    co_await WaitFor(LocalizationSettings::InitializationOperation());
    resumedOnFrame = Time::frameCount();
  }
};

// The routine waits on the same operation that RunUntilDone drives, since repeated
// InitializationOperation calls return one shared object.
TEST_F(SettingsTest, RoutineCanWaitForInitialisation) {
  auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
  waiter->StartCoroutine(waiter->WaitForLocales());
  EXPECT_EQ(waiter->resumedOnFrame, -1);
  RunUntilDone(*LocalizationSettings::InitializationOperation());
  // The load lands before Update, so the waiting routine goes on in that same frame.
  EXPECT_EQ(waiter->resumedOnFrame, Time::frameCount());
  EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "en");
}

}  // namespace
