#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/json/json.h"

namespace engine {

/// State of one read of JSON into reflected values: the first error and how to read references.
struct JsonReadContext {
  /// Turns a reference entry ({"ref": 7} or {"path": "a/b"}) into an id; false (with `why`) when it
  /// names nothing. Unset outside templates and scenes, where references cannot be read.
  std::function<bool(const Json& entry, ObjectId& out, std::string& why)> resolveRef;

  /// Where the error happened ("items[2].amount") and what it was.
  std::string errorPath;
  std::string error;

  /// Records an error at the current value; always returns false.
  bool Fail(std::string why) {
    error = std::move(why);
    errorPath.clear();
    return false;
  }
  /// Adds an enclosing key to the error path while a failure unwinds; returns false.
  bool Within(std::string_view key) {
    if (errorPath.empty() || errorPath.front() == '[') {
      errorPath.insert(0, key);
    } else {
      errorPath.insert(0, std::string(key) + ".");
    }
    return false;
  }
  /// "path: error", or just the error when it is at the top.
  std::string Message() const { return errorPath.empty() ? error : errorPath + ": " + error; }
};

}  // namespace engine
