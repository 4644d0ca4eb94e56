/*
 * Builds tweens that animate a Transform's position, rotation or scale. Moves, rotations and plain
 * scaling wrap a getter and a setter in a ValueTweener, while shake and punch have their own
 * tweeners that add a fading offset to the scale found at startup. Each factory ends in Bind,
 * which refuses a null transform, registers the core with the current world and sets the transform
 * as target. From then on the tween driver or an enclosing sequence calls Startup once and Render
 * as time moves.
 */
#include "engine/tween/shortcuts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace engine {
namespace {

using detail::ValueTweener;

Tween Bind(const std::shared_ptr<detail::TweenCore>& core, Transform* t) {
  // The core is not registered yet at this point, so returning an empty handle simply lets it go.
  if (!t) {
    Log::Error("cannot tween a null transform");
    return Tween();
  }
  detail::Register(core);
  // The target matters beyond lookups: the core stops a tween whose target is lost before
  // rendering it, and the getters and setters below use their Ref without a check.
  return Tween(core).SetTarget(t);
}

// Turns each axis of `end` the short way round from `start`, unless the angles are relative.
void ShortestAngles(Vector3& start, Vector3& end, bool relative) {
  // Relative angles are amounts to add, so 720 has to stay two full turns.
  if (relative) return;
  // The end may leave the 0..360 range: from 350 to 10 the difference is 20, so the end becomes
  // 370 and the turn does not go back through 180.
  for (int i = 0; i < 3; ++i) end[i] = start[i] + MathF::DeltaAngle(start[i], end[i]);
}

// Number of swings over a tween: at least two so there is always motion to die away.
int SwingCount(int vibrato, float duration) {
  // For example, 10 per second over 0.5 s gives 5 swings, while over 0.1 s the rounded 1 is raised
  // to 2. A negative vibrato counts as 0.
  return std::max(2, static_cast<int>(std::lround(std::max(vibrato, 0) * duration)));
}

/// Scale offsets at evenly spaced keys, linearly blended; first and last keys are zero.
class ShakeScaleTweener final : public detail::TweenCore {
 public:
  ShakeScaleTweener(Transform* t, float seconds, Vector3 strength, int vibrato, float randomness)
      : transform_(t), strength_(strength), vibrato_(vibrato), randomness_(MathF::Clamp(randomness, 0.0f, 180.0f)) {
    duration = seconds;
    ease = Ease::Linear;
  }

 protected:
  void Startup() override {
    Transform* t = transform_.Get();
    if (!t) return;
    // Read when the tween starts rather than when it is made, so changes to the scale during a
    // delay are kept.
    original_ = t->localScale();
    const int n = SwingCount(vibrato_, duration);
    // n swings need n + 1 keys. The loop fills only the inner ones, which leaves the zero offset
    // at both ends; with at least two swings there is at least one inner key.
    keys_.assign(n + 1, Vector3::zero);
    Vector3 dir = Random::onUnitSphere();
    for (int i = 1; i < n; ++i) {
      if (i > 1) {
        // Swing back the other way, turned by up to `randomness` degrees about a random side axis.
        Vector3 axis = Vector3::Cross(dir, Random::onUnitSphere()).normalized();
        // A random vector parallel to `dir` has a zero cross product and gives no axis to turn
        // about, so the up vector is tried instead.
        if (axis == Vector3::zero) axis = Vector3::Cross(dir, Vector3::up).normalized();
        dir = Quaternion::AngleAxis(Random::Range(0.0f, randomness_), axis) * -dir;
      }
      // Strength falls in a straight line: with n = 5 the inner keys are scaled by 0.8, 0.6, 0.4
      // and 0.2.
      const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(n);
      keys_[i] = Vector3::Scale(dir, strength_) * fade;
    }
  }

  void Render(double time, int) override {
    Transform* t = transform_.Get();
    // No keys means Startup found no transform, so there is no recorded scale to return to.
    if (!t || keys_.empty()) return;
    const float e = EaseValue(ease, duration > 0.0f ? static_cast<float>(time / duration) : 1.0f);
    // Writing the stored scale at the ends avoids rounding leftovers. An ease that overshoots 0..1
    // also shows the original scale while it is outside.
    if (e <= 0.0f || e >= 1.0f) {
      t->SetLocalScale(original_);
      return;
    }
    const float f = e * static_cast<float>(keys_.size() - 1);
    // With 6 keys, e = 0.5 gives f = 2.5, halfway between keys 2 and 3. The cap keeps i + 1 a
    // valid index if f rounds up to the last key.
    const size_t i = std::min(static_cast<size_t>(f), keys_.size() - 2);
    t->SetLocalScale(original_ + Vector3::LerpUnclamped(keys_[i], keys_[i + 1], f - static_cast<float>(i)));
  }

 private:
  Ref<Transform> transform_;
  Vector3 strength_;
  int vibrato_;
  float randomness_;
  Vector3 original_ = Vector3::one;
  std::vector<Vector3> keys_;
};

/// A damped swing: out by `punch`, back past the start by `elasticity` of that, and so on.
class PunchScaleTweener final : public detail::TweenCore {
 public:
  // Swings are counted from `seconds` because the inherited duration is only set in the body,
  // after the initializers have run.
  PunchScaleTweener(Transform* t, Vector3 punch, float seconds, int vibrato, float elasticity)
      : transform_(t), punch_(punch), swings_(SwingCount(vibrato, seconds)), elasticity_(MathF::Clamp01(elasticity)) {
    duration = seconds;
    ease = Ease::Linear;
  }

 protected:
  void Startup() override {
    if (Transform* t = transform_.Get()) original_ = t->localScale();
  }

  void Render(double time, int) override {
    Transform* t = transform_.Get();
    if (!t) return;
    // A zero duration counts as finished, which avoids the division and shows the original scale.
    const float e = EaseValue(ease, duration > 0.0f ? static_cast<float>(time / duration) : 1.0f);
    if (e <= 0.0f || e >= 1.0f) {
      t->SetLocalScale(original_);
      return;
    }
    // Each swing is half a sine wave; odd swings go the other way.
    float s = std::sin(e * static_cast<float>(swings_) * MathF::PI);
    // Only the swings past the original scale are reduced. With 5 swings and elasticity 0.5, e =
    // 0.1 gives 0.9 of the punch and e = 0.3 gives -0.5 * 0.7 = -0.35 of it.
    if (s < 0.0f) s *= elasticity_;
    t->SetLocalScale(original_ + punch_ * (s * (1.0f - e)));
  }

 private:
  Ref<Transform> transform_;
  Vector3 punch_;
  int swings_;
  float elasticity_;
  Vector3 original_ = Vector3::one;
};

}  // namespace

Tween TweenMove(Transform* t, Vector3 end, float duration) {
  // The lambdas copy the Ref, not the raw pointer, since the tween can outlive the transform.
  Ref<Transform> r(t);
  return Bind(std::make_shared<ValueTweener<Vector3>>([r] { return r->position(); },
                                                      [r](Vector3 v) { r->SetPosition(v); }, end, duration),
              t);
}

Tween TweenLocalMove(Transform* t, Vector3 end, float duration) {
  Ref<Transform> r(t);
  return Bind(std::make_shared<ValueTweener<Vector3>>([r] { return r->localPosition(); },
                                                      [r](Vector3 v) { r->SetLocalPosition(v); }, end, duration),
              t);
}

Tween TweenRotate(Transform* t, Vector3 eulerEnd, float duration) {
  Ref<Transform> r(t);
  // Euler angles are blended per axis and turned into a quaternion on each write, which lets a
  // rotation pass 360 degrees. ShortestAngles adjusts the end for absolute targets.
  return Bind(std::make_shared<ValueTweener<Vector3>>([r] { return r->eulerAngles(); },
                                                      [r](Vector3 v) { r->SetRotation(Quaternion::Euler(v)); },
                                                      eulerEnd, duration, ShortestAngles),
              t);
}

Tween TweenLocalRotate(Transform* t, Vector3 eulerEnd, float duration) {
  Ref<Transform> r(t);
  return Bind(std::make_shared<ValueTweener<Vector3>>([r] { return r->localEulerAngles(); },
                                                      [r](Vector3 v) { r->SetLocalRotation(Quaternion::Euler(v)); },
                                                      eulerEnd, duration, ShortestAngles),
              t);
}

Tween TweenScale(Transform* t, Vector3 end, float duration) {
  Ref<Transform> r(t);
  return Bind(std::make_shared<ValueTweener<Vector3>>([r] { return r->localScale(); },
                                                      [r](Vector3 v) { r->SetLocalScale(v); }, end, duration),
              t);
}

Tween TweenScale(Transform* t, float end, float duration) { return TweenScale(t, Vector3(end, end, end), duration); }

Tween TweenShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, float randomness) {
  return Bind(std::make_shared<ShakeScaleTweener>(t, duration, strength, vibrato, randomness), t);
}

Tween TweenShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness) {
  return TweenShakeScale(t, duration, Vector3(strength, strength, strength), vibrato, randomness);
}

Tween TweenPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Bind(std::make_shared<PunchScaleTweener>(t, punch, duration, vibrato, elasticity), t);
}

}  // namespace engine
