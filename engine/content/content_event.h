#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/reflect/type_registry.h"

namespace engine {

/// A call stored in content: a method (by name, through the type registry) on a target, with an
/// optional constant argument. In a template, `target` is {"ref": id} or {"path": "a/b"} and
/// follows copies; `targetPath` is looked up among active objects at call time instead.
struct PersistentCall {
  Ref<Object> target;
  std::string targetPath;
  /// Type name of the component to call; empty means the first component that has the method.
  std::string component;
  std::string method;
  ArgKind argKind = ArgKind::None;
  bool boolArg = false;
  int intArg = 0;
  float floatArg = 0;
  std::string stringArg;
  Ref<Object> objectArg;

  /// The constant argument as its kind says.
  MethodArg Argument() const;
  /// Calls the method; false when the target, component or method is missing (logged once per call).
  bool Invoke() const;

  static void Reflect(TypeBuilder<PersistentCall>& t);

 private:
  bool WarnOnce(const std::string& why) const;
  mutable bool warned_ = false;
};

/// An event content can bind: stored persistent calls plus listeners added by code.
class ContentEvent {
 public:
  ContentEvent() = default;
  /// Copies carry the stored calls only; code listeners stay with the original.
  ContentEvent(const ContentEvent& other) : calls(other.calls) {}
  ContentEvent& operator=(const ContentEvent& other) {
    calls = other.calls;
    return *this;
  }

  /// Runs the stored calls in order, then the code listeners.
  void Invoke();
  int AddListener(std::function<void()> fn, const Object* owner = nullptr) { return listeners_.AddListener(std::move(fn), owner); }
  bool RemoveListener(int token) { return listeners_.RemoveListener(token); }
  /// Drops every code listener (stored calls stay).
  void RemoveAllListeners() { listeners_.Clear(); }
  int listenerCount() const { return listeners_.Count(); }

  std::vector<PersistentCall> calls;

  static void Reflect(TypeBuilder<ContentEvent>& t) { t.Field("calls", &ContentEvent::calls); }

 private:
  Event<> listeners_;
};

/// Registers the content layer's record types (persistent calls, content events); safe to repeat.
void RegisterContentTypes();

}  // namespace engine
