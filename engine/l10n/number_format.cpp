/*
 * Formats numbers as text by working on decimal digits instead of floating-point arithmetic. A
 * format string becomes a Format, the value becomes a Decimal (sign, digits, position of the
 * point), and Render rounds, groups or pads those digits and puts in the separators. Doubles enter
 * through their shortest round-trip digits and integers through their exact ones, so both share
 * the same rounding. Overloads without separators take those of the selected locale.
 */
#include "engine/l10n/number_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/l10n/localization_settings.h"

namespace engine {
namespace {

// Both spaces take more than one byte in UTF-8, so separators are handled as strings, not single
// characters.
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";

struct LanguageSeparators {
  std::string_view language;
  const char* decimal;
  const char* group;
};

// Languages that differ from "." and ","; matched on the language part of the code only.
constexpr std::array kLanguages = {
    LanguageSeparators{"da", ",", "."},  LanguageSeparators{"de", ",", "."},
    LanguageSeparators{"el", ",", "."},  LanguageSeparators{"es", ",", "."},
    LanguageSeparators{"hr", ",", "."},  LanguageSeparators{"id", ",", "."},
    LanguageSeparators{"it", ",", "."},  LanguageSeparators{"nl", ",", "."},
    LanguageSeparators{"pt", ",", "."},  LanguageSeparators{"ro", ",", "."},
    LanguageSeparators{"sl", ",", "."},  LanguageSeparators{"sr", ",", "."},
    LanguageSeparators{"tr", ",", "."},  LanguageSeparators{"vi", ",", "."},
    LanguageSeparators{"be", ",", kNoBreakSpace}, LanguageSeparators{"bg", ",", kNoBreakSpace},
    LanguageSeparators{"cs", ",", kNoBreakSpace}, LanguageSeparators{"et", ",", kNoBreakSpace},
    LanguageSeparators{"fi", ",", kNoBreakSpace}, LanguageSeparators{"hu", ",", kNoBreakSpace},
    LanguageSeparators{"kk", ",", kNoBreakSpace}, LanguageSeparators{"lt", ",", kNoBreakSpace},
    LanguageSeparators{"lv", ",", kNoBreakSpace}, LanguageSeparators{"nb", ",", kNoBreakSpace},
    LanguageSeparators{"no", ",", kNoBreakSpace}, LanguageSeparators{"pl", ",", kNoBreakSpace},
    LanguageSeparators{"ru", ",", kNoBreakSpace}, LanguageSeparators{"sk", ",", kNoBreakSpace},
    LanguageSeparators{"sv", ",", kNoBreakSpace}, LanguageSeparators{"uk", ",", kNoBreakSpace},
    LanguageSeparators{"fr", ",", kNarrowNoBreakSpace},
};

enum class Style { Shortest, Grouped, Fixed, Whole };

// `precision` means decimals for Grouped and Fixed, the minimum digit count for Whole, and nothing
// for Shortest.
struct Format {
  Style style = Style::Shortest;
  int precision = 0;
};

// Logs each distinct format text once per process, since a bad format is likely to be used every
// frame; the lock guards the shared set.
void ReportBadFormat(std::string_view format) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard lock(mutex);
  if (reported.insert(std::string(format)).second)
    Log::Error("FormatNumber: unknown format '{}' (use N, F or D with 0 to 99 digits, or G); showing the number as is",
               format);
}

Format ParseFormat(std::string_view text) {
  if (text.empty()) return {};
  Format f;
  switch (text[0]) {
    case 'N': case 'n': f = {Style::Grouped, 2}; break;
    case 'F': case 'f': f = {Style::Fixed, 2}; break;
    case 'D': case 'd': f = {Style::Whole, 0}; break;
    case 'G': case 'g':
      // "G" takes no digits, so something like "G3" falls through and is reported as unknown.
      if (text.size() == 1) return {};
      [[fallthrough]];
    default: ReportBadFormat(text); return {};
  }
  const std::string_view digits = text.substr(1);
  if (digits.empty()) return f;
  // Two digits at most gives the 0 to 99 range and means std::stoi below can't fail; a sign or
  // space is refused too.
  if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    ReportBadFormat(text);
    return {};
  }
  f.precision = std::stoi(std::string(digits));
  return f;
}

// A non-negative decimal: digits d1 d2 ... with the point after the first `point` of them (point may be
// zero or negative for numbers below 0.1, or past the digits for trailing zeros).
struct Decimal {
  // For example, 2.675 is digits "2675" with point 1, and 0.05 is digits "5" with point -1.
  bool negative = false;
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
  // Positions outside the stored digits read as '0', which supplies both the zeros after a small
  // number's point and trailing ones.
  char DigitAt(int i) const { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0'; }

  // Keeps `decimals` digits after the point, rounding half away from zero.
  void Round(int decimals) {
    // `keep` is how many stored digits survive. 2.675 to 2 decimals keeps 3; the next digit is 5,
    // so "267" becomes "268".
    const int keep = point + decimals;
    if (keep >= static_cast<int>(digits.size())) return;
    // The first digit lies beyond the one that decides rounding, so the result is zero: 0.05 to 0
    // decimals has keep -1.
    if (keep < 0) {
      digits.assign(1, '0');
      point = 1;
      return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    // With keep 0 this leaves no digits at all, which IsZero and DigitAt both treat as zero.
    if (!up) return;
    int i = keep - 1;
    // Carries through trailing nines. 9.99 to 1 decimal keeps "99", which turns to "00" and then
    // "100" with point 2, read as 10.0.
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      // Every kept digit carried to 0: one more digit in front.
      digits.push_back('0');
      digits[0] = '1';
      ++point;
    }
  }

  std::string IntegerPart() const {
    std::string out;
    for (int i = 0; i < point; ++i) out += DigitAt(i);
    const size_t first = out.find_first_not_of('0');
    // A point at or before the first digit leaves `out` empty, which still has to show as "0".
    return first == std::string::npos ? "0" : out.substr(first);
  }
  std::string FractionPart(int decimals) const {
    std::string out;
    // For 0.05 with 2 decimals this reads positions -1 and 0, giving "05".
    for (int i = 0; i < decimals; ++i) out += DigitAt(point + i);
    return out;
  }
};

Decimal FromDouble(double value) {
  // Shortest round-trip digits, e.g. "2.675e+00".
  std::array<char, 64> buf{};
  // Needs a finite value: the text for NaN or infinity has no exponent to split at, so
  // FormatNumber handles those first.
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::abs(value), std::chars_format::scientific);
  const std::string_view text(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const size_t e = text.find('e');
  Decimal d;
  d.negative = std::signbit(value);
  for (char c : text.substr(0, e))
    if (c != '.') d.digits += c;
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  // std::from_chars does not accept a leading plus sign.
  if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  // Scientific form has one digit before its point, so exponent 0 means point 1.
  d.point = exponent + 1;
  return d;
}

Decimal FromInteger(int64_t value) {
  Decimal d;
  d.negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude doesn't
  // fit the signed type.
  const uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  d.digits = std::to_string(magnitude);
  d.point = static_cast<int>(d.digits.size());
  return d;
}

std::string Grouped(const std::string& integer, const std::string& group) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    // A mark goes wherever a multiple of three digits remains: "1234567" gets one before the 2 and
    // one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += group;
    out += integer[i];
  }
  return out;
}

// Shortest form: plain between 1e-5 and 1e15, else d.dddE+XX.
std::string Shortest(const Decimal& d, const NumberSeparators& sep) {
  const int exponent = d.point - 1;
  const size_t n = d.digits.size();
  std::string out;
  if (exponent >= -5 && exponent < 15) {
    out = d.IntegerPart();
    // Digits left over after the point: 1234.5 has 5 digits and point 4, so 1 decimal.
    const int decimals = std::max(0, static_cast<int>(n) - d.point);
    if (decimals > 0) out += sep.decimal + d.FractionPart(decimals);
  } else {
    out = d.digits.substr(0, 1);
    if (n > 1) out += sep.decimal + d.digits.substr(1);
    const int mag = std::abs(exponent);
    // The exponent has at least two digits: 1.5e-7 reads "1.5E-07" and 1e20 reads "1E+20".
    out += (exponent < 0 ? "E-" : "E+") + std::string(mag < 10 ? "0" : "") + std::to_string(mag);
  }
  return out;
}

std::string Render(Decimal d, const Format& f, const NumberSeparators& sep) {
  std::string body;
  if (f.style == Style::Shortest) {
    body = Shortest(d, sep);
  } else {
    // For Whole the precision is a width, so it must not reach Round as decimals.
    const int decimals = f.style == Style::Whole ? 0 : f.precision;
    d.Round(decimals);
    std::string integer = d.IntegerPart();
    if (f.style == Style::Grouped) integer = Grouped(integer, sep.group);
    // Padding counts digits only, as the sign is added last: -42 with "D5" gives "-00042".
    if (f.style == Style::Whole && static_cast<int>(integer.size()) < f.precision)
      integer.insert(0, static_cast<size_t>(f.precision) - integer.size(), '0');
    body = integer;
    if (decimals > 0) body += sep.decimal + d.FractionPart(decimals);
  }
  // Tested after rounding, so -0.004 with "F2" gives "0.00"; negative zero loses its sign here as
  // well.
  return (d.negative && !d.IsZero() ? "-" : "") + body;
}

}  // namespace

NumberSeparators NumberSeparatorsFor(std::string_view localeCode) {
  // Without a "-" or "_" the whole code is the language; "pt-BR" is cut to "pt".
  std::string language(localeCode.substr(0, localeCode.find_first_of("-_")));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const LanguageSeparators& l : kLanguages)
    if (l.language == language) return {l.decimal, l.group};
  return {};
}

NumberSeparators SelectedNumberSeparators() {
  // Lets numbers be formatted outside a world, where there is no selection to ask for.
  if (!World::CurrentOrNull()) return {};
  return NumberSeparatorsFor(LocalizationSettings::SelectedLocale().code);
}

std::string FormatNumber(double value, std::string_view format, const NumberSeparators& separators) {
  // Parsed before the NaN and infinity checks, so a bad format is reported for those values too.
  const Format f = ParseFormat(format);
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return Render(FromDouble(value), f, separators);
}

std::string FormatNumber(int64_t value, std::string_view format, const NumberSeparators& separators) {
  return Render(FromInteger(value), ParseFormat(format), separators);
}

std::string FormatNumber(double value, std::string_view format) {
  return FormatNumber(value, format, SelectedNumberSeparators());
}

std::string FormatNumber(int64_t value, std::string_view format) {
  return FormatNumber(value, format, SelectedNumberSeparators());
}

}  // namespace engine
