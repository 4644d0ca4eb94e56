#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/input/touch.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
struct Scene;
enum class LoadSceneMode;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// The free camera: a one-finger swipe pans the follow camera over the ground within bounds, a
/// two-finger pinch raises or lowers it and changes the rig's follow distance. The follow camera is
/// the rig that moves; while its camera rig follows nobody the main camera is kept on its pose.
/// Any NPC-control change, popup or view opening pauses swiping for 0.5 s.
class SwipeInput : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The follow camera (the camera rig's object); none: this object.
  engine::Ref<engine::GameObject> FollowCamera;
  /// Where camera shots start.
  engine::Ref<engine::Transform> firePoint;
  /// Pinch factor.
  float TouchZoomSpeed = 0.06f;
  float cameraMinHeight = 8;
  float cameraMaxHeight = 16;
  /// Pan bounds: x is the minimum x, y the minimum z, width the maximum x and height the maximum z.
  engine::Rect maxPos{-30, -30, 30, 20};
  /// Dead zone of a swipe, in screen pixels (|dx| + |dy|).
  float minSwipeDistance = 2;
  /// Game time of the last swipe step.
  float startTime = -2;
  /// World units per screen pixel of swipe offset.
  float swipeSpeed = 0.02f;
  /// The rig eases only within this many seconds of a swipe step.
  float moveTime = 1;
  /// Where the rig eases to.
  engine::Vector3 targetPosition;
  /// The touch as it began.
  engine::Touch initialTouch;
  /// The weapon selected for the fire point.
  PassportPtr currentEquipment;
  /// Swiping allowed.
  bool isInit = false;

  /// Seconds a control change, popup or view opening stops swiping.
  static constexpr float kPauseSeconds = 0.5f;
  /// Reach of the camera shot's ray.
  static constexpr float kShotReach = 100;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Multi-touch on, the hand selected, the rig put on the main camera's pose, swiping allowed.
  void OnStart();
  /// The quick-bar's selection. The record is kept as it is: catalogue records are never written.
  void SetCurrentBottomEquipment(PassportPtr pass);
  /// Pauses swiping for kPauseSeconds (the flag is not used).
  void IsUnderControl(bool isUnderControl);
  /// Raises the follow camera by value * speed (clamped to the height limits), still looking at the
  /// point its follow distance ahead, and sets the follow distance from the new height (limits + 3).
  void ChangeHeight(float value, float speed);
  /// A shot of the selected weapon from the fire point toward what the pointer is over.
  void FireCameraPressed();

  /// The transform the pan moves.
  engine::Transform* rig() const;
  /// A popup other than a tip is open.
  bool popupOpen() const;

  static void Reflect(engine::TypeBuilder<SwipeInput>& t);

 private:
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  void OnPopupOpen(bool open);
  void SetDestination(float sx, float sy);
  void MoveRig();
  void Pinch(const engine::Touch& t0, const engine::Touch& t1);
  /// Puts the main camera on the rig's pose while the camera rig follows nobody.
  void SyncMainCamera();
  bool FreeCamera() const;
  engine::Routine Pause();

  /// The drag controller was busy at some frame of the current one-finger touch.
  bool touchDragged_ = false;
};

}  // namespace game
