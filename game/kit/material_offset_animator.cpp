/*
 * Plays a texture strip by moving the main texture offset in a coroutine that lives from OnEnable
 * to OnDisable. The current frame survives disabling, so playback resumes where it stopped.
 */
#include "game/kit/material_offset_animator.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void MaterialOffsetAnimator::OnEnable() {
  renderer = Ref<Renderer>(GetComponent<Renderer>());
  // Stopping a running routine first keeps two from advancing the same frame counter.
  if (routine_.IsRunning()) StopCoroutine(routine_);
  routine_ = StartCoroutine(Animate());
}

void MaterialOffsetAnimator::OnDisable() {
  if (routine_.IsRunning()) StopCoroutine(routine_);
}

Vector2 MaterialOffsetAnimator::OffsetOf(int frame) const {
  if (Frames <= 0) return Vector2::zero;
  // Frame 1 of 5 gives 0.2.
  const float share = static_cast<float>(frame) / static_cast<float>(Frames);
  return Axis == OffsetAxis::X ? Vector2(share, 0) : Vector2(0, share);
}

Routine MaterialOffsetAnimator::Animate() {
  while (true) {
    // With no frames there is nothing to show: the offset stays as it is.
    if (Frames > 0) {
      if (Renderer* r = renderer.Get())
        if (auto m = r->material()) m->SetMainTextureOffset(OffsetOf(currentFrame));
    }
    co_await WaitForSecondsRealtime(Framerate);
    // Frames is tested again because it may change during the wait; zero would make the modulo
    // undefined. Frame 4 of 5 wraps to 0.
    if (Frames > 0) currentFrame = (currentFrame + 1) % Frames;
  }
}

void MaterialOffsetAnimator::Reflect(TypeBuilder<MaterialOffsetAnimator>& t) {
  t.Field("Frames", &MaterialOffsetAnimator::Frames)
      .Field("Framerate", &MaterialOffsetAnimator::Framerate)
      .Field("Axis", &MaterialOffsetAnimator::Axis);
}

}  // namespace game
