#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/reflect/type_registry.h"

namespace engine {

/// JSON text of plain reflected records: keys in declaration order (base fields first), enums as
/// numbers, floats in their shortest exact form, excluded fields left out.
class JsonText {
 public:
  template <class T>
  static std::string ToJson(const T& obj, bool pretty = false) {
    return ToJson(TypeOf<T>(), &obj, pretty);
  }
  static std::string ToJson(const TypeInfo& type, const void* obj, bool pretty = false);

  /// Reads text over `obj`: missing keys keep their values, unknown keys are ignored. Malformed
  /// text or a wrongly typed value leaves `obj` unchanged, logs, and returns false (with `error`).
  template <class T>
  static bool FromJsonOverwrite(std::string_view text, T& obj, std::string* error = nullptr) {
    if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
      T scratch(obj);
      if (!FromJsonOverwrite(text, TypeOf<T>(), &scratch, error)) return false;
      obj = std::move(scratch);
      return true;
    } else {
      return FromJsonOverwrite(text, TypeOf<T>(), &obj, error);
    }
  }
  /// Same over a type-erased record; on failure the record may be partly read.
  static bool FromJsonOverwrite(std::string_view text, const TypeInfo& type, void* obj, std::string* error = nullptr);

  /// A new record read from text, or nothing (logged) when the text is malformed.
  template <class T>
  static std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
    T obj{};
    if (!FromJsonOverwrite(text, TypeOf<T>(), &obj, error)) return std::nullopt;
    return obj;
  }

  /// Parses text into a document; false with `error` (naming line and column) when malformed.
  static bool Parse(std::string_view text, Json& out, std::string& error);
};

}  // namespace engine
