#pragma once

// The one JSON reader of the engine: every file and stored text goes through here, so every
// JSON fault (syntax, a number out of range, a wrong type, nesting too deep) becomes the same
// kind of reported error instead of an exception.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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

/// Interprets a parsed document; returns false with `why` when the document is readable JSON
/// but not what the reader expects. A JSON exception thrown inside is caught and reported.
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

}  // namespace engine
