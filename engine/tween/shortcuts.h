#pragma once

// Tweens bound to a Transform; each records the transform as its target.

#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace engine {

/// World position to `end`.
Tween TweenMove(Transform* t, Vector3 end, float duration);
/// Local position to `end`.
Tween TweenLocalMove(Transform* t, Vector3 end, float duration);
/// World rotation to the Euler angles `eulerEnd` (degrees), each axis the short way round;
/// with SetRelative the angles are added to the current ones and may turn past 360.
Tween TweenRotate(Transform* t, Vector3 eulerEnd, float duration);
/// Local rotation, as TweenRotate.
Tween TweenLocalRotate(Transform* t, Vector3 eulerEnd, float duration);
/// Local scale to `end`.
Tween TweenScale(Transform* t, Vector3 end, float duration);
/// Local scale to `end` on every axis.
Tween TweenScale(Transform* t, float end, float duration);
/// Shakes the local scale by random offsets of up to `strength` that die away, ending at the original scale.
/// `vibrato` is shakes per second; `randomness` (0..180 degrees) is how far each shake may turn from the
/// opposite of the one before.
Tween TweenShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f);
Tween TweenShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                      float randomness = 90.0f);
/// Pushes the local scale by `punch` and springs back, `vibrato` swings per second dying away; the swings
/// past the original scale are `elasticity` (0..1) times as large. Ends at the original scale.
Tween TweenPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

}  // namespace engine
