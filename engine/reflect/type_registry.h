#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_name.h"

namespace engine {

/// Whether T declares `static void Reflect(TypeBuilder<T>&)`.
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) { T::Reflect(b); };

/// All reflected types, by C++ type and by registered name.
class TypeRegistry {
 public:
  /// Names a type so content can refer to it; safe to repeat. `reflect` declares the fields of a
  /// type that has no Reflect member of its own (applied once).
  template <class T>
  static const TypeInfo& Register(std::string name, void (*reflect)(TypeBuilder<T>&) = nullptr) {
    TypeInfo& info = const_cast<TypeInfo&>(TypeOf<T>());
    if (reflect && ClaimReflect(info)) {
      TypeBuilder<T> b(info);
      reflect(b);
    }
    SetName(info, std::move(name));
    return info;
  }

  /// Names the values of an enum for content authoring (stored text keeps numbers).
  template <class E>
  static void RegisterEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumInfo info;
    info.name = std::move(name);
    for (const auto& [n, v] : values) info.values.emplace_back(std::string(n), static_cast<int64_t>(v));
    detail::StoreEnumInfo(std::type_index(typeid(E)), std::move(info));
  }

  /// A registered type by name, or null.
  static const TypeInfo* Find(std::string_view name);
  /// A type by C++ type once it has been reflected (registered or reached through TypeOf), or null.
  static const TypeInfo* Find(std::type_index type);
  /// The type of a component's most derived class, or null.
  static const TypeInfo* FindFor(const Component* c);
  /// Every registered type, sorted by name.
  static std::vector<const TypeInfo*> Registered();

  /// Makes the entry of a C++ type (named by its demangled C++ name until registered); used by TypeOf.
  static TypeInfo& Create(std::type_index type, const char* compilerName);

 private:
  static bool ClaimReflect(TypeInfo& info);
  static void SetName(TypeInfo& info, std::string name);
};

namespace detail {

template <class T>
const TypeInfo& BuildTypeInfo() {
  TypeInfo& info = TypeRegistry::Create(std::type_index(typeid(T)), typeid(T).name());
  TypeBuilder<T>::SetUp(info);
  if constexpr (HasReflect<T>) {
    TypeBuilder<T> b(info);
    T::Reflect(b);
  }
  return info;
}

}  // namespace detail

/// The reflected description of T, made on first use (running T::Reflect if it has one).
template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo& info = detail::BuildTypeInfo<T>();
  return info;
}

}  // namespace engine
