#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/math/vector.h"
#include "engine/reflect/field_kind.h"
#include "engine/reflect/record_value.h"
#include "engine/reflect/ref_mapper.h"

namespace engine {

/// The constant argument of a content-bound call: none, bool, int, float, text, an object, a
/// Vector2 or a record of a registered type.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Object*, Vector2, RecordValue>;

/// Kind of an argument value.
ArgKind ArgKindOf(const MethodArg& arg);

/// Most parameters a content-callable method may take.
inline constexpr int kMaxMethodParams = 4;

/// A method callable by name from content: with no argument or one constant argument, or with up
/// to four values given by the caller (an event's arguments).
class MethodInfo {
 public:
  using Caller = std::function<bool(void* obj, const MethodArg& arg, std::string& why)>;
  /// Calls with pointers to values of exactly the parameter types (without const or reference).
  using ArgsCaller = std::function<void(void* obj, void* const* args)>;
  /// Calls with values read as the parameter types (numbers coerced as named sets do).
  using AnyCaller = std::function<bool(void* obj, std::span<const std::any> args, std::string& why)>;

  MethodInfo(std::string name, ArgKind arg, Caller call) : name_(std::move(name)), arg_(arg), call_(std::move(call)) {}
  MethodInfo(std::string name, ArgKind arg, std::vector<std::type_index> params, Caller call, ArgsCaller callArgs, AnyCaller callAny)
      : name_(std::move(name)),
        arg_(arg),
        params_(std::move(params)),
        call_(std::move(call)),
        callArgs_(std::move(callArgs)),
        callAny_(std::move(callAny)) {}

  const std::string& name() const { return name_; }
  /// Kind of the one constant argument it takes; None when it takes none or several.
  ArgKind argKind() const { return arg_; }
  /// Parameter types without const or reference, in order.
  const std::vector<std::type_index>& params() const { return params_; }
  int paramCount() const { return static_cast<int>(params_.size()); }
  /// Whether values of exactly these types (without const or reference) fit the parameters.
  bool Accepts(std::span<const std::type_index> types) const {
    return types.size() == params_.size() && std::equal(types.begin(), types.end(), params_.begin());
  }

  /// Calls the method on `obj` (an instance of the owner); false with `why` when the argument does not fit.
  bool Call(void* obj, const MethodArg& arg, std::string& why) const { return call_(obj, arg, why); }
  /// Calls with one pointer per parameter to a value of its type; check with Accepts first.
  void CallArgs(void* obj, void* const* args) const {
    if (callArgs_) callArgs_(obj, args);
  }
  /// Calls with one value per parameter, each read as its parameter's type; false with `why` when
  /// the count differs or a value does not convert.
  bool CallAny(void* obj, std::span<const std::any> args, std::string& why) const {
    if (!callAny_) return (why = "it cannot be called with values"), false;
    return callAny_(obj, args, why);
  }

 private:
  std::string name_;
  ArgKind arg_;
  std::vector<std::type_index> params_;
  Caller call_;
  ArgsCaller callArgs_;
  AnyCaller callAny_;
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

/// Argument kind of a parameter type: any other class is taken as a record.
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
  else if constexpr (std::is_same_v<D, Vector2>) return ArgKind::Vector2;
  else if constexpr (std::is_class_v<D>) return ArgKind::Record;
  else {
    static_assert(sizeof(D) == 0, "content-callable methods take bool, int, float, text, an object, a Vector2 or a record");
    return ArgKind::None;
  }
}

}  // namespace detail
}  // namespace engine
