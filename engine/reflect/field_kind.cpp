/*
 * Turns field and argument kinds into words for messages, and maps a method argument to its kind
 * through the variant's index.
 */
#include "engine/reflect/field_kind.h"

#include <iterator>

#include "engine/reflect/method_info.h"

namespace engine {

std::string_view FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::None: return "none";
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Int64: return "int64";
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "double";
    case FieldKind::String: return "string";
    case FieldKind::Enum: return "enum";
    case FieldKind::Vector2: return "vector2";
    case FieldKind::Vector3: return "vector3";
    case FieldKind::Vector4: return "vector4";
    case FieldKind::Quaternion: return "quaternion";
    case FieldKind::Color: return "color";
    case FieldKind::List: return "list";
    case FieldKind::Dictionary: return "dictionary";
    case FieldKind::Record: return "record";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::Asset: return "asset";
    case FieldKind::AnyRecord: return "record of any type";
  }
  // Reached only by a number outside the enumerators, such as one cast from an integer. With no
  // default case, compilers can warn when a new kind lacks a name.
  return "?";
}

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
    case ArgKind::Vector2: return "a vector2";
    case ArgKind::Record: return "a record";
  }
  return "?";
}

// The variant's index picks the kind, so `kinds` must list them in the order of MethodArg's
// alternatives: a float is alternative 3 and gives ArgKind::Float.
ArgKind ArgKindOf(const MethodArg& arg) {
  static constexpr ArgKind kinds[] = {ArgKind::None,   ArgKind::Bool,   ArgKind::Int,     ArgKind::Float,
                                      ArgKind::String, ArgKind::Object, ArgKind::Vector2, ArgKind::Record};
  // Catches an alternative added without a kind, but compares counts only; swapping two
  // alternatives still compiles, so reorder both lists together.
  static_assert(std::size(kinds) == std::variant_size_v<MethodArg>, "one kind per alternative");
  return kinds[arg.index()];
}

}  // namespace engine
