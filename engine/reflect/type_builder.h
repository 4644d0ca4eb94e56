#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/type_name.h"

namespace engine {

/// Declares a type's fields, methods and base; handed to `static void Reflect(TypeBuilder<T>&)`.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// Fills in how instances of T are made; run once when T's entry is created.
  static void SetUp(TypeInfo& info) {
    if constexpr (std::is_base_of_v<Component, T>) {
      info.fromComponent_ = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
      info.callbackMask_ = detail::CallbackMaskOf<T>();
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.createComponent_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info.makeShared_ = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    }
  }

  /// A member (of T or of a base of T) under a name used in stored text and by named access.
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the type or a base");
    if (info_.LocateField(name)) {
      Log::Error("{} declares field '{}' twice", info_.name(), name);
      return *this;
    }
    M T::*own = member;
    FieldInfo f(name, detail::ShapeOf<M>(), std::type_index(typeid(M)), detail::MayHoldRefs<M>(),
                std::make_shared<detail::MemberOps<T, M>>(own));
    auto& ex = info_.excluded_;
    if (std::find(ex.begin(), ex.end(), name) != ex.end()) f.stored_ = false;
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  /// Keeps a field out of stored text and copies; it stays reachable by name.
  TypeBuilder& Exclude(std::string_view name) {
    for (FieldInfo& f : info_.fields_)
      if (f.name() == name) f.stored_ = false;
    info_.excluded_.emplace_back(name);
    return *this;
  }

  /// Declares B as the base whose fields and methods this type also has.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base takes a base class");
    info_.base_ = &TypeOf<B>();
    info_.toBase_ = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  /// A method content can call by name, with no argument or one constant argument.
  template <class R, class C>
  TypeBuilder& Method(std::string name, R (C::*m)()) {
    return AddMethod<C>(std::move(name), ArgKind::None, [m](C* self, const MethodArg&, std::string&) {
      (self->*m)();
      return true;
    });
  }
  template <class R, class C>
  TypeBuilder& Method(std::string name, R (C::*m)() const) {
    return AddMethod<C>(std::move(name), ArgKind::None, [m](C* self, const MethodArg&, std::string&) {
      (self->*m)();
      return true;
    });
  }
  template <class R, class C, class A>
  TypeBuilder& Method(std::string name, R (C::*m)(A)) {
    return AddMethod<C>(std::move(name), detail::ArgKindOfParam<A>(), [m](C* self, const MethodArg& arg, std::string& why) {
      return CallWith<A>(arg, why, [&](auto&& v) { (self->*m)(std::forward<decltype(v)>(v)); });
    });
  }
  template <class R, class C, class A>
  TypeBuilder& Method(std::string name, R (C::*m)(A) const) {
    return AddMethod<C>(std::move(name), detail::ArgKindOfParam<A>(), [m](C* self, const MethodArg& arg, std::string& why) {
      return CallWith<A>(arg, why, [&](auto&& v) { (self->*m)(std::forward<decltype(v)>(v)); });
    });
  }

 private:
  template <class C, class F>
  TypeBuilder& AddMethod(std::string name, ArgKind kind, F call) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the type or a base");
    info_.methods_.emplace_back(std::move(name), kind, [kind, call](void* obj, const MethodArg& arg, std::string& why) {
      if (ArgKindOf(arg) != kind) {
        why = fmt::format("it takes {}, got {}", ArgKindName(kind), ArgKindName(ArgKindOf(arg)));
        return false;
      }
      C* self = static_cast<T*>(obj);
      return call(self, arg, why);
    });
    return *this;
  }

  // Unpacks the argument as the parameter type A and calls `fn` with it.
  template <class A, class F>
  static bool CallWith(const MethodArg& arg, std::string& why, F&& fn) {
    using D = std::remove_cvref_t<A>;
    constexpr ArgKind kind = detail::ArgKindOfParam<A>();
    if constexpr (kind == ArgKind::Bool) {
      fn(std::get<bool>(arg));
    } else if constexpr (kind == ArgKind::Int) {
      fn(static_cast<D>(std::get<int>(arg)));
    } else if constexpr (kind == ArgKind::Float) {
      fn(static_cast<D>(std::get<float>(arg)));
    } else if constexpr (kind == ArgKind::String) {
      if constexpr (std::is_same_v<D, const char*>) {
        fn(std::get<std::string>(arg).c_str());
      } else {
        fn(D(std::get<std::string>(arg)));
      }
    } else {
      Object* obj = std::get<Object*>(arg);
      using Target = typename detail::ObjectParamTarget<D>::Type;
      Target* t = detail::ConvertObject<Target>(obj);
      if (obj && !t) {
        why = fmt::format("{} is not a {}", obj->name(), ReadableTypeName(typeid(Target)));
        return false;
      }
      fn(D(t));
    }
    return true;
  }

  TypeInfo& info_;
};

}  // namespace engine
