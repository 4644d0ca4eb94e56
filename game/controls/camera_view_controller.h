#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/controls/camera_view_configuration.h"

namespace engine {
class Camera;
class Collider;
class ConstantForce;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class AvatarOverallInput;
class CameraCollisionController;
class PlayerCameraController;

/// On the camera rig: turns the view from the avatar's view input inside the mode's limits, keeps
/// the view frame on its up and forward sources, follows the avatar after a pause in input, pulls
/// the camera in front of obstacles and reports camera position, look rotation and look point.
class CameraViewController : public engine::Behaviour {
 public:
  using CameraConfiguration = CameraViewConfiguration::CameraConfiguration;

  /// Name of the avatar's view input (a direction, degrees per frame).
  std::string ViewDeltaDirection = "ViewDelta";
  /// A copy of the mode in force, set by the avatar's configuration.
  CameraConfiguration Mode;
  /// On the avatar root; its object is the avatar root.
  engine::Ref<CameraCollisionController> Collision;
  /// The avatar root's constant force, if any.
  engine::Ref<engine::ConstantForce> constantForce;
  /// Seconds left before autofollow; negative while autofollow acts.
  float viewResetTimer = 0;
  float camDistance = 0;
  /// The view frame.
  engine::Quaternion originRotation = engine::Quaternion::identity;
  /// The view relative to the frame.
  engine::Quaternion viewAngles = engine::Quaternion::identity;
  /// The avatar root's parent and its rotation at the end of the last frame.
  engine::Ref<engine::Transform> lastParent;
  engine::Quaternion oldParentRotation = engine::Quaternion::identity;
  engine::Vector3 lastAvatarLocalPosition;
  /// Last movement of the avatar root, in its parent's space.
  engine::Vector3 avatarVelocity;
  engine::Ref<PlayerCameraController> playerCamera;
  /// The active cameras on and below the rig, taken at the first frame.
  std::vector<engine::Ref<engine::Camera>> cameras;
  /// Transient offsets other code may set; they fade out by OffsetLerp a frame.
  engine::Vector3 PositionOffset;
  engine::Quaternion RotationOffset = engine::Quaternion::identity;
  float FOVOffset = 0;

  static constexpr float camRadius = 0.1f;
  static constexpr float sqrDeadzone = 0.01f;
  static constexpr float OffsetLerp = 0.3f;

  /// Turns `rotation` towards the frame given by forward (flattened onto the plane of up) and up by
  /// `slerp`; nothing when up is zero.
  static void UpdateOriginRotation(engine::Quaternion& rotation, engine::Vector3 forward, engine::Vector3 up,
                                   float slerp);
  /// Applies view input (x yaw, y pitch, degrees) to `viewAngles`, wrapping or clamping each angle
  /// to its limits; turns freely when both are unlimited or `isLimited` is false.
  static void UpdateViewAngles(engine::Quaternion& viewAngles, engine::Vector2 input, bool isLimited,
                               engine::Vector2 XLimit, engine::Vector2 YLimit);
  /// Distance to the first obstacle along the cast (a sphere when radius > 0) less the radius,
  /// never below 0; maxDistance when nothing but ignored colliders, triggers or layer 2 is hit.
  static float GetRaycastDistance(engine::Vector3 origin, engine::Vector3 direction, float maxDistance, float radius,
                                  const std::vector<engine::Ref<engine::Collider>>& ignoreColliders);
  static engine::Vector3 GetRaycastPoint(engine::Vector3 origin, engine::Vector3 direction, float maxDistance,
                                         float radius,
                                         const std::vector<engine::Ref<engine::Collider>>& ignoreColliders);
  /// Moves every camera's field of view towards `fov` by `lerp` (clamped to [0, 1]) of the gap.
  static void UpdateFOV(const std::vector<engine::Ref<engine::Camera>>& cameras, float fov, float lerp);

  /// The avatar the rig drives, or null.
  AvatarOverallInput* avatar() const;
  /// The avatar root (the collision controller's object), or null.
  engine::Transform* avatarRoot() const;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  static void Reflect(engine::TypeBuilder<CameraViewController>& t);

 private:
  engine::Vector3 FrameUp() const;
  engine::Vector3 FrameForward() const;
  bool HasUpAxis() const;
  engine::Quaternion ParentRotation() const;
  /// Pivot, avatar and root all present; logs once per missing piece otherwise.
  bool Ready();
  bool reportedMissing = false;
  bool reportedNoInput = false;
};

}  // namespace game
