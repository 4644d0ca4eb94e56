#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/reflect/type_registry.h"

namespace engine {

/// A call stored in content: a method (by name, through the type registry) on a target. A dynamic
/// call passes the event's arguments (the method's parameters must be the event's argument types);
/// otherwise the call passes its constant argument, if any. In a template, `target` is
/// {"ref": id} or {"path": "a/b"} and follows copies; `targetPath` is looked up among active
/// objects at call time instead. A destroyed target is skipped.
struct PersistentCall {
  Ref<Object> target;
  std::string targetPath;
  /// Type name of the component to call; empty means the first component that has the method.
  std::string component;
  std::string method;
  /// Passes the event's arguments instead of the constant.
  bool dynamic = false;
  ArgKind argKind = ArgKind::None;
  bool boolArg = false;
  int intArg = 0;
  float floatArg = 0;
  std::string stringArg;
  Ref<Object> objectArg;
  Vector2 vector2Arg;
  /// A record of a registered type, given to a method taking that record (by value or const reference).
  RecordValue recordArg;

  /// The constant argument as its kind says.
  MethodArg Argument() const;
  /// Calls the method as a call of an event without arguments; false when the target, component
  /// or method is missing or does not fit (logged once per call).
  bool Invoke() const { return Invoke({}, nullptr); }
  /// Calls the method for an event with arguments of `types`, `args` pointing to their values.
  bool Invoke(std::span<const std::type_index> types, void* const* args) const;
  /// Whether the call can be made by an event with arguments of `types`: false with `why` when its
  /// method is found and does not fit; true when it fits or cannot be resolved yet.
  bool Fits(std::span<const std::type_index> types, std::string& why) const;

  static void Reflect(TypeBuilder<PersistentCall>& t);

 private:
  struct Resolved;
  // Finds the component and method; false (with `why`, `missing` telling an absent target apart).
  bool Resolve(Resolved& out, std::string& why, bool& missing) const;
  // Why the method does not fit this call for `types`, or "".
  std::string Mismatch(const Resolved& r, std::span<const std::type_index> types) const;
  bool WarnOnce(const std::string& why) const;
  bool ErrorOnce(const std::string& why) const;
  mutable bool warned_ = false;
};

/// An event content can bind, raised with zero to four arguments: stored persistent calls first,
/// then listeners added by code. Listeners follow the rules of Event: a snapshot while raising,
/// duplicates allowed, removal takes the last added, listeners owned by a destroyed object skipped.
template <class... Args>
class ContentEventOf {
  static_assert(sizeof...(Args) <= kMaxMethodParams, "content events take at most four arguments");

 public:
  ContentEventOf() = default;
  /// Copies (Instantiate) carry the stored calls only; code listeners stay with the original.
  ContentEventOf(const ContentEventOf& other) : calls(other.calls) {}
  ContentEventOf& operator=(const ContentEventOf& other) {
    calls = other.calls;
    return *this;
  }
  /// Moves (a list of events growing) carry everything.
  ContentEventOf(ContentEventOf&& other) noexcept
      : calls(std::move(other.calls)), listeners_(std::move(other.listeners_)), alive_(std::move(other.alive_)) {}
  ContentEventOf& operator=(ContentEventOf&& other) noexcept {
    if (this != &other) {
      Retire();
      calls = std::move(other.calls);
      listeners_ = std::move(other.listeners_);
      alive_ = std::move(other.alive_);
    }
    return *this;
  }
  ~ContentEventOf() { Retire(); }

  /// Types of the arguments, without const or reference.
  static std::span<const std::type_index> ArgumentTypes() {
    static const std::type_index types[] = {std::type_index(typeid(std::remove_cvref_t<Args>))..., std::type_index(typeid(void))};
    return {types, sizeof...(Args)};
  }

  /// Runs the stored calls present when the raise began, in order, then the code listeners. Stops
  /// if a call destroys the event's owner.
  void Invoke(Args... args) {
    if (!calls.empty()) {
      void* pointers[] = {const_cast<void*>(static_cast<const void*>(std::addressof(args)))..., nullptr};
      if (!alive_) alive_ = std::make_shared<bool>(true);
      const std::shared_ptr<bool> alive = alive_;
      const size_t count = calls.size();
      for (size_t i = 0; i < count && *alive && i < calls.size(); ++i) calls[i].Invoke(ArgumentTypes(), pointers);
      if (!*alive) return;
    }
    listeners_.Invoke(args...);
  }

  /// Adds a stored call from code. A call whose method is found now and does not fit is refused
  /// (logged, false); one whose target cannot be found yet is checked when invoked.
  bool AddCall(PersistentCall call) {
    std::string why;
    if (!call.Fits(ArgumentTypes(), why)) {
      Log::Error("content call {}: {} (refused)", call.method, why);
      return false;
    }
    calls.push_back(std::move(call));
    return true;
  }

  /// Adds a code listener; `owner` silences it once destroyed. Returns a token for RemoveListener.
  int AddListener(std::function<void(Args...)> fn, const Object* owner = nullptr) {
    return listeners_.AddListener(std::move(fn), owner);
  }
  /// Adds a member function of `target`, skipped once the target (an object) is destroyed.
  template <class T>
  void AddListener(T* target, void (T::*method)(Args...)) {
    listeners_.Add(target, method);
  }
  bool RemoveListener(int token) { return listeners_.RemoveListener(token); }
  /// Removes the last added subscription of this member function.
  template <class T>
  bool RemoveListener(T* target, void (T::*method)(Args...)) {
    return listeners_.Remove(target, method);
  }
  /// Drops every code listener (stored calls stay).
  void RemoveAllListeners() { listeners_.Clear(); }
  int listenerCount() const { return listeners_.Count(); }

  std::vector<PersistentCall> calls;

  static void Reflect(TypeBuilder<ContentEventOf>& t) { t.Field("calls", &ContentEventOf::calls); }

 private:
  // Tells a raise in progress that the event is gone.
  void Retire() {
    if (alive_) *alive_ = false;
  }

  Event<Args...> listeners_;
  std::shared_ptr<bool> alive_;
};

/// A content event without arguments (button clicks).
using ContentEvent = ContentEventOf<>;

/// Registers the content layer's record types (persistent calls, content events) and the named
/// properties of transforms and game objects; safe to repeat.
void RegisterContentTypes();

}  // namespace engine
