/*
 * Decides at compile time, from the C++ type alone, how a reflected value is described, written as
 * JSON, read back and has its handles remapped. KindOf sorts a type into one FieldKind, and the
 * description, write, read and remap templates branch on the type or its kind, so a new kind has
 * to be considered in each of them. Lists and dictionaries recurse into their elements, while
 * records go to functions defined elsewhere. A failed read records its reason in the
 * JsonReadContext, and the enclosing lists and dictionaries add their index or key as the failure
 * passes outward.
 */
#pragma once

// How each supported C++ type is described, written as JSON, read back and remapped.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/asset_ref.h"
#include "engine/reflect/enum_info.h"
#include "engine/reflect/field_kind.h"
#include "engine/reflect/json_number.h"
#include "engine/reflect/json_read_context.h"
#include "engine/reflect/record_value.h"
#include "engine/reflect/ref_mapper.h"

namespace engine {

// Declarations are enough here, since this header only takes references to TypeInfo and the
// address of TypeOf; the record functions that look inside it are defined where the type is
// complete.
class TypeInfo;
template <class T>
const TypeInfo& TypeOf();

/// Shape of a value type: its kind, and for lists and dictionaries the element and key kinds.
struct ValueShape {
  FieldKind kind = FieldKind::None;
  // Stays None unless the value is a list or dictionary. Only one level is kept: for a list of
  // lists this is List, and the inner element kind is not recorded.
  FieldKind element = FieldKind::None;
  FieldKind key = FieldKind::None;
  /// Type of the record held (directly or as the innermost element), else null.
  const TypeInfo& (*record)() = nullptr;
  /// Name table of the enum held (directly, as element or as key), else null.
  const EnumInfo* (*enumInfo)() = nullptr;
};

namespace detail {

// The specialisations match the container templates themselves, with any allocator. A class
// derived from std::vector does not match and is treated as a record.
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
// A deque stores as a list too; its elements stay in place as it grows.
template <class T, class A> struct IsVector<std::deque<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
// Target lets KindOf tell component handles from object handles, and lets ReadValue build a handle
// of the right type.
template <class T> struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type {};

// bool is an integral type in C++, so it is excluded to keep its own kind. Character types do
// count as integers.
template <class V>
constexpr bool kIsInteger = std::is_integral_v<V> && !std::is_same_v<V, bool>;

/// Kind of a value type.
template <class V>
constexpr FieldKind KindOf() {
  // Integers are sorted by width only, so uint32_t is Int and uint64_t is Int64; the kind does not
  // tell whether the type is signed.
  if constexpr (std::is_same_v<V, bool>) return FieldKind::Bool;
  else if constexpr (kIsInteger<V>) return sizeof(V) > 4 ? FieldKind::Int64 : FieldKind::Int;
  else if constexpr (std::is_same_v<V, float>) return FieldKind::Float;
  else if constexpr (std::is_same_v<V, double>) return FieldKind::Double;
  else if constexpr (std::is_same_v<V, std::string>) return FieldKind::String;
  else if constexpr (std::is_enum_v<V>) return FieldKind::Enum;
  else if constexpr (std::is_same_v<V, Vector2>) return FieldKind::Vector2;
  else if constexpr (std::is_same_v<V, Vector3>) return FieldKind::Vector3;
  else if constexpr (std::is_same_v<V, Vector4>) return FieldKind::Vector4;
  else if constexpr (std::is_same_v<V, Quaternion>) return FieldKind::Quaternion;
  else if constexpr (std::is_same_v<V, Color>) return FieldKind::Color;
  else if constexpr (IsVector<V>::value) return FieldKind::List;
  else if constexpr (IsMap<V>::value) return FieldKind::Dictionary;
  else if constexpr (IsRef<V>::value) {
    // The base class test needs the target type to be complete, so a header that reflects a Ref
    // field must include the target's definition, not just declare it.
    return std::is_base_of_v<Component, typename IsRef<V>::Target> ? FieldKind::ComponentRef : FieldKind::ObjectRef;
  } else if constexpr (IsAssetRef<V>::value) return FieldKind::Asset;
  else if constexpr (std::is_same_v<V, RecordValue>) return FieldKind::AnyRecord;
  else {
    // Whatever matched nothing above has to be a class, so a raw pointer stops the build here.
    // Default construction is required because ReadValue creates list and dictionary elements
    // empty before filling them.
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>, "unsupported field type");
    return FieldKind::Record;
  }
}

/// Whether values of the type can hold object or component handles.
template <class V>
constexpr bool MayHoldRefs() {
  // Errs towards true: a record counts without its fields being examined, so a list of records is
  // always walked, while a list of floats is skipped at compile time. Dictionary keys are not
  // considered, since they are strings, enums or integers.
  if constexpr (IsRef<V>::value) return true;
  else if constexpr (IsVector<V>::value) return MayHoldRefs<typename V::value_type>();
  else if constexpr (IsMap<V>::value) return MayHoldRefs<typename V::mapped_type>();
  else return KindOf<V>() == FieldKind::Record || KindOf<V>() == FieldKind::AnyRecord;
}

template <class V>
ValueShape ShapeOf() {
  ValueShape s;
  s.kind = KindOf<V>();
  if constexpr (IsVector<V>::value) {
    ValueShape inner = ShapeOf<typename V::value_type>();
    // Record and enum getters are passed up from the innermost level. A vector of vectors of some
    // record R gives kind List, element List and the getter of R.
    s.element = inner.kind;
    s.record = inner.record;
    s.enumInfo = inner.enumInfo;
  } else if constexpr (IsMap<V>::value) {
    ValueShape inner = ShapeOf<typename V::mapped_type>();
    s.element = inner.kind;
    s.key = KindOf<typename V::key_type>();
    s.record = inner.record;
    s.enumInfo = inner.enumInfo;
    // There is one slot for a name table, so this must follow the copy from the mapped type: with
    // enum keys and enum values, the key's table is the one kept.
    if constexpr (std::is_enum_v<typename V::key_type>) s.enumInfo = &EnumOf<typename V::key_type>;
  } else if constexpr (std::is_enum_v<V>) {
    s.enumInfo = &EnumOf<V>;
  } else if constexpr (KindOf<V>() == FieldKind::Record) {
    // Stores the function, not its result, so describing a value does not build the record's
    // TypeInfo. A record that holds a list of its own type could otherwise re-enter TypeOf while
    // its static is still being initialised.
    s.record = &TypeOf<V>;
  }
  return s;
}

// Record bodies live in type_info.h (they need the whole TypeInfo).
template <class V> void WriteRecord(const V& value, Json& out);
template <class V> bool ReadRecord(const Json& in, V& value, JsonReadContext& ctx);
template <class V> void RemapRecord(V& value, const RefMapper& mapper);
// Records of a type named in the text (record_value.cpp).
void WriteRecordValue(const RecordValue& value, Json& out);
bool ReadRecordValue(const Json& in, RecordValue& value, JsonReadContext& ctx);
void RemapRecordValue(RecordValue& value, const RefMapper& mapper);

// Reads n floats (an array, or an object of one-letter keys that may leave some out); `out` is
// only written when every number reads.
inline bool ReadFloats(const Json& in, float* out, int n, const char* names, JsonReadContext& ctx, int optionalFrom = 99) {
  // Room for four numbers, so n must not exceed 4 and `names` needs at least n letters. `out` must
  // point at n adjacent floats; callers pass the address of a first member and rely on the others
  // following it. Starting from the current values lets an object leave keys out.
  float read[4];
  std::copy(out, out + n, read);
  std::string why;
  if (in.is_array()) {
    // A shorter array passes only from optionalFrom numbers up. Colour uses n = 4 and optionalFrom
    // = 3, so 3 or 4 numbers are accepted and 2 are refused; the default of 99 is beyond any n and
    // turns this off.
    if (static_cast<int>(in.size()) != n && !(static_cast<int>(in.size()) >= optionalFrom && static_cast<int>(in.size()) < n))
      return ctx.Fail(fmt::format("expected {} numbers, got {}", n, in.size()));
    for (size_t i = 0; i < in.size(); ++i)
      if (!JsonTo(in[i], read[i], why)) return ctx.Fail(std::move(why)), ctx.Within(fmt::format("[{}]", i));
  } else if (in.is_object()) {
    // Missing keys keep their current number and unknown keys are ignored: reading {"y": 5} over
    // (1, 2, 3) gives (1, 5, 3).
    for (int i = 0; i < n; ++i) {
      auto it = in.find(std::string(1, names[i]));
      if (it != in.end() && !JsonTo(*it, read[i], why)) return ctx.Fail(std::move(why)), ctx.Within(std::string(1, names[i]));
    }
  } else {
    return ctx.Fail(fmt::format("expected {} numbers, got {}", n, in.type_name()));
  }
  std::copy(read, read + n, out);
  return true;
}

template <class I>
bool ReadInteger(const Json& in, I& out, JsonReadContext& ctx) {
  std::string why;
  return JsonTo(in, out, why) || ctx.Fail(std::move(why));
}

template <class E>
bool ReadEnum(const Json& in, E& out, JsonReadContext& ctx) {
  using U = std::underlying_type_t<E>;
  // Null when the enum has no name table. Names are then refused, but any number that reads as the
  // underlying type is accepted. With a table, an empty result from NameOf means the number is not
  // listed.
  const EnumInfo* info = EnumOf<E>();
  if (in.is_string()) {
    auto v = info ? info->ValueOf(in.get_ref<const std::string&>()) : std::nullopt;
    if (!v) return ctx.Fail(fmt::format("unknown value name '{}'", in.get_ref<const std::string&>()));
    out = static_cast<E>(*v);
    return true;
  }
  U u{};
  if (!ReadInteger(in, u, ctx)) return false;
  // An enum with a name table takes only its named values; stored numbers never change.
  if (info && !info->values.empty() && info->NameOf(static_cast<int64_t>(u)).empty())
    return ctx.Fail(fmt::format("{} is not a value of {}", static_cast<int64_t>(u), info->name));
  // Assigned only after the table check, so a refused number leaves the field unchanged.
  out = static_cast<E>(u);
  return true;
}

/// Text of a dictionary key.
template <class K>
std::string KeyText(const K& key) {
  // Enum keys are written as numbers, like enum values, so renaming a value does not affect stored
  // dictionaries. ParseKey accepts both forms.
  if constexpr (std::is_same_v<K, std::string>) return key;
  else if constexpr (std::is_enum_v<K>) return std::to_string(static_cast<int64_t>(key));
  else {
    static_assert(kIsInteger<K>, "dictionary keys are strings, enums or integers");
    return std::to_string(key);
  }
}

/// Reads a dictionary key from its text (enums by number or name).
template <class K>
bool ParseKey(const std::string& text, K& out, JsonReadContext& ctx) {
  if constexpr (std::is_same_v<K, std::string>) {
    out = text;
    return true;
  } else {
    int64_t v = 0;
    // The whole text must be consumed to count as a number. "12" does, while "12a", " 12" and
    // "+12" do not; an enum key then tries such text as a value name.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    const bool numeric = !text.empty() && ec == std::errc() && ptr == end;
    if constexpr (std::is_enum_v<K>) {
      // Digits too large for int64_t are reported as out of range here, rather than as an unknown
      // value name.
      if (!numeric && ec == std::errc::result_out_of_range) return ctx.Fail(fmt::format("key '{}' is out of range", text));
      // Wrapping the key as JSON sends it through ReadEnum, so keys obey the same name table rule
      // as values.
      return numeric ? ReadEnum(Json(v), out, ctx) : ReadEnum(Json(text), out, ctx);
    } else {
      if (ec == std::errc::result_out_of_range) return ctx.Fail(fmt::format("key '{}' is out of range", text));
      if (!numeric) return ctx.Fail(fmt::format("key '{}' is not a number", text));
      // The number has only been shown to fit int64_t so far; this second read converts it to the
      // key's own, possibly narrower, type.
      return ReadInteger(Json(v), out, ctx);
    }
  }
}

/// Writes a value as JSON.
template <class V>
void WriteValue(const V& v, Json& out) {
  constexpr FieldKind kind = KindOf<V>();
  if constexpr (kind == FieldKind::Bool || kind == FieldKind::Int || kind == FieldKind::Int64 ||
                kind == FieldKind::Double || kind == FieldKind::String) {
    out = v;
  } else if constexpr (kind == FieldKind::Float) {
    out = FloatToJson(v);
  } else if constexpr (kind == FieldKind::Enum) {
    out = static_cast<int64_t>(v);
  } else if constexpr (kind == FieldKind::Vector2) {
    // Stored records write vectors as named members; content may also give arrays.
    out = Json::object();
    out["x"] = FloatToJson(v.x);
    out["y"] = FloatToJson(v.y);
  } else if constexpr (kind == FieldKind::Vector3) {
    out = Json::object();
    out["x"] = FloatToJson(v.x);
    out["y"] = FloatToJson(v.y);
    out["z"] = FloatToJson(v.z);
  } else if constexpr (kind == FieldKind::Vector4 || kind == FieldKind::Quaternion) {
    out = Json::object();
    out["x"] = FloatToJson(v.x);
    out["y"] = FloatToJson(v.y);
    out["z"] = FloatToJson(v.z);
    out["w"] = FloatToJson(v.w);
  } else if constexpr (kind == FieldKind::Color) {
    out = Json::object();
    out["r"] = FloatToJson(v.r);
    out["g"] = FloatToJson(v.g);
    out["b"] = FloatToJson(v.b);
    out["a"] = FloatToJson(v.a);
  } else if constexpr (kind == FieldKind::List) {
    // Set before the loop so an empty list is written as [] and not left null, which ReadValue
    // refuses for a list.
    out = Json::array();
    for (const auto& e : v) {
      Json j;
      // A vector<bool> may hand out a proxy instead of a bool. The cast makes WriteValue deduce
      // the real element type.
      WriteValue(static_cast<const typename V::value_type&>(e), j);
      out.push_back(std::move(j));
    }
  } else if constexpr (kind == FieldKind::Dictionary) {
    out = Json::object();
    for (const auto& [k, e] : v) WriteValue(e, out[KeyText(k)]);
  } else if constexpr (kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef) {
    out = nullptr;  // live handles have no meaning in stored text
  } else if constexpr (kind == FieldKind::Asset) {
    if (v.path().empty()) {
      out = nullptr;
    } else {
      // ReadValue removes one leading '@', so a path that itself starts with one survives: "@a" is
      // written as "@@a" and read back as "@a".
      out = "@" + v.path();
    }
  } else if constexpr (kind == FieldKind::AnyRecord) {
    WriteRecordValue(v, out);
  } else {
    WriteRecord(v, out);
  }
}

/// Reads a value from JSON over its current contents (records keep fields the text lacks).
template <class V>
bool ReadValue(const Json& in, V& v, JsonReadContext& ctx) {
  constexpr FieldKind kind = KindOf<V>();
  if constexpr (kind == FieldKind::Bool || kind == FieldKind::Int || kind == FieldKind::Int64 ||
                kind == FieldKind::Float || kind == FieldKind::Double || kind == FieldKind::String) {
    // Read into a scratch value so a failure leaves the field as it was.
    V read{};
    std::string why;
    if (!JsonTo(in, read, why)) return ctx.Fail(std::move(why));
    v = std::move(read);
    return true;
  } else if constexpr (kind == FieldKind::Enum) {
    return ReadEnum(in, v, ctx);
  } else if constexpr (kind == FieldKind::Vector2) {
    return ReadFloats(in, &v.x, 2, "xy", ctx);
  } else if constexpr (kind == FieldKind::Vector3) {
    return ReadFloats(in, &v.x, 3, "xyz", ctx);
  } else if constexpr (kind == FieldKind::Vector4) {
    return ReadFloats(in, &v.x, 4, "xyzw", ctx);
  } else if constexpr (kind == FieldKind::Quaternion) {
    // Must come before the four-number read, which would refuse three. [0, 90, 0] passes 90 as the
    // second Euler angle, while an object is always read as x, y, z and w components.
    if (in.is_array() && in.size() == 3) {  // Euler degrees
      float e[3] = {0, 0, 0};
      if (!ReadFloats(in, e, 3, "xyz", ctx)) return false;
      v = Quaternion::Euler(e[0], e[1], e[2]);
      return true;
    }
    return ReadFloats(in, &v.x, 4, "xyzw", ctx);
  } else if constexpr (kind == FieldKind::Color) {
    // Works on a copy because alpha may change before the numbers have been read. Over a colour
    // with alpha 0.5, [1, 0, 0] gives alpha 1, but {"r": 1} keeps 0.5.
    Color read = v;
    if (in.is_array() && in.size() == 3) read.a = 1;  // rgb means opaque
    if (!ReadFloats(in, &read.r, 4, "rgba", ctx, 3)) return false;
    v = read;
    return true;
  } else if constexpr (kind == FieldKind::List) {
    if (!in.is_array()) return ctx.Fail(fmt::format("expected a list, got {}", in.type_name()));
    // The list is replaced as a whole and only after every element has read. New elements start
    // from their defaults, so a record in the list does not inherit fields from the old element at
    // the same index.
    V out;
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      // Read into a local first, because an element of vector<bool> cannot be bound to a bool
      // reference.
      typename V::value_type e{};
      if (!ReadValue(in[i], e, ctx)) return ctx.Within(fmt::format("[{}]", i));
      out[i] = std::move(e);
    }
    v = std::move(out);
    return true;
  } else if constexpr (kind == FieldKind::Dictionary) {
    if (!in.is_object()) return ctx.Fail(fmt::format("expected an object, got {}", in.type_name()));
    V out;
    for (auto it = in.begin(); it != in.end(); ++it) {
      typename V::key_type key{};
      // No Within here: the failure is about the key itself, and the messages for a bad key
      // already quote it.
      if (!ParseKey(it.key(), key, ctx)) return false;
      typename V::mapped_type e{};
      if (!ReadValue(it.value(), e, ctx)) return ctx.Within(it.key());
      // Different texts can give the same key, such as "1" and "01" for an integer, or an enum's
      // number and its name. The one visited last wins.
      out[std::move(key)] = std::move(e);
    }
    v = std::move(out);
    return true;
  } else if constexpr (kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef) {
    // Null is accepted before the resolver is asked for, so the null that WriteValue stores for a
    // handle can be read in any context.
    if (in.is_null()) {
      v = V();
      return true;
    }
    if (!in.is_object()) return ctx.Fail(fmt::format("expected a reference ({{\"ref\": id}} or {{\"path\": ...}}), got {}", in.type_name()));
    if (!ctx.resolveRef) return ctx.Fail("object references can only be read in templates and scenes");
    ObjectId id;
    std::string why;
    if (!ctx.resolveRef(in, id, why)) return ctx.Fail(why);
    v = RefFromId<typename IsRef<V>::Target>(id);
    return true;
  } else if constexpr (kind == FieldKind::Asset) {
    if (in.is_null()) {
      v.SetPath({});
      return true;
    }
    // Points at the value itself or at its "asset" member, so both forms share the checks below. A
    // bare null clears the path, but {"asset": null} fails as not being a string.
    const Json* text = &in;
    if (in.is_object()) {
      auto it = in.find("asset");
      if (it == in.end()) return ctx.Fail("expected {\"asset\": path}");
      text = &*it;
    }
    if (!text->is_string()) return ctx.Fail(fmt::format("expected an asset path, got {}", text->type_name()));
    std::string path = text->get<std::string>();
    // The marker is optional: "@a/b.png" and "a/b.png" give the same path.
    if (!path.empty() && path.front() == '@') path.erase(0, 1);
    v.SetPath(std::move(path));
    return true;
  } else if constexpr (kind == FieldKind::AnyRecord) {
    return ReadRecordValue(in, v, ctx);
  } else {
    return ReadRecord(in, v, ctx);
  }
}

/// Points every handle inside the value that the mapper knows at its copy.
template <class V>
void RemapValue(V& v, const RefMapper& mapper) {
  if constexpr (IsRef<V>::value) {
    RemapRef(v, mapper);
  } else if constexpr (IsVector<V>::value) {
    // Tested at compile time, so no loop is generated for elements that cannot hold handles. For
    // dictionaries only the mapped values are visited.
    if constexpr (MayHoldRefs<typename V::value_type>())
      for (auto& e : v) RemapValue(e, mapper);
  } else if constexpr (IsMap<V>::value) {
    if constexpr (MayHoldRefs<typename V::mapped_type>())
      for (auto& [k, e] : v) RemapValue(e, mapper);
  } else if constexpr (KindOf<V>() == FieldKind::Record) {
    RemapRecord(v, mapper);
  } else if constexpr (KindOf<V>() == FieldKind::AnyRecord) {
    RemapRecordValue(v, mapper);
  } else {
    (void)v;
    (void)mapper;
  }
}

}  // namespace detail
}  // namespace engine
