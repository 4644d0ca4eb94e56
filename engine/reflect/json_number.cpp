#include "engine/reflect/json_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine::detail {

Json FloatToJson(float value) {
  if (!std::isfinite(value)) return nullptr;  // JSON has no infinities
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  // The shortest float digits, read as a double, print back as the same digits.
  return std::strtod(buf, nullptr);
}

}  // namespace engine::detail
