#pragma once

#include "engine/core/component.h"

namespace engine {

template <class T>
class TypeBuilder;

class GameObject;

/// Fades and blocks a whole subtree: its alpha multiplies the children's, and it can stop them
/// being hit (blocksRaycasts) or used (interactable). Disabled groups have no effect.
class CanvasGroup : public ToggleableComponent {
 public:
  float alpha() const { return alpha_; }
  /// Clamped to 0..1.
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  /// When set, groups above this one are not consulted.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

  /// Whether the groups on the object and its ancestors let pointers hit it.
  static bool AllowsRaycasts(const GameObject* go);
  /// Whether the groups on the object and its ancestors let it be used.
  static bool AllowsInteraction(const GameObject* go);
  /// Product of the alphas of the groups on the object and its ancestors.
  static float EffectiveAlpha(const GameObject* go);
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<CanvasGroup>& t);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
