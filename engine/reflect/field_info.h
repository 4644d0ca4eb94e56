#pragma once

#include <any>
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
  const FieldOps& ops() const { return *ops_; }

 private:
  template <class T> friend class TypeBuilder;
  std::string name_;
  ValueShape shape_;
  std::type_index type_;
  bool mayHoldRefs_;
  bool stored_ = true;
  std::shared_ptr<const FieldOps> ops_;
};

namespace detail {

/// Reads `value` as a V: its own type, or a number, text or handle that converts.
template <class V>
bool ConvertAny(const std::any& value, V& out) {
  if (const V* exact = std::any_cast<V>(&value)) {
    out = *exact;
    return true;
  }
  if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
    // A number that the field cannot hold (a fraction or too large for an integer) is refused.
    auto take = [&](auto n) {
      if constexpr (std::is_same_v<V, bool>) {
        out = n != 0;
        return true;
      } else {
        using Target = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
        Target t{};
        std::string why;
        if (!JsonTo(Json(std::conditional_t<std::is_same_v<decltype(n), bool>, int, decltype(n)>(n)), t, why)) return false;
        out = static_cast<V>(t);
        return true;
      }
    };
    if (auto* p = std::any_cast<bool>(&value)) return take(*p);
    if (auto* p = std::any_cast<int>(&value)) return take(*p);
    if (auto* p = std::any_cast<int64_t>(&value)) return take(*p);
    if (auto* p = std::any_cast<unsigned>(&value)) return take(*p);
    if (auto* p = std::any_cast<float>(&value)) return take(*p);
    if (auto* p = std::any_cast<double>(&value)) return take(*p);
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (auto* p = std::any_cast<const char*>(&value)) return (out = *p), true;
    if (auto* p = std::any_cast<std::string_view>(&value)) return (out = std::string(*p)), true;
  } else if constexpr (IsRef<V>::value) {
    using T = typename IsRef<V>::Target;
    Object* obj = nullptr;
    if (auto* p = std::any_cast<T*>(&value)) return (out = V(*p)), true;
    if (auto* p = std::any_cast<Object*>(&value)) obj = *p;
    else if (auto* p = std::any_cast<GameObject*>(&value)) obj = *p;
    else if (auto* p = std::any_cast<Component*>(&value)) obj = *p;
    else if (auto* p = std::any_cast<Ref<Object>>(&value)) obj = p->Get();
    else if (auto* p = std::any_cast<Ref<GameObject>>(&value)) obj = p->Get();
    else if (auto* p = std::any_cast<Ref<Component>>(&value)) obj = p->Get();
    else if (auto* p = std::any_cast<std::nullptr_t>(&value)) return (out = V()), true;
    else return false;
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

}  // namespace detail
}  // namespace engine
