#pragma once

#include <cstdint>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace engine {
class CanvasGroup;
class RectTransform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The tutorial hand: a pointing hand that shakes a UI element and keeps tapping toward it.
class ArmHelp : public engine::Behaviour {
 public:
  /// The hand's object: a rectangle with an alpha group.
  engine::Ref<engine::GameObject> helpHand;
  /// The running looped sequence.
  engine::Sequence sequence;
  /// Set in the scene to keep the hand from ever starting.
  bool disableTips = false;
  bool isShowing = false;

  /// Seconds after which ShowHandAnimation stops by itself.
  static constexpr float kAutoStopSeconds = 10.0f;
  /// How far below its points the two-point form places the hand.
  static constexpr float kTwoPointDrop = 100.0f;

  /// Points the hand at `uiElement`: from above (from below when `isUpSideDown`, turned over),
  /// `movingDist` away from the element's edge, moving `movingDist + shift` toward it on each tap;
  /// stops after 10 s. A call while the hand runs starts over.
  void ShowHandAnimation(engine::RectTransform* uiElement, bool isUpSideDown, int shift, int movingDist);
  /// Moves the hand from below `startPoint` to below `endPoint` over and over, until stopped.
  void ShowHandAnimation2Points(engine::RectTransform* startPoint, engine::RectTransform* endPoint);
  /// Kills the sequence without completing it and hides the hand.
  void StopHandAnimation();
  /// Shakes the element's scale for 1 s, then eases it back to its scale from before over 0.5 s.
  void OnShakeScale(engine::Transform* t);

  static void Reflect(engine::TypeBuilder<ArmHelp>& t);

 private:
  /// Ends the running sequence, stop routine and shake, leaving the hand as it is.
  void StopRunning();
  /// Activates the hand at `at`, turned over or not, and returns its alpha group (may be none).
  engine::CanvasGroup* PlaceHand(engine::Vector3 at, bool upsideDown);
  /// Loops: fade in, move to `to`, fade out, back to `from`, pause.
  void Loop(engine::CanvasGroup* alpha, engine::Vector3 from, engine::Vector3 to);
  engine::Routine StopAfter(float seconds);

  engine::Coroutine stopRoutine_;
  engine::Sequence shake_;
  engine::Ref<engine::Transform> shakeTarget_;
  engine::Vector3 shakeScale_;
  /// Seeds each shake's own directions.
  uint32_t shakeCount_ = 0;
};

}  // namespace game
