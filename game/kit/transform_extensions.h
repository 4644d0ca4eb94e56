#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"

namespace game {

/// Static operations on the scene hierarchy used by scene wiring and the ragdoll links.
class TransformExtensions {
 public:
  /// Walks `path` from `t` ("a/b", ".." for the parent); a leading "/" names an object anywhere in the scene.
  static engine::Transform* FindByPath(engine::Transform* t, std::string_view path);
  /// First child of the transform's parent (itself included) whose tag is one of `tags`.
  static engine::Transform* FindBrotherWithTag(engine::Transform* t, const std::vector<std::string>& tags);
  /// First direct child whose tag is one of `tags`.
  static engine::Transform* FindChildWithTag(engine::Transform* t, const std::vector<std::string>& tags);
  /// Number of ancestors; 0 for none.
  static int GetDepth(const engine::Transform* t);
  /// Top-most ancestor, or none for a transform without a parent.
  static engine::Transform* FindRootParent(engine::Transform* t);
  /// Moves and turns `t` towards `target` by `force` (0..1), in world or local space.
  static void FollowToTarget(engine::Transform* t, const engine::Transform* target, float force, bool worldSpace);
  /// The component on the first direct child, in order, that has one.
  template <class T>
  static T* GetComponentInChildrenNoRecursion(const engine::Transform* t) {
    if (!t) return nullptr;
    for (engine::Transform* child : t->children())
      if (T* c = child->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
};

}  // namespace game
