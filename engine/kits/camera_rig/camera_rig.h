#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {

class Transform;
template <class T>
class TypeBuilder;

/// A third-person virtual camera: each late update it places its own transform behind and above the
/// followed target, looking at it, and moves the main camera (if there is one) to the same pose.
/// With no target it touches nothing, so other code may move the camera.
///
/// The pose: pivot = target + world up * verticalArmLength + target rotation * shoulderOffset;
/// position = pivot - target forward * cameraDistance; rotation looks from there at the target.
class CameraRig : public Behaviour {
 public:
  /// Distance behind the pivot, along the target's forward.
  float cameraDistance = 5.0f;
  /// Offset of the pivot in the target's frame (x moves the view over a shoulder).
  Vector3 shoulderOffset{0.5f, 0.0f, 0.0f};
  /// Height of the pivot above the target, along world up.
  float verticalArmLength = 1.5f;
  /// Seconds to close most of the gap on each axis of the target's frame; 0 follows at once.
  Vector3 damping{0.1f, 0.25f, 0.3f};

  /// The followed transform, or null.
  Transform* follow() const { return follow_.Get(); }
  /// Follows a transform (null stops following); the next update snaps without damping.
  void SetFollow(Transform* target);

  /// Where the rig would stand for the target's current pose, without damping.
  Vector3 DesiredPosition() const;

  void LateUpdate() override;

  static void Reflect(TypeBuilder<CameraRig>& t);

 private:
  Ref<Transform> follow_;
  bool snapNext_ = true;
};

/// Registers CameraRig with its stored fields; safe to repeat.
void RegisterCameraRigTypes();

}  // namespace engine
