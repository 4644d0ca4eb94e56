#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {

class Transform;

/// A named object in a scene: a transform, components, a layer, a tag and an active flag.
class GameObject final : public Object {
 public:
  /// Creates an active object at the root of the active scene (or under `parent`).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  /// Creates an object with the given own active flag; an inactive one runs no callbacks until activated.
  static GameObject* Create(std::string name, Transform* parent, bool active);

  Transform* transform() const { return transform_; }
  Scene scene() const;

  /// Index of the physics layer, 0 to 31.
  int layer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  /// Own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Sets the own flag; enable/disable callbacks run through the hierarchy as needed.
  void SetActive(bool value);

  /// Adds a component of type T (constructed with `args`) and runs its Awake/OnEnable if active.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a transform");
    auto comp = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = comp.get();
    AttachComponent(std::move(comp), detail::CallbackMaskOf<T>());
    return raw;
  }
  /// Adds an already-made component (from a factory); `mask` says which per-frame callbacks it has.
  Component* AttachComponent(std::unique_ptr<Component> comp, uint32_t mask = kCallAll);

  /// First component of type T (or implementing interface T) on this object.
  template <class T> T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T> bool TryGetComponent(T*& out) const { return (out = GetComponent<T>()) != nullptr; }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First T on this object or a descendant, depth first; inactive objects skipped unless asked.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// First T on this object or an ancestor, nearest first.
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  /// All components in order (the transform first).
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// First active object with the name in any loaded scene ("a/b" looks up a path from a root).
  static GameObject* Find(std::string_view name);
  /// First active object with the tag in any loaded scene.
  static GameObject* FindWithTag(std::string_view tag);
  static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
  /// Every active object with the tag, in scene and hierarchy order.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  explicit GameObject(std::string name);
  void DestroyNow() override;
  void RemoveComponent(Component* comp);
  // Recomputes activeInHierarchy for this subtree and runs enable/disable callbacks.
  void RefreshActive();

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  int sceneHandle_ = 0;  // scene of a root object; children use their root's
};

}  // namespace engine

#include "engine/core/transform.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  transform_->VisitDepthFirst(
      [&](Transform* t) {
        for (T* c : t->gameObject()->template GetComponents<T>()) out.push_back(c);
      },
      !includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (!includeInactive && !t->gameObject()->activeInHierarchy()) continue;
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* t = transform_; t; t = t->parent()) {
    if (!includeInactive && !t->gameObject()->activeInHierarchy()) continue;
    for (T* c : t->gameObject()->GetComponents<T>()) out.push_back(c);
  }
  return out;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
