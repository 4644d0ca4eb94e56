#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

/// A multicast delegate. Raising walks a snapshot of the listeners, so listeners may add, remove
/// or destroy things safely; listeners bound to a destroyed object are skipped.
template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  /// Adds a member function of `target`; if the target is an Object it is skipped once destroyed.
  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    auto e = std::make_shared<Entry>();
    e->fn = [target, method](Args... a) { (target->*method)(std::forward<Args>(a)...); };
    e->key = KeyOf(target, method);
    e->owner = OwnerOf(target);
    entries_.push_back(std::move(e));
  }
  /// Removes the last added subscription of this member function; false when there was none.
  template <class T>
  bool Remove(T* target, void (T::*method)(Args...)) {
    return RemoveKey(KeyOf(target, method));
  }

  /// Adds a callable; returns a token for RemoveListener. `owner` silences it once destroyed.
  int AddListener(Fn fn, const Object* owner = nullptr) {
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    e->token = nextToken_++;
    if (owner) e->owner = owner->id();
    e->key.target = nullptr;
    entries_.push_back(e);
    return e->token;
  }
  bool RemoveListener(int token) {
    for (auto it = entries_.end(); it != entries_.begin();) {
      --it;
      if ((*it)->token == token) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  /// Calls every listener present when the raise began, in order of subscription.
  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e->owner.index != 0 && !detail::ResolveObject(e->owner)) continue;
      e->fn(args...);
    }
  }

  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Key {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    bool operator==(const Key& o) const { return target == o.target && method == o.method; }
  };
  struct Entry {
    Fn fn;
    Key key;
    int token = 0;
    ObjectId owner;
  };

  template <class T, class M>
  static Key KeyOf(T* target, M method) {
    static_assert(sizeof(M) <= 2 * sizeof(void*), "unexpected member pointer size");
    Key k;
    k.target = target;
    std::memcpy(k.method.data(), &method, sizeof(M));
    return k;
  }
  template <class T>
  static ObjectId OwnerOf(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return target ? static_cast<const Object*>(target)->id() : ObjectId{};
    } else if constexpr (std::is_polymorphic_v<T>) {
      const Object* obj = dynamic_cast<const Object*>(target);
      return obj ? obj->id() : ObjectId{};
    } else {
      return {};
    }
  }
  bool RemoveKey(const Key& key) {
    for (auto it = entries_.end(); it != entries_.begin();) {
      --it;
      if ((*it)->token == 0 && (*it)->key == key) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  int nextToken_ = 1;
};

}  // namespace engine
