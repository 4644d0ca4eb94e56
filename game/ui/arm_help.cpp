/*
 * Shows a hand that glides between two points in an endless tween loop, while the element it
 * starts from gets a short scale shake. Both show methods follow the same order: check the input,
 * end what is running, shake, place the hand, then start the loop. The form for one element also
 * starts a timer that stops the hand, whereas the two-point form runs until it is stopped. The
 * shake is a separate sequence with its own saved scale, so it can be cut short without leaving
 * the element distorted.
 */
#include "game/ui/arm_help.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/reflect/type_builder.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace game {

using namespace engine;

namespace {

// The group is held through a Ref, so if it is destroyed during the fade the getter yields 0 and
// the setter does nothing.
Tween Fade(CanvasGroup* group, float to, float seconds) {
  Ref<CanvasGroup> g = group;
  return Tweens::To([g] { return g.Get() ? g.Get()->alpha() : 0.0f; },
                    [g](float a) {
                      if (CanvasGroup* c = g.Get()) c->SetAlpha(a);
                    },
                    to, seconds)
      .SetTarget(group);
}

/// A scale shake of `seconds`: `vibrato` swings a second of up to `strength`, dying away, each
/// swinging back turned by up to `randomness` degrees. Its directions come from a generator of
/// its own: the hint is decoration, and must not move the shared seeded stream that prizes and
/// spawns draw from, so a seeded run plays the same whether the hand shows or not.
Tween ShakeScale(Transform* t, float seconds, Vector3 strength, int vibrato, float randomness, uint32_t seed) {
  // The number of segments, at least 2 so that there is an inner key to swing to. A vibrato of 10
  // over 1 s gives n = 10 and therefore 11 keys.
  const int n = std::max(2, static_cast<int>(std::lround(std::max(vibrato, 0) * seconds)));
  std::minstd_rand gen(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto onSphere = [&] {
    // Draws points in a cube and keeps those inside the unit ball, which makes all directions
    // equally likely. Points very near the centre are thrown away because dividing by their length
    // would be unstable.
    for (;;) {
      const Vector3 v(unit(gen), unit(gen), unit(gen));
      const float m = v.magnitude();
      if (m > 1e-3f && m <= 1.0f) return v / m;
    }
  };
  // The first and last keys stay zero, so the shake starts and ends exactly at the base scale.
  auto keys = std::make_shared<std::vector<Vector3>>(n + 1, Vector3::zero);
  Vector3 dir = onSphere();
  // Each inner key is weakened by its position: with n = 10, key 1 keeps 0.9 of the strength and
  // key 9 only 0.1.
  for (int i = 1; i < n; ++i) {
    if (i > 1) {
      Vector3 axis = Vector3::Cross(dir, onSphere()).normalized();
      // The cross product vanishes when the random direction is parallel to dir, so the up vector
      // stands in to give an axis.
      if (axis == Vector3::zero) axis = Vector3::Cross(dir, Vector3::up).normalized();
      // Maps the draw from -1..1 to 0..randomness: with 90 degrees, a draw of 0 turns the swing by
      // 45.
      const float turn = (unit(gen) + 1.0f) * 0.5f * randomness;
      dir = Quaternion::AngleAxis(turn, axis) * -dir;
    }
    (*keys)[i] = Vector3::Scale(dir, strength) * (1.0f - static_cast<float>(i) / static_cast<float>(n));
  }
  Ref<Transform> target = t;
  const Vector3 base = t->localScale();
  auto phase = std::make_shared<float>(0.0f);
  return Tweens::To([phase] { return *phase; },
                    [phase, keys, target, base, n](float at) {
                      *phase = at;
                      Transform* tr = target.Get();
                      if (!tr) return;
                      const float pos = std::clamp(at, 0.0f, 1.0f) * static_cast<float>(n);
                      // Capped so that i + 1 stays a valid key at the very end. With n = 10, at =
                      // 0.25 gives pos 2.5, halfway between keys 2 and 3; at = 1 gives i = 9 and a
                      // fraction of 1, which is the zero key.
                      const int i = std::min(static_cast<int>(pos), n - 1);
                      const Vector3 offset = Vector3::Lerp((*keys)[i], (*keys)[i + 1], pos - static_cast<float>(i));
                      // Set from the fixed base instead of added to the current scale, so skipped
                      // or uneven frames cause no drift.
                      tr->SetLocalScale(base + offset);
                    },
                    1.0f, seconds)
      .SetEase(Ease::Linear)
      .SetTarget(t);
}

}  // namespace

void ArmHelp::StopRunning() {
  sequence.Kill(false);
  if (stopRoutine_.IsRunning()) StopCoroutine(stopRoutine_);
  stopRoutine_ = {};
  if (shake_.IsActive()) {
    shake_.Kill(false);
    // A shake killed midway leaves the element at an odd scale, so the saved one is put back.
    if (Transform* t = shakeTarget_.Get()) t->SetLocalScale(shakeScale_);
  }
}

void ArmHelp::OnShakeScale(Transform* t) {
  if (!t) return;
  // A shake over a shake starts from the scale the element had before the first one.
  if (shake_.IsActive()) {
    shake_.Kill(false);
    if (Transform* prev = shakeTarget_.Get()) prev->SetLocalScale(shakeScale_);
  }
  shakeTarget_ = t;
  // Read only after an earlier shake has been undone; otherwise a half-shaken scale would be saved
  // as the resting one.
  shakeScale_ = t->localScale();
  shake_ = Tweens::NewSequence();
  // The counter gives each shake a new seed, so successive shakes differ yet repeat from run to
  // run. With the scale tween after it, the sequence lasts 1.5 s.
  shake_.Append(ShakeScale(t, 1.0f, Vector3(0.2f, 0.2f, 0.2f), 10, 90.0f, ++shakeCount_))
      .Append(TweenScale(t, shakeScale_, 0.5f));
  shake_.SetTarget(t);
}

// The hand object must exist, which both callers check first. A missing alpha group is only a
// warning, since Loop can do without it.
CanvasGroup* ArmHelp::PlaceHand(Vector3 at, bool upsideDown) {
  GameObject* hand = helpHand.Get();
  hand->SetActive(true);
  hand->transform()->SetPosition(at);
  hand->transform()->SetLocalRotation(upsideDown ? Quaternion::Euler(0, 0, 180) : Quaternion::identity);
  CanvasGroup* alpha = hand->GetComponent<CanvasGroup>();
  if (!alpha) Log::Warning("ArmHelp {}: the hand has no alpha group; it will not fade", gameObject()->name());
  return alpha;
}

void ArmHelp::Loop(CanvasGroup* alpha, Vector3 from, Vector3 to) {
  Transform* hand = helpHand.Get()->transform();
  sequence = Tweens::NewSequence();
  // Without an alpha group an interval of the same length takes the place of each fade, so one
  // round lasts 2.5 s either way: 0.3 + 1 + 0.1 + 0.1 + 1.
  if (alpha) sequence.Append(Fade(alpha, 1.0f, 0.3f)); else sequence.AppendInterval(0.3f);
  sequence.Append(TweenMove(hand, to, 1.0f));
  if (alpha) sequence.Append(Fade(alpha, 0.0f, 0.1f)); else sequence.AppendInterval(0.1f);
  sequence.Append(TweenMove(hand, from, 0.1f)).AppendInterval(1.0f);
  sequence.SetLoops(-1, LoopType::Restart).SetTarget(hand);
}

void ArmHelp::ShowHandAnimation(RectTransform* uiElement, bool isUpSideDown, int shift, int movingDist) {
  if (disableTips) return;
  if (!uiElement || !helpHand.Get()) {
    Log::Error("ArmHelp {}: {}; no hand shown", gameObject()->name(), uiElement ? "no hand object" : "no element");
    return;
  }
  // Comes after the checks, so a rejected call leaves a hand that is already showing untouched.
  StopRunning();
  isShowing = true;
  OnShakeScale(uiElement->transform());
  const Vector3 p = uiElement->transform()->position();
  const Rect r = uiElement->rect();
  const float s = isUpSideDown ? 1.0f : -1.0f;
  // With the element at y = 500, height 100, movingDist 60, shift 0 and isUpSideDown false, the
  // hand starts at 500 - (60 + 50) = 390 and ends at 390 + 60 = 450. A shift of 10 would take it
  // to 460. The flag mirrors both values about the element's y.
  const Vector3 start(p.x + r.width / 2, p.y + s * (static_cast<float>(movingDist) + r.height / 2), p.z);
  const Vector3 end(start.x, start.y - s * static_cast<float>(movingDist + shift), start.z);
  CanvasGroup* alpha = PlaceHand(start, isUpSideDown);
  Loop(alpha, start, end);
  stopRoutine_ = StartCoroutine(StopAfter(kAutoStopSeconds));
}

void ArmHelp::ShowHandAnimation2Points(RectTransform* startPoint, RectTransform* endPoint) {
  if (disableTips) return;
  if (!startPoint || !endPoint || !helpHand.Get()) {
    Log::Error("ArmHelp {}: {}; no hand shown", gameObject()->name(), helpHand.Get() ? "a point is missing" : "no hand object");
    return;
  }
  // This also cancels a timer left by ShowHandAnimation, which would otherwise hide this hand
  // before its time.
  StopRunning();
  isShowing = true;
  OnShakeScale(startPoint->transform());
  const Vector3 drop(0, kTwoPointDrop, 0);
  const Vector3 from = startPoint->transform()->position() - drop;
  const Vector3 to = endPoint->transform()->position() - drop;
  CanvasGroup* alpha = PlaceHand(from, false);
  Loop(alpha, from, to);
}

Routine ArmHelp::StopAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  // Forgotten first, so the stop does not stop the routine it runs in.
  stopRoutine_ = {};
  StopHandAnimation();
}

// The shake is left to run out and settles the element at its own scale. Clearing isShowing lets
// ArmHelpTarget, which polls it, start the hand again.
void ArmHelp::StopHandAnimation() {
  sequence.Kill(false);
  if (stopRoutine_.IsRunning()) StopCoroutine(stopRoutine_);
  stopRoutine_ = {};
  if (GameObject* hand = helpHand.Get()) hand->SetActive(false);
  isShowing = false;
}

void ArmHelp::Reflect(TypeBuilder<ArmHelp>& t) {
  t.Field("helpHand", &ArmHelp::helpHand).Field("disableTips", &ArmHelp::disableTips);
}

}  // namespace game
