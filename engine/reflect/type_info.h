#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/field_info.h"
#include "engine/reflect/method_info.h"

namespace engine {

/// Everything known about one reflected type: fields, methods, base, and how to make instances.
/// Functions taking `void* obj` expect a pointer to an instance of exactly this type; the
/// Component overloads accept any component of this type.
class TypeInfo {
 public:
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  /// Registered name ("Rigidbody"); the compiler's name until registered.
  const std::string& name() const { return name_; }
  bool registered() const { return registered_; }
  std::type_index type() const { return type_; }
  const TypeInfo* base() const { return base_; }
  /// Own fields and properties in declaration order (base ones live on the base).
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<MethodInfo>& methods() const { return methods_; }
  /// Whether this type is `other` or derives from it through declared bases.
  bool IsA(const TypeInfo& other) const;

  /// A field found on this type or a base, with the number of base steps to its owner.
  struct FieldRef {
    const FieldInfo* field = nullptr;
    int depth = 0;
    explicit operator bool() const { return field != nullptr; }
  };
  /// A field by name; where a member field and a property share the name, the member field.
  FieldRef LocateField(std::string_view name) const;
  const FieldInfo* FindField(std::string_view name) const { return LocateField(name).field; }
  /// What named access (Get, Set) reaches: where a property and a member field share the name, the property.
  FieldRef LocateMember(std::string_view name) const;
  /// Pointer to the base `depth` steps up.
  void* Adjust(void* obj, int depth) const;
  const void* Adjust(const void* obj, int depth) const { return Adjust(const_cast<void*>(obj), depth); }
  const MethodInfo* FindMethod(std::string_view name) const;
  /// A method found on this type or a base, with the number of base steps to its owner.
  struct MethodRef {
    const MethodInfo* method = nullptr;
    int depth = 0;
    explicit operator bool() const { return method != nullptr; }
  };
  MethodRef LocateMethod(std::string_view name) const;

  /// Calls fn(field, ownerPointer) for every field, base fields first.
  template <class F>
  void ForEachField(void* obj, F&& fn) const {
    if (base_) base_->ForEachField(toBase_(obj), fn);
    for (const FieldInfo& f : fields_) fn(f, obj);
  }
  template <class F>
  void ForEachField(const void* obj, F&& fn) const {
    ForEachField(const_cast<void*>(obj), [&](const FieldInfo& f, void* p) { fn(f, static_cast<const void*>(p)); });
  }

  /// Value of a named field or property (of its C++ type); empty and logged when there is none.
  std::any Get(const void* obj, std::string_view field) const;
  std::any Get(const Component* c, std::string_view field) const;
  /// Stores a value into a named field or property (numbers coerced, see ConvertAny); false and
  /// logged when it is missing, read-only, or the value does not fit.
  bool Set(void* obj, std::string_view field, const std::any& value) const;
  bool Set(Component* c, std::string_view field, const std::any& value) const;
  /// Calls a named method; false and logged when it is missing or the argument kind does not match.
  bool Invoke(void* obj, std::string_view method, const MethodArg& arg = {}) const;
  bool Invoke(Component* c, std::string_view method, const MethodArg& arg = {}) const;
  /// Calls a named method with one value per parameter, each read as its parameter's type; false
  /// and logged when it is missing, the count differs or a value does not convert.
  bool InvokeWith(void* obj, std::string_view method, std::span<const std::any> args) const;
  bool InvokeWith(Component* c, std::string_view method, std::span<const std::any> args) const;

  /// Stored fields as a JSON object, base fields first, in declaration order.
  void WriteJson(const void* obj, Json& out) const;
  /// Reads stored fields present in a JSON object; others keep their values, unknown keys are ignored.
  bool ReadJson(void* obj, const Json& in, JsonReadContext& ctx) const;
  /// Copies every stored field.
  void CopyFields(const void* src, void* dst) const;
  /// Points handles in stored fields at their copies.
  void RemapRefs(void* obj, const RefMapper& mapper) const;

  /// Plain records: a new default instance.
  bool isRecord() const { return makeShared_ != nullptr; }
  std::shared_ptr<void> MakeShared() const { return makeShared_ ? makeShared_() : nullptr; }

  /// Components: whether it is one, whether it can be made by name, and making one.
  bool isComponent() const { return fromComponent_ != nullptr; }
  bool canCreate() const { return createComponent_ != nullptr; }
  std::unique_ptr<Component> CreateComponent() const { return createComponent_ ? createComponent_() : nullptr; }
  /// Which per-frame callbacks the component type overrides.
  uint32_t callbackMask() const { return callbackMask_; }
  /// The instance pointer of a component of this type, or null when it is not one.
  void* FromComponent(Component* c) const { return c && fromComponent_ ? fromComponent_(c) : nullptr; }

 private:
  friend class TypeRegistry;
  template <class T> friend class TypeBuilder;
  explicit TypeInfo(std::type_index type, std::string name) : name_(std::move(name)), type_(type) {}

  std::string name_;
  bool registered_ = false;
  bool reflected_ = false;  // an outside Reflect function was applied
  std::type_index type_;
  const TypeInfo* base_ = nullptr;
  void* (*toBase_)(void*) = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::vector<std::string> excluded_;
  std::shared_ptr<void> (*makeShared_)() = nullptr;
  std::unique_ptr<Component> (*createComponent_)() = nullptr;
  void* (*fromComponent_)(Component*) = nullptr;
  uint32_t callbackMask_ = 0;
};

namespace detail {

template <class V>
void WriteRecord(const V& value, Json& out) {
  TypeOf<V>().WriteJson(&value, out);
}
template <class V>
bool ReadRecord(const Json& in, V& value, JsonReadContext& ctx) {
  return TypeOf<V>().ReadJson(&value, in, ctx);
}
template <class V>
void RemapRecord(V& value, const RefMapper& mapper) {
  TypeOf<V>().RemapRefs(&value, mapper);
}

}  // namespace detail
}  // namespace engine
