#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/type_name.h"

namespace engine {

/// Whether a property is part of stored text and copies.
enum class PropertyStorage { NotStored, Stored };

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
    if (TypeInfo::FieldRef f = info_.LocateField(name); f && !f.field->isProperty()) {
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

  /// A getter/setter pair reachable by name like a field (`Get`/`Set`); named access prefers it over
  /// a field of the same name. `getter` is a const method or a callable taking `const T&`, `setter`
  /// a method or a callable taking `(T&, value)`. Kept out of stored text and copies unless
  /// `storage` says otherwise (a type's stored fields usually already hold the value).
  template <class G, class S>
  TypeBuilder& Property(std::string name, G getter, S setter, PropertyStorage storage = PropertyStorage::NotStored) {
    using V = PropertyValue<G>;
    typename detail::PropertyOps<T, V>::Setter set = [setter](T& self, const V& v) { std::invoke(setter, self, v); };
    return AddProperty<V>(std::move(name), getter, std::move(set), storage);
  }
  /// A read-only property: named reads work, named writes fail with an error.
  template <class G>
  TypeBuilder& Property(std::string name, G getter) {
    return AddProperty<PropertyValue<G>>(std::move(name), getter, nullptr, PropertyStorage::NotStored);
  }

  /// A method content can call by name: with no argument or one constant argument, or with up to
  /// four values given by an event (dynamic calls).
  template <class R, class C, class... A>
  TypeBuilder& Method(std::string name, R (C::*m)(A...)) {
    return AddMethod<C, A...>(std::move(name), [m](C* self, auto&&... a) { (self->*m)(std::forward<decltype(a)>(a)...); });
  }
  template <class R, class C, class... A>
  TypeBuilder& Method(std::string name, R (C::*m)(A...) const) {
    return AddMethod<C, A...>(std::move(name), [m](C* self, auto&&... a) { (self->*m)(std::forward<decltype(a)>(a)...); });
  }

 private:
  template <class G>
  using PropertyValue = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;

  template <class V, class G>
  TypeBuilder& AddProperty(std::string name, G getter, typename detail::PropertyOps<T, V>::Setter set, PropertyStorage storage) {
    for (const FieldInfo& f : info_.fields_) {
      if (f.name() != name) continue;
      if (f.isProperty()) {
        Log::Error("{} declares property '{}' twice", info_.name(), name);
        return *this;
      }
      if (storage == PropertyStorage::Stored && f.stored()) {
        Log::Error("{} stores field '{}' already; its property stays out of stored text", info_.name(), name);
        storage = PropertyStorage::NotStored;
      }
    }
    const bool readOnly = !set;
    typename detail::PropertyOps<T, V>::Getter get = [getter](const T& self) -> V { return std::invoke(getter, self); };
    FieldInfo f(name, detail::ShapeOf<V>(), std::type_index(typeid(V)), detail::MayHoldRefs<V>(),
                std::make_shared<detail::PropertyOps<T, V>>(std::move(get), std::move(set)));
    f.isProperty_ = true;
    f.readOnly_ = readOnly;
    f.stored_ = storage == PropertyStorage::Stored && !readOnly;
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  template <class C, class... A, class F>
  TypeBuilder& AddMethod(std::string name, F invoke) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the type or a base");
    static constexpr size_t n = sizeof...(A);
    static_assert(n <= kMaxMethodParams, "content-callable methods take at most four parameters");
    ArgKind kind = ArgKind::None;
    if constexpr (n == 1) kind = detail::ArgKindOfParam<A...>();

    // A constant argument: none, or one of the parameter's kind.
    MethodInfo::Caller call = [kind, invoke](void* obj, const MethodArg& arg, std::string& why) {
      C* self = static_cast<T*>(obj);
      if constexpr (n > 1) {
        why = fmt::format("it takes {} arguments, a constant call gives one", n);
        return false;
      } else {
        if (ArgKindOf(arg) != kind) {
          why = fmt::format("it takes {}, got {}", ArgKindName(kind), ArgKindName(ArgKindOf(arg)));
          return false;
        }
        if constexpr (n == 0) {
          invoke(self);
          return true;
        } else {
          return CallWith<A...>(arg, why, [&](auto&& v) { invoke(self, std::forward<decltype(v)>(v)); });
        }
      }
    };
    // Values the caller has checked to be of the parameter types.
    MethodInfo::ArgsCaller callArgs = [invoke](void* obj, void* const* args) {
      C* self = static_cast<T*>(obj);
      [&]<size_t... I>(std::index_sequence<I...>) {
        invoke(self, *static_cast<std::remove_cvref_t<A>*>(args[I])...);
      }(std::index_sequence_for<A...>{});
      (void)args;
    };
    MethodInfo::AnyCaller callAny;
    if constexpr ((std::is_default_constructible_v<std::remove_cvref_t<A>> && ...)) {
      callAny = [invoke](void* obj, std::span<const std::any> args, std::string& why) {
        if (args.size() != n) {
          why = fmt::format("it takes {} arguments, got {}", n, args.size());
          return false;
        }
        std::tuple<std::remove_cvref_t<A>...> values;
        bool ok = true;
        [&]<size_t... I>(std::index_sequence<I...>) {
          ((ok = ok && ReadArg(args[I], std::get<I>(values), I, why)), ...);
        }(std::index_sequence_for<A...>{});
        if (!ok) return false;
        C* self = static_cast<T*>(obj);
        std::apply([&](auto&... v) { invoke(self, v...); }, values);
        return true;
      };
    }
    info_.methods_.emplace_back(std::move(name), kind, std::vector<std::type_index>{std::type_index(typeid(std::remove_cvref_t<A>))...},
                                std::move(call), std::move(callArgs), std::move(callAny));
    return *this;
  }

  template <class D>
  static bool ReadArg(const std::any& value, D& out, size_t index, std::string& why) {
    if (detail::ConvertAny(value, out)) return true;
    why = fmt::format("argument {} takes a {}, got a {}", index + 1, ReadableTypeName(typeid(D)),
                      value.has_value() ? ReadableTypeName(value.type()) : std::string("nothing"));
    return false;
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
    } else if constexpr (kind == ArgKind::Vector2) {
      D v = std::get<Vector2>(arg);
      fn(v);
    } else if constexpr (kind == ArgKind::Record) {
      const RecordValue& record = std::get<RecordValue>(arg);
      const D* value = record.As<D>();
      if (!value) {
        why = fmt::format("it takes a {}, got {}", ReadableTypeName(typeid(D)),
                          record.empty() ? std::string("no record") : "a " + record.type()->name());
        return false;
      }
      if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) {
        D copy = *value;  // the stored constant stays as it is
        fn(copy);
      } else {
        fn(*value);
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
