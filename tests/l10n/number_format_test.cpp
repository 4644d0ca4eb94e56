// Number formatting: the formats, rounding for display, and separators from the locale.
#include "engine/l10n/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/l10n_test_support.h"

using namespace engine;

namespace {

// Checks number formatting by table: a value, a format and separators go in, and the exact text
// must come out. Doubles and whole numbers are tested apart, because whole numbers must keep
// digits that a double would lose. Later tests leave the separators out, so they come from the
// selected locale, or from the invariant set when there is no world or no selection. The no-break
// space is a macro because only literals can be joined to their neighbours at compile time.
#define NBSP "\u00A0"

// These are set up before any test runs, so NumberSeparatorsFor has to work from the code alone,
// with no World.
const NumberSeparators kEnglish = NumberSeparatorsFor("en");
const NumberSeparators kRussian = NumberSeparatorsFor("ru");
const NumberSeparators kSpanish = NumberSeparatorsFor("es");

TEST(NumberFormatTest, FormatsRoundAndSeparate) {
  // Rounding works on the decimal text, not the stored binary value: 2.675 is held as slightly
  // less than 2.675, so rounding the stored value would give 2.67 instead of 2.68. Grouping
  // follows rounding, since 999.995 carries into a fourth whole digit and becomes 1,000.00. The
  // sign is settled last: -0.001 rounds to 0.00 and loses its minus. D padding counts digits
  // without the sign, so -7 with D3 is -007.
  const struct {
    double value;
    const char* format;
    // A reference is enough, because the separator constants outlive the table.
    const NumberSeparators& separators;
    const char* expected;
  } cases[] = {
      // Grouping and decimals, by locale.
      {1234567, "N0", kEnglish, "1,234,567"},
      {1234567, "N0", kSpanish, "1.234.567"},
      {1234567, "N0", kRussian, "1" NBSP "234" NBSP "567"},
      {1234567.891, "N2", kEnglish, "1,234,567.89"},
      {1234567.891, "N2", kRussian, "1" NBSP "234" NBSP "567,89"},
      {1234.5, "N", kEnglish, "1,234.50"},
      {999, "N0", kEnglish, "999"},
      {-1234.5, "N1", kEnglish, "-1,234.5"},
      {1e21, "N0", kEnglish, "1,000,000,000,000,000,000,000"},
      // Half away from zero, on the number as written.
      {2.675, "F2", kEnglish, "2.68"},
      {1.005, "F2", kEnglish, "1.01"},
      {0.125, "F2", kSpanish, "0,13"},
      {2.5, "F0", kEnglish, "3"},
      {-2.5, "F0", kEnglish, "-3"},
      {0.5, "F0", kEnglish, "1"},
      {999.995, "N2", kEnglish, "1,000.00"},
      {9.96, "F1", kEnglish, "10.0"},
      {0.006, "F2", kEnglish, "0.01"},
      {0.0004, "F2", kEnglish, "0.00"},
      {1234.5678, "F", kEnglish, "1234.57"},
      {3, "F3", kEnglish, "3.000"},
      // No minus sign on a zero.
      {-0.001, "F2", kEnglish, "0.00"},
      {-0.0, "F1", kEnglish, "0.0"},
      {-0.4, "D", kEnglish, "0"},
      // Zero padding of whole numbers; fractions are rounded first.
      {12, "D3", kEnglish, "012"},
      {-7, "D3", kEnglish, "-007"},
      {12345, "D3", kEnglish, "12345"},
      {7.5, "D2", kEnglish, "08"},
      {1234567, "D", kRussian, "1234567"},
      // Either case.
      {1234.5, "n0", kEnglish, "1,235"},
      {1.25, "f1", kEnglish, "1.3"},
      // Shortest text that reads back.
      {0.1, "G", kEnglish, "0.1"},
      {1234.5, "", kRussian, "1234,5"},
      {1e21, "G", kEnglish, "1E+21"},
      {-1.5e-7, "g", kEnglish, "-1.5E-07"},
      // Not numbers.
      {std::nan(""), "N2", kEnglish, "NaN"},
      {std::numeric_limits<double>::infinity(), "N0", kEnglish, "Infinity"},
      {-std::numeric_limits<double>::infinity(), "F2", kEnglish, "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
    EXPECT_EQ(FormatNumber(c.value, c.format, c.separators), c.expected);
  }
}

TEST(NumberFormatTest, WholeNumbersAreExactAtAnySize) {
  // The smallest value has no positive counterpart in int64_t, so its digits cannot be had by
  // simply negating it. 9,007,199,254,740,993 is 2^53 + 1; by way of a double it would end in 992.
  const struct {
    int64_t value;
    const char* format;
    const char* expected;
  } cases[] = {
      {std::numeric_limits<int64_t>::min(), "N0", "-9,223,372,036,854,775,808"},
      {std::numeric_limits<int64_t>::max(), "D", "9223372036854775807"},
      {9'007'199'254'740'993, "N0", "9,007,199,254,740,993"},  // one past what a double holds
      {42, "F2", "42.00"},
      {-5, "D4", "-0005"},
      {0, "N2", "0.00"},
      {1000, "G", "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatNumber(c.value, c.format, kEnglish), c.expected);
  }
  // A plain int converts equally well to int64_t and double, so with those two overloads alone the
  // call would be ambiguous.
  EXPECT_EQ(FormatNumber(1234567, "N0", kRussian), "1" NBSP "234" NBSP "567") << "int goes the exact way";
}

TEST(NumberFormatTest, SeparatorsComeFromTheLanguageOfTheCode) {
  // Only the language part decides, in either case and with "-" or "_" before the region: "es_ES"
  // acts as "es" and "RU" as Russian. Unknown and empty codes get a point and a comma. French
  // groups with the narrow no-break space, a different character from NBSP.
  const struct {
    const char* code;
    const char* decimal;
    const char* group;
  } cases[] = {
      {"en", ".", ","},          {"en-GB", ".", ","},      {"es", ",", "."},   {"es_ES", ",", "."},
      {"pt-BR", ",", "."},       {"tr", ",", "."},         {"de", ",", "."},   {"RU", ",", NBSP},
      {"pl", ",", NBSP},         {"fr", ",", "\u202F"},    {"ja", ".", ","},   {"xx", ".", ","},
      {"", ".", ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(NumberSeparatorsFor(c.code), (NumberSeparators{c.decimal, c.group}));
  }
}

TEST(NumberFormatTest, UnknownFormatsAreLoggedOnceAndShowTheNumber) {
  LogCapture cap;
  // In turn: an unknown letter, too many decimals, a negative count, a letter for a count, a count
  // on G, and a trailing space.
  for (const char* bad : {"X2", "N100", "N-1", "Nx", "G5", "F2 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FormatNumber(1234.5, bad, kEnglish), "1234.5");
    EXPECT_EQ(FormatNumber(int64_t{7}, bad, kEnglish), "7");
    // Two calls with the same bad format, one per number type, leave a single log line. The
    // closing quote in the search text keeps one format from matching a longer one.
    EXPECT_EQ(cap.Count(LogLevel::Error, std::string("unknown format '") + bad + "'"), 1);
  }
}

TEST(NumberFormatTest, WithoutAWorldTheSeparatorsAreTheInvariantOnes) {
  // Stops the test if a world is still alive, since its selected locale could then supply the
  // separators.
  ASSERT_EQ(World::CurrentOrNull(), nullptr);
  EXPECT_EQ(SelectedNumberSeparators(), NumberSeparators{});
  EXPECT_EQ(FormatNumber(1234.5, "N1"), "1,234.5");
}

using SelectedLocaleFormat = test::L10nTest;

TEST_F(SelectedLocaleFormat, FollowsTheSelectedLocale) {
  EXPECT_EQ(FormatNumber(1234567, "N0"), "1,234,567") << "nothing selected yet";
  // Must come before the loop: until the locales are loaded, GetLocale returns null and the
  // dereference below would be invalid.
  RunUntilDone(*LocalizationSettings::InitializationOperation());
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {{"en", "1,234,567.50"}, {"ru", "1" NBSP "234" NBSP "567,50"}, {"tr", "1.234.567,50"},
               {"es", "1.234.567,50"}, {"pt", "1.234.567,50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Selecting "en" first repeats the default; that counts as success, so the assertion holds for
    // it too.
    ASSERT_TRUE(LocalizationSettings::SetSelectedLocale(*LocalizationSettings::GetLocale(c.code)));
    EXPECT_EQ(FormatNumber(1234567.5, "N2"), c.expected);
  }
}

}  // namespace
