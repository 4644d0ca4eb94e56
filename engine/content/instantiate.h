#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/content/template.h"
#include "engine/core/game_object.h"

namespace engine {

// Live copies of templates and of live objects. Objects, components and their stored field values
// are copied; a handle that pointed inside the source points at the matching copy, one that pointed
// outside keeps its target. Everything is built inactive and the root activated last, so each
// Awake sees its siblings with their fields set. The root's name gets " (Clone)".

/// A copy of a template under `parent` (its stored pose is local to the parent).
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
/// A copy of a template at a world position and rotation.
GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// A copy of a live object; without a parent it keeps the original's world pose, with one its local pose.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);

namespace detail {
/// Copies a component's object; returns the copy of the component.
Component* InstantiateComponent(Component* original, Transform* parent);
/// Builds every object of a tree, inactive; roots go under `parent`, or into `scene` when it is valid.
std::vector<GameObject*> BuildTree(const ObjectTree& tree, Transform* parent, Scene scene = {});
/// Activates the built roots whose entries are active; Awake and OnEnable run in hierarchy order.
void ActivateRoots(const ObjectTree& tree, const std::vector<GameObject*>& roots);
}  // namespace detail

/// A copy of a component's object; returns the copy's matching component.
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, Transform* parent = nullptr) {
  return dynamic_cast<T*>(detail::InstantiateComponent(original, parent));
}

}  // namespace engine
