/*
 * Answers whether an object accepts raycasts or interaction, and how opaque it is, by combining
 * the enabled groups on it and its ancestors.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace engine {

namespace {
// Walks the enabled groups from the object up, stopping after one that ignores its parents.
template <class F>
void ForEachGroup(const GameObject* go, F&& visit) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!visit(*g)) return;
      // Acted on only after the loop, so other groups on the same object still count.
      stop = stop || g->ignoreParentGroups();
    }
    if (stop) return;
  }
}
}  // namespace

void CanvasGroup::SetAlpha(float a) { alpha_ = MathF::Clamp01(a); }

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
  bool allowed = true;
  // The assignment's value is also the visitor's result, so the first blocking group ends the
  // walk.
  ForEachGroup(go, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
  return allowed;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  bool allowed = true;
  ForEachGroup(go, [&](const CanvasGroup& g) { return allowed = g.interactable(); });
  return allowed;
}

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
  float alpha = 1.0f;
  ForEachGroup(go, [&](const CanvasGroup& g) {
    // Nested alphas multiply: 0.5 under 0.5 gives 0.25.
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

}  // namespace engine
