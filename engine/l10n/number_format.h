#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// How a language writes numbers: the decimal mark and the mark between groups of three digits.
struct NumberSeparators {
  std::string decimal = ".";
  std::string group = ",";
  bool operator==(const NumberSeparators&) const = default;
};

/// The separators of a locale code ("ru", "pt-BR", "es_ES"; matched by language). Unknown or empty
/// codes get "." and ",".
NumberSeparators NumberSeparatorsFor(std::string_view localeCode);
/// The separators of the selected locale (of the current world), or "." and "," with none.
NumberSeparators SelectedNumberSeparators();

/// Formats a number for display. Formats: "N<k>" grouped thousands with k decimals, "F<k>" fixed k
/// decimals, "D<k>" a whole number zero-padded to k digits (letters either case, k 0 to 99; N and F
/// default to 2 decimals, D to no padding); "G" or "" the shortest text that reads back as the number.
/// Rounding is half away from zero on the number as written in shortest form (2.675 -> "2.68"), and D
/// rounds to a whole number the same way. A result that rounds to zero has no minus sign. NaN and the
/// infinities read "NaN", "Infinity" and "-Infinity". An unknown format is logged and gives "G".
std::string FormatNumber(double value, std::string_view format, const NumberSeparators& separators);
/// Whole numbers are formatted exactly, however large.
std::string FormatNumber(int64_t value, std::string_view format, const NumberSeparators& separators);
/// The same with the selected locale's separators.
std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(int64_t value, std::string_view format);
/// Any other integer goes through the exact whole-number path.
inline std::string FormatNumber(int value, std::string_view format) {
  return FormatNumber(static_cast<int64_t>(value), format);
}
inline std::string FormatNumber(int value, std::string_view format, const NumberSeparators& separators) {
  return FormatNumber(static_cast<int64_t>(value), format, separators);
}

}  // namespace engine
