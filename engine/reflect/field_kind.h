#pragma once

#include <string_view>

namespace engine {

/// What a reflected field holds.
enum class FieldKind {
  None,
  Bool,
  Int,
  Int64,
  Float,
  Double,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  List,
  Dictionary,
  Record,
  ObjectRef,
  ComponentRef,
  Asset,
  /// A record of any registered record type, named in stored text (`RecordValue`).
  AnyRecord,
};

/// Kind of the single constant argument a content-callable method takes (stored by number).
enum class ArgKind { None, Bool, Int, Float, String, Object, Vector2, Record };

/// Lower-case name of a field kind, for messages.
std::string_view FieldKindName(FieldKind kind);
/// Lower-case name of an argument kind, for messages.
std::string_view ArgKindName(ArgKind kind);

}  // namespace engine
