/*
 * Walks the scene hierarchy by path, tag or parent link, and blends one transform towards another.
 * The functions keep no state between calls. A lookup that finds nothing returns null, and both
 * tag searches go through FirstWithTag, which looks at one level of children and no deeper.
 */
#include "game/kit/transform_extensions.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {

bool HasOneOf(const Transform* t, const std::vector<std::string>& tags) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return t->CompareTag(tag); });
}

// The order of the list decides, not the order of the tags; an empty tag list matches nothing.
Transform* FirstWithTag(const std::vector<Transform*>& list, const std::vector<std::string>& tags) {
  for (Transform* c : list)
    if (HasOneOf(c, tags)) return c;
  return nullptr;
}

}  // namespace

Transform* TransformExtensions::FindByPath(Transform* t, std::string_view path) {
  if (path.empty()) return nullptr;
  // An absolute path is handled before `t` is checked, so it needs no start transform.
  if (path.front() == '/') {
    GameObject* go = GameObject::Find(path.substr(1));
    return go ? go->transform() : nullptr;
  }
  if (!t) return nullptr;
  Transform* at = t;
  while (at) {
    // For "../b" the first round moves to the parent and leaves "b"; the second finds no slash,
    // looks for the child b and ends the loop. A name without a match makes `at` null, which also
    // ends the walk.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (part == "..") {
      at = at->parent();
    } else {
      Transform* next = nullptr;
      for (Transform* c : at->children())
        if (c->name() == part) {
          next = c;
          break;
        }
      at = next;
    }
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return at;
}

Transform* TransformExtensions::FindBrotherWithTag(Transform* t, const std::vector<std::string>& tags) {
  // A top-level object has no siblings to look at.
  if (!t || !t->parent()) return nullptr;
  return FirstWithTag(t->parent()->children(), tags);
}

Transform* TransformExtensions::FindChildWithTag(Transform* t, const std::vector<std::string>& tags) {
  return t ? FirstWithTag(t->children(), tags) : nullptr;
}

int TransformExtensions::GetDepth(const Transform* t) {
  int depth = 0;
  for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent()) ++depth;
  return depth;
}

Transform* TransformExtensions::FindRootParent(Transform* t) {
  if (!t || !t->parent()) return nullptr;
  return t->root();
}

void TransformExtensions::FollowToTarget(Transform* t, const Transform* target, float force, bool worldSpace) {
  if (!t || !target) return;
  // The share of the gap closed per call: at 0.25 a distance of 10 becomes 7.5, then 5.625.
  float a = MathF::Clamp01(force);
  if (worldSpace) {
    t->SetPositionAndRotation(t->position() + (target->position() - t->position()) * a,
                              Quaternion::Slerp(t->rotation(), target->rotation(), force));
  } else {
    t->SetLocalPositionAndRotation(t->localPosition() + (target->localPosition() - t->localPosition()) * a,
                                   Quaternion::Slerp(t->localRotation(), target->localRotation(), force));
  }
}

}  // namespace game
