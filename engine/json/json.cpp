/*
 * Parses JSON text and converts its values with checks, turning faults into error text for the
 * caller. Text passes a nesting check and then the library's parser in ParseJson; ReadJson hands
 * the resulting document to InterpretJson, which runs the caller's reader. Inside a reader, the
 * detail helpers stop with a JsonFault that InterpretJson catches, so they belong under such a
 * call. The JsonTo conversions return false with a reason instead, and write their output only on
 * success.
 */
#include "engine/json/json.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace engine {

namespace {

// Deepest nesting of the text, not counting brackets inside strings; stops early past the limit.
int NestingDepth(std::string_view text) {
  // Only depth is counted, not whether brackets match; unbalanced text is left for the parser to
  // refuse.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so in "a\"[" the inner quote doesn't end the string and the
        // bracket isn't counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > kMaxJsonDepth) return deepest;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace

std::string JsonError::Message() const {
  if (source.empty()) return what;
  return fmt::format("{}: {}", source, what);
}

std::string JsonExceptionText(const std::exception& e) {
  std::string what = e.what();
  // The library prefixes "[json.exception.kind.N] ".
  if (what.rfind("[json.exception.", 0) == 0) {
    auto close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  return what;
}

bool ParseJson(std::string_view text, Json& out, std::string& error) {
  // Runs before parsing, so no tree is built for text that is nested too deep.
  if (NestingDepth(text) > kMaxJsonDepth) {
    error = fmt::format("nested deeper than {} levels", kMaxJsonDepth);
    return false;
  }
  try {
    // A throw happens before the assignment, so `out` keeps its old value on failure.
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::exception& e) {
    error = JsonExceptionText(e);
    return false;
  }
}

bool InterpretJson(const Json& doc, std::string_view source, const JsonInterpreter& read, JsonError& error) {
  error.source = std::string(source);
  error.what.clear();
  try {
    // The reader writes its reason straight into error.what; one that returns false without a
    // reason gets the general text below. Exceptions of other types pass through to the caller.
    if (read(doc, error.what)) return true;
    if (error.what.empty()) error.what = "not in the expected form";
  } catch (const Json::exception& e) {
    error.what = JsonExceptionText(e);
  } catch (const JsonFault& f) {
    error.what = f.what;
  }
  return false;
}

bool ReadJson(std::string_view text, std::string_view source, const JsonInterpreter& read, JsonError& error) {
  Json doc;
  error.source = std::string(source);
  if (!ParseJson(text, doc, error.what)) return false;
  return InterpretJson(doc, source, read, error);
}

bool ReadJsonFile(const std::filesystem::path& file, Json& out, JsonError& error) {
  error.source = file.string();
  error.what.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error.what = "cannot open the file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error.what = "cannot read the file";
    return false;
  }
  return ParseJson(text.str(), out, error.what);
}

bool JsonTo(const Json& j, double& out, std::string& why) {
  if (!j.is_number()) {
    why = std::string("expected a number, got ") + j.type_name();
    return false;
  }
  // Integers are accepted too, and very large ones are rounded to the nearest double.
  const double d = j.get<double>();
  if (!std::isfinite(d)) {
    why = fmt::format("{} is not a finite number", d);
    return false;
  }
  out = d;
  return true;
}

bool JsonTo(const Json& j, float& out, std::string& why) {
  double d = 0;
  if (!JsonTo(j, d, why)) return false;
  constexpr double kMax = std::numeric_limits<float>::max();
  // Up to half a step past the largest float still rounds to it (its shortest text reads back above it).
  constexpr double kRoundsToMax = kMax + 0x1p103;
  // 3.4028235e38 is slightly above the largest float but within half a step, so it is accepted;
  // 3.41e38 is refused.
  if (std::fabs(d) >= kRoundsToMax) {
    why = fmt::format("{} is out of range for a float", d);
    return false;
  }
  // Clamped by hand because a plain cast from beyond the largest float is not defined by the
  // language; copysign keeps negative values negative.
  out = std::fabs(d) > kMax ? static_cast<float>(std::copysign(kMax, d)) : static_cast<float>(d);
  return true;
}

bool JsonTo(const Json& j, bool& out, std::string& why) {
  // Numbers are not taken as truth values, so 0 and 1 are refused.
  if (!j.is_boolean()) {
    why = std::string("expected true or false, got ") + j.type_name();
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool JsonTo(const Json& j, std::string& out, std::string& why) {
  if (!j.is_string()) {
    why = std::string("expected a string, got ") + j.type_name();
    return false;
  }
  out = j.get_ref<const std::string&>();
  return true;
}

namespace detail {

std::string IntegerKindName(bool isSigned, int bytes) {
  if (bytes == 4) return isSigned ? "an int" : "an unsigned int";
  const std::string bits = std::to_string(bytes * 8);
  // One byte gives "an 8-bit integer", eight bytes "a 64-bit integer".
  return isSigned ? (bytes == 1 ? "an " : "a ") + bits + "-bit integer" : "an unsigned " + bits + "-bit integer";
}

std::string OutOfRange(const Json& j, bool isSigned, int bytes) {
  // Floats are formatted directly because dump() writes infinity and NaN as null, which would hide
  // the value.
  const std::string value = j.is_number_float() ? fmt::format("{}", j.get<double>()) : j.dump();
  return fmt::format("{} is out of range for {}", value, IntegerKindName(isSigned, bytes));
}

std::string MemberName(std::string_view within, std::string_view key) {
  return within.empty() ? std::string(key) : fmt::format("{}.{}", within, key);
}

const Json* FindMember(const Json& obj, std::string_view key, std::string_view within) {
  // With no `within` to name the object, the fault names the wanted key instead.
  if (!obj.is_object())
    ThrowJsonFault(within.empty() ? MemberName(within, key) : std::string(within),
                   std::string("expected an object, got ") + obj.type_name());
  auto it = obj.find(key);
  // A member whose value is null is still found, so JsonMember doesn't use its fallback for it and
  // the conversion reports the wrong type.
  return it == obj.end() ? nullptr : &*it;
}

void ThrowJsonFault(std::string_view name, const std::string& why) {
  throw JsonFault{name.empty() ? why : fmt::format("{}: {}", name, why)};
}

}  // namespace detail
}  // namespace engine
