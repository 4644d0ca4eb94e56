#pragma once

#include <cstdint>
#include <limits>

namespace game {

/// A whole number held at the int limits.
constexpr int ClampToInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

/// a + b and a - b held at the int limits instead of overflowing: a stored counter never wraps negative.
constexpr int AddSaturating(int a, int b) { return ClampToInt(static_cast<int64_t>(a) + b); }
constexpr int SubtractSaturating(int a, int b) { return ClampToInt(static_cast<int64_t>(a) - b); }

/// The whole part of `value` held at the int limits (a NaN counts as 0).
constexpr int ToCount(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace game
