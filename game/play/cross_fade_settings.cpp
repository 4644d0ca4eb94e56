/*
 * Starts animator cross-fades from a settings record, in seconds or in fractions of the state's
 * length; the seconds version first looks up the clip length to convert its start offset.
 */
#include "game/play/cross_fade_settings.h"

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

void CrossFadeSettings::Reflect(engine::TypeBuilder<CrossFadeSettings>& t) {
  t.Field("stateName", &CrossFadeSettings::stateName)
      .Field("layer", &CrossFadeSettings::layer)
      .Field("timeOffset", &CrossFadeSettings::timeOffset)
      .Field("transitionDuration", &CrossFadeSettings::transitionDuration);
}

namespace {

// Seconds of one loop of the named state on the layer; 0 when it has no clip.
float StateSeconds(const engine::Animator* animator, const CrossFadeSettings& s) {
  const auto& controller = animator->runtimeAnimatorController();
  // A missing controller, a layer out of range or an unknown state name gives 0 too, which the
  // caller takes as no usable length.
  if (!controller || s.layer < 0 || s.layer >= static_cast<int>(controller->layers.size())) return 0;
  const engine::AnimatorControllerLayer& layer = controller->layers[s.layer];
  const int index = layer.FindState(s.stateName);
  if (index < 0) return 0;
  const engine::AnimatorState& state = layer.states[index];
  if (state.clip) return state.clip->length;
  // A blend tree is measured by its first child's clip alone.
  if (state.blendTree && !state.blendTree->children.empty() && state.blendTree->children.front().clip)
    return state.blendTree->children.front().clip->length;
  return 0;
}

}  // namespace

void Extentions::CrossFadeInFixedTime(engine::Animator* animator, const CrossFadeSettings& settings) {
  if (!animator) return;
  // The animator takes the start as a fraction of the state.
  const float length = StateSeconds(animator, settings);
  // Starting 0.5 s into a 2 s clip gives 0.25; a length of 0 skips the division and enters the
  // state at its beginning. The blend duration stays in seconds.
  const float offset = length > 0 ? settings.timeOffset / length : 0.0f;
  animator->CrossFadeInFixedTime(settings.stateName, settings.transitionDuration, settings.layer, offset);
}

void Extentions::CrossFade(engine::Animator* animator, const CrossFadeSettings& settings) {
  if (!animator) return;
  animator->CrossFade(settings.stateName, settings.transitionDuration, settings.layer, settings.timeOffset);
}
