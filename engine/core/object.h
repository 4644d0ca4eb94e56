#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object;

/// Identity of a live object: a slot index and the generation the slot had when it was taken.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

/// Raised when a dead handle is dereferenced.
class DeadRefError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {
/// Resolves an id to its object, or null when the object is gone.
Object* ResolveObject(ObjectId id);
[[noreturn]] void ThrowDeadRef(const char* typeName);
}  // namespace detail

/// Base of everything that lives in the world: game objects, components and assets that need identity.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Stable id for the object's whole life; never reused while it lives.
  ObjectId id() const { return id_; }
  /// A number unique to this object among all objects made in this process.
  int instanceId() const { return instanceId_; }

  /// Name of the object (for a component, the name of its game object).
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  /// Destroys the object at the end of the frame (or after `delay` seconds of game time); safe to repeat.
  static void Destroy(Object* obj, float delay = 0.0f);
  /// Destroys the object now.
  static void DestroyImmediate(Object* obj);
  /// Moves a game object (or a component's game object) to the scene kept across scene loads.
  static void KeepAcrossScenes(Object* obj);

  /// Whether Destroy has been asked for and not carried out yet.
  bool isDestroyRequested() const { return destroyRequested_; }

 protected:
  /// Called by DestroyImmediate; game objects and components tear down here.
  virtual void DestroyNow() { delete this; }

 private:
  friend class World;
  ObjectId id_;
  int instanceId_;
  bool destroyRequested_ = false;
  float destroyDue_ = 0.0f;
  std::string name_;
};

/// A generation-checked handle to an object: reads as none once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* ptr) : id_(IdOf(ptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  /// The object, or null when it is none or destroyed.
  T* Get() const {
    Object* obj = detail::ResolveObject(id_);
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(obj);
    } else {
      return dynamic_cast<T*>(obj);  // interfaces implemented by objects
    }
  }
  /// The object; a dead handle throws DeadRefError instead of touching freed memory.
  T* operator->() const {
    T* p = Get();
    if (!p) detail::ThrowDeadRef(typeid(T).name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  static ObjectId IdOf(T* ptr) {
    if (!ptr) return {};
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<const Object*>(ptr)->id();
    } else {
      const Object* obj = dynamic_cast<const Object*>(ptr);
      return obj ? obj->id() : ObjectId{};
    }
  }
  ObjectId id_;
};

/// Converts a handle to a handle of a derived or sibling type; none when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
  return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine
