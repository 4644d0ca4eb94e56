#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/reflect/field_kind.h"
#include "engine/reflect/ref_mapper.h"

namespace engine {

/// The constant argument of a content-bound call: none, bool, int, float, text or an object.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

/// Kind of an argument value.
ArgKind ArgKindOf(const MethodArg& arg);

/// A method callable by name from content, with no argument or one constant argument.
class MethodInfo {
 public:
  using Caller = std::function<bool(void* obj, const MethodArg& arg, std::string& why)>;
  MethodInfo(std::string name, ArgKind arg, Caller call) : name_(std::move(name)), arg_(arg), call_(std::move(call)) {}

  const std::string& name() const { return name_; }
  ArgKind argKind() const { return arg_; }
  /// Calls the method on `obj` (an instance of the owner); false with `why` when the argument does not fit.
  bool Call(void* obj, const MethodArg& arg, std::string& why) const { return call_(obj, arg, why); }

 private:
  std::string name_;
  ArgKind arg_;
  Caller call_;
};

namespace detail {

template <class T> struct IsRefParam : std::false_type {};
template <class T> struct IsRefParam<Ref<T>> : std::true_type {
  using Target = T;
};

/// Object type a pointer or handle parameter points to.
template <class P> struct ObjectParamTarget {
  using Type = std::remove_const_t<std::remove_pointer_t<P>>;
};
template <class T> struct ObjectParamTarget<Ref<T>> {
  using Type = T;
};

/// Argument kind of a parameter type.
template <class P>
constexpr ArgKind ArgKindOfParam() {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                     std::is_same_v<D, const char*>)
    return ArgKind::String;
  else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) return ArgKind::Object;
  else if constexpr (IsRefParam<D>::value) return ArgKind::Object;
  else {
    static_assert(sizeof(D) == 0, "content-callable methods take bool, int, float, text or an object");
    return ArgKind::None;
  }
}

}  // namespace detail
}  // namespace engine
