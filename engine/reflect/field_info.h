#pragma once

#include <any>
#include <cmath>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/reflect/value_codec.h"

namespace engine {

/// Type-erased operations on one member of one type; `obj` points to an instance of the owner.
class FieldOps {
 public:
  virtual ~FieldOps() = default;
  virtual std::any Get(const void* obj) const = 0;
  /// Stores a value of the member's type or one that converts (numbers, text, handles).
  virtual bool Set(void* obj, const std::any& value) const = 0;
  virtual void Write(const void* obj, Json& out) const = 0;
  virtual bool Read(void* obj, const Json& in, JsonReadContext& ctx) const = 0;
  /// Reads JSON into a fresh value of the member's type (default-constructed first).
  virtual bool ReadValue(const Json& in, std::any& out, JsonReadContext& ctx) const = 0;
  /// Stores a value known to be of the member's type.
  virtual void Assign(void* obj, const std::any& value) const = 0;
  virtual void Copy(const void* src, void* dst) const = 0;
  virtual void Remap(void* obj, const RefMapper& mapper) const = 0;
  virtual void RemapValue(std::any& value, const RefMapper& mapper) const = 0;
};

/// One reflected member: its name, shape and type-erased access.
class FieldInfo {
 public:
  FieldInfo(std::string name, ValueShape shape, std::type_index type, bool mayHoldRefs, std::shared_ptr<const FieldOps> ops)
      : name_(std::move(name)), shape_(shape), type_(type), mayHoldRefs_(mayHoldRefs), ops_(std::move(ops)) {}

  const std::string& name() const { return name_; }
  FieldKind kind() const { return shape_.kind; }
  /// Element kind of a list, value kind of a dictionary.
  FieldKind elementKind() const { return shape_.element; }
  /// Key kind of a dictionary (String, Enum, Int or Int64).
  FieldKind keyKind() const { return shape_.key; }
  /// Record type held (directly or as innermost element), else null.
  const TypeInfo* recordType() const { return shape_.record ? &shape_.record() : nullptr; }
  /// Enum name table of the value or key, else null.
  const EnumInfo* enumInfo() const { return shape_.enumInfo ? shape_.enumInfo() : nullptr; }
  /// C++ type of the member.
  std::type_index valueType() const { return type_; }
  /// Whether the field is part of stored text and copies.
  bool stored() const { return stored_; }
  /// Whether values can hold object or component handles.
  bool mayHoldRefs() const { return mayHoldRefs_; }
  /// Whether it is read and written through accessors (a property) rather than a member.
  bool isProperty() const { return isProperty_; }
  /// A property with a getter only.
  bool readOnly() const { return readOnly_; }
  const FieldOps& ops() const { return *ops_; }

 private:
  template <class T> friend class TypeBuilder;
  std::string name_;
  ValueShape shape_;
  std::type_index type_;
  bool mayHoldRefs_;
  bool stored_ = true;
  bool isProperty_ = false;
  bool readOnly_ = false;
  std::shared_ptr<const FieldOps> ops_;
};

namespace detail {

/// A half rounded to the even neighbour (2.5 -> 2, 3.5 -> 4), whatever the rounding mode.
inline double RoundHalfToEven(double d) {
  if (!(std::fabs(d) < 4503599627370496.0)) return d;  // >= 2^52 (already whole), inf or NaN
  const double lo = std::floor(d);
  const double frac = d - lo;
  if (frac != 0.5) return frac > 0.5 ? lo + 1.0 : lo;
  return std::fmod(lo, 2.0) == 0.0 ? lo : lo + 1.0;
}

/// The number an any holds (bool, the usual integers, float or double) as JSON, or null.
inline Json NumberOfAny(const std::any& value) {
  if (auto* p = std::any_cast<bool>(&value)) return *p ? 1 : 0;
  if (auto* p = std::any_cast<int>(&value)) return *p;
  if (auto* p = std::any_cast<int64_t>(&value)) return *p;
  if (auto* p = std::any_cast<unsigned>(&value)) return *p;
  if (auto* p = std::any_cast<uint64_t>(&value)) return *p;
  if (auto* p = std::any_cast<float>(&value)) return static_cast<double>(*p);
  if (auto* p = std::any_cast<double>(&value)) return *p;
  return nullptr;
}

/// The object an any holds (a pointer or handle to an object or component), `isObject` false
/// when it holds none of those.
inline Object* ObjectOfAny(const std::any& value, bool& isObject) {
  isObject = true;
  if (auto* p = std::any_cast<Object*>(&value)) return *p;
  if (auto* p = std::any_cast<GameObject*>(&value)) return *p;
  if (auto* p = std::any_cast<Component*>(&value)) return *p;
  if (auto* p = std::any_cast<Transform*>(&value)) return *p;
  if (auto* p = std::any_cast<Ref<Object>>(&value)) return p->Get();
  if (auto* p = std::any_cast<Ref<GameObject>>(&value)) return p->Get();
  if (auto* p = std::any_cast<Ref<Component>>(&value)) return p->Get();
  if (auto* p = std::any_cast<Ref<Transform>>(&value)) return p->Get();
  if (std::any_cast<std::nullptr_t>(&value)) return nullptr;
  isObject = false;
  return nullptr;
}

/// Object type a handle or object pointer points to.
template <class V> struct HandleTarget {
  using Type = std::remove_pointer_t<V>;
};
template <class T> struct HandleTarget<Ref<T>> {
  using Type = T;
};

/// Reads `value` as a V: its own type, or a number, text or handle that converts. Numbers are
/// coerced: an integer takes a float rounded half to even, a float takes an integer, a bool takes 0
/// or 1, an enum takes one of its numbers (or names); a value out of the target's range is refused.
template <class V>
bool ConvertAny(const std::any& value, V& out) {
  if (const V* exact = std::any_cast<V>(&value)) {
    out = *exact;
    return true;
  }
  if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
    if constexpr (std::is_enum_v<V>) {
      const EnumInfo* info = EnumOf<V>();
      const std::string* name = std::any_cast<std::string>(&value);
      const char* const* text = std::any_cast<const char*>(&value);
      if (name || text) {
        auto v = info ? info->ValueOf(name ? std::string_view(*name) : std::string_view(*text)) : std::nullopt;
        if (!v) return false;
        out = static_cast<V>(*v);
        return true;
      }
    }
    Json n = NumberOfAny(value);
    if (n.is_null()) return false;
    std::string why;
    if constexpr (std::is_same_v<V, bool>) {
      if (n != 0 && n != 1) return false;
      out = n == 1;
      return true;
    } else if constexpr (std::is_floating_point_v<V>) {
      return JsonTo(n, out, why);
    } else if constexpr (std::is_enum_v<V>) {
      std::underlying_type_t<V> u{};
      if (!JsonTo(n, u, why)) return false;  // a fraction is no enum number
      const EnumInfo* info = EnumOf<V>();
      // An enum with a name table takes only its named values, as stored text does.
      if (info && !info->values.empty() && info->NameOf(static_cast<int64_t>(u)).empty()) return false;
      out = static_cast<V>(u);
      return true;
    } else {
      if (n.is_number_float()) n = RoundHalfToEven(n.get<double>());
      V t{};
      if (!JsonTo(n, t, why)) return false;
      out = t;
      return true;
    }
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (auto* p = std::any_cast<const char*>(&value)) return (out = *p), true;
    if (auto* p = std::any_cast<std::string_view>(&value)) return (out = std::string(*p)), true;
  } else if constexpr (IsRef<V>::value || (std::is_pointer_v<V> && std::is_base_of_v<Object, std::remove_pointer_t<V>>)) {
    using T = typename HandleTarget<V>::Type;
    if (auto* p = std::any_cast<T*>(&value)) return (out = V(*p)), true;
    if (auto* p = std::any_cast<Ref<T>>(&value)) return (out = V(p->Get())), true;
    bool isObject = false;
    Object* obj = ObjectOfAny(value, isObject);
    if (!isObject) return false;
    T* t = ConvertObject<T>(obj);
    if (obj && !t) return false;
    out = V(t);
    return true;
  } else if constexpr (IsAssetRef<V>::value) {
    if (auto* p = std::any_cast<std::string>(&value)) return (out = V(*p)), true;
    if (auto* p = std::any_cast<const char*>(&value)) return (out = V(std::string(*p))), true;
  }
  return false;
}

/// Operations on member `M` of owner `C`.
template <class C, class M>
class MemberOps final : public FieldOps {
 public:
  explicit MemberOps(M C::*member) : member_(member) {}
  M& At(void* obj) const { return static_cast<C*>(obj)->*member_; }
  const M& At(const void* obj) const { return static_cast<const C*>(obj)->*member_; }

  std::any Get(const void* obj) const override { return At(obj); }
  bool Set(void* obj, const std::any& value) const override { return ConvertAny(value, At(obj)); }
  void Write(const void* obj, Json& out) const override { WriteValue(At(obj), out); }
  bool Read(void* obj, const Json& in, JsonReadContext& ctx) const override { return detail::ReadValue(in, At(obj), ctx); }
  bool ReadValue(const Json& in, std::any& out, JsonReadContext& ctx) const override {
    M v = Default();
    if (!detail::ReadValue(in, v, ctx)) return false;
    out = std::move(v);
    return true;
  }
  void Assign(void* obj, const std::any& value) const override { At(obj) = *std::any_cast<M>(&value); }
  void Copy(const void* src, void* dst) const override { At(dst) = At(src); }
  void Remap(void* obj, const RefMapper& mapper) const override { detail::RemapValue(At(obj), mapper); }
  void RemapValue(std::any& value, const RefMapper& mapper) const override {
    if (M* v = std::any_cast<M>(&value)) detail::RemapValue(*v, mapper);
  }

 private:
  // A nested record that content gives only in part starts from the owner's own initial value
  // (its member initialiser), not from the record type's defaults.
  M Default() const {
    if constexpr (KindOf<M>() == FieldKind::Record && std::is_default_constructible_v<C>) {
      C owner{};
      return owner.*member_;
    } else {
      return M{};
    }
  }
  M C::*member_;
};

/// Operations on a property of owner `C` with value type `V`, through its getter and setter (none
/// for a read-only property, whose writes all fail).
template <class C, class V>
class PropertyOps final : public FieldOps {
 public:
  using Getter = std::function<V(const C&)>;
  using Setter = std::function<void(C&, const V&)>;
  PropertyOps(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

  std::any Get(const void* obj) const override { return get_(Self(obj)); }
  bool Set(void* obj, const std::any& value) const override {
    if (!set_) return false;
    V v = get_(Self(obj));  // records converted in part keep the rest
    if (!ConvertAny(value, v)) return false;
    set_(Self(obj), v);
    return true;
  }
  void Write(const void* obj, Json& out) const override { WriteValue(get_(Self(obj)), out); }
  bool Read(void* obj, const Json& in, JsonReadContext& ctx) const override {
    if (!set_) return ctx.Fail("it is read-only");
    V v = get_(Self(obj));
    if (!detail::ReadValue(in, v, ctx)) return false;
    set_(Self(obj), v);
    return true;
  }
  bool ReadValue(const Json& in, std::any& out, JsonReadContext& ctx) const override {
    V v{};
    if (!detail::ReadValue(in, v, ctx)) return false;
    out = std::move(v);
    return true;
  }
  void Assign(void* obj, const std::any& value) const override {
    if (set_) set_(Self(obj), *std::any_cast<V>(&value));
  }
  void Copy(const void* src, void* dst) const override {
    if (set_) set_(Self(dst), get_(Self(src)));
  }
  void Remap(void* obj, const RefMapper& mapper) const override {
    if (!set_) return;
    V v = get_(Self(obj));
    detail::RemapValue(v, mapper);
    set_(Self(obj), v);
  }
  void RemapValue(std::any& value, const RefMapper& mapper) const override {
    if (V* v = std::any_cast<V>(&value)) detail::RemapValue(*v, mapper);
  }

 private:
  static C& Self(void* obj) { return *static_cast<C*>(obj); }
  static const C& Self(const void* obj) { return *static_cast<const C*>(obj); }
  Getter get_;
  Setter set_;
};

}  // namespace detail
}  // namespace engine
