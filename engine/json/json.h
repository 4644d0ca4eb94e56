#pragma once

// The one JSON reader of the engine: every file and stored text goes through here, so every
// JSON fault (syntax, a number out of range, a wrong type, nesting too deep) becomes the same
// kind of reported error instead of an exception.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

/// JSON document type of the engine: objects keep their key order.
using Json = nlohmann::ordered_json;

/// Deepest nesting of arrays and objects a document may have.
inline constexpr int kMaxJsonDepth = 256;

/// What a reader says when a document is wrong: `source` names the file or the stored key,
/// `what` says what is wrong. Shown as "source: what".
struct JsonError {
  std::string source;
  std::string what;

  std::string Message() const;
};

/// Thrown inside an interpreter (by the checked reads below, or by the reader itself) to stop with
/// `what`; InterpretJson reports it like any other fault.
struct JsonFault {
  std::string what;
};

/// Interprets a parsed document; returns false with `why` when the document is readable JSON
/// but not what the reader expects. A JSON exception or a JsonFault thrown inside is caught and reported.
using JsonInterpreter = std::function<bool(const Json& doc, std::string& why)>;

/// Parses `text` into `out`. False, with what is wrong (line and column for syntax errors) in
/// `error`, for malformed text, a number out of range, or nesting deeper than kMaxJsonDepth.
bool ParseJson(std::string_view text, Json& out, std::string& error);

/// Parses `text` and runs `read` over it; any failure, including a JSON exception thrown by
/// `read` (a wrong type, a number that does not fit), fills `error` and returns false.
bool ReadJson(std::string_view text, std::string_view source, const JsonInterpreter& read, JsonError& error);

/// Reads the whole file and parses it; a file that cannot be read is an error too.
bool ReadJsonFile(const std::filesystem::path& file, Json& out, JsonError& error);

/// Runs `read` over an already parsed document with the same catching and error shape.
bool InterpretJson(const Json& doc, std::string_view source, const JsonInterpreter& read, JsonError& error);

/// The description of a JSON library exception without the library's own prefix.
std::string JsonExceptionText(const std::exception& e);

// Checked conversions: a value of another type, a fraction where a whole number is wanted, or a
// number the target cannot hold gives false and `why` ("1e+300 is out of range for an int").
bool JsonTo(const Json& j, double& out, std::string& why);
bool JsonTo(const Json& j, float& out, std::string& why);
bool JsonTo(const Json& j, bool& out, std::string& why);
bool JsonTo(const Json& j, std::string& out, std::string& why);

namespace detail {
/// "an int", "an unsigned 64-bit integer", ...
std::string IntegerKindName(bool isSigned, int bytes);
std::string OutOfRange(const Json& j, bool isSigned, int bytes);
[[noreturn]] void ThrowJsonFault(std::string_view name, const std::string& why);
}  // namespace detail

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
bool JsonTo(const Json& j, I& out, std::string& why) {
  using Lim = std::numeric_limits<I>;
  constexpr bool kSigned = std::is_signed_v<I>;
  constexpr int kBytes = static_cast<int>(sizeof(I));
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(Lim::max())) return why = detail::OutOfRange(j, kSigned, kBytes), false;
    out = static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    bool fits;
    if constexpr (kSigned) {
      fits = v >= static_cast<int64_t>(Lim::min()) && v <= static_cast<int64_t>(Lim::max());
    } else {
      fits = v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(Lim::max());
    }
    if (!fits) return why = detail::OutOfRange(j, kSigned, kBytes), false;
    out = static_cast<I>(v);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (!std::isfinite(d)) return why = detail::OutOfRange(j, kSigned, kBytes), false;
    if (d != std::floor(d)) return why = "expected a whole number, got " + j.dump(), false;
    // Both bounds are powers of two, so exact as doubles: [min, max + 1).
    const double low = static_cast<double>(Lim::min());
    const double end = kSigned ? -low : static_cast<double>(Lim::max()) + 1.0;
    if (d < low || d >= end) return why = detail::OutOfRange(j, kSigned, kBytes), false;
    out = static_cast<I>(d);
    return true;
  }
  why = std::string("expected an integer, got ") + j.type_name();
  return false;
}

/// Inside an interpreter: the value as T (bool, std::string, float, double or an integer), or a
/// JsonFault "name: why".
template <class T>
T JsonAs(const Json& j, std::string_view name) {
  T out{};
  std::string why;
  if (!JsonTo(j, out, why)) detail::ThrowJsonFault(name, why);
  return out;
}

namespace detail {
std::string MemberName(std::string_view within, std::string_view key);
const Json* FindMember(const Json& obj, std::string_view key, std::string_view within);
}  // namespace detail

/// Inside an interpreter: member `key` of an object as T, `fallback` when it is absent. Errors name
/// the member as "within.key" ("events[2].time").
template <class T>
T JsonMember(const Json& obj, std::string_view key, T fallback, std::string_view within = {}) {
  const Json* m = detail::FindMember(obj, key, within);
  return m ? JsonAs<T>(*m, detail::MemberName(within, key)) : fallback;
}

/// Inside an interpreter: member `key` of an object as T; a JsonFault when it is absent.
template <class T>
T JsonRequired(const Json& obj, std::string_view key, std::string_view within = {}) {
  const Json* m = detail::FindMember(obj, key, within);
  if (!m) detail::ThrowJsonFault(detail::MemberName(within, key), "is missing");
  return JsonAs<T>(*m, detail::MemberName(within, key));
}

}  // namespace engine
