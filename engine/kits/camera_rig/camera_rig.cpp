/*
 * Moves a camera rig after its target each late update. DesiredPosition gives the undamped spot,
 * LateUpdate closes part of the gap to it, and snapNext_ skips the damping for the first update
 * after a new target is set.
 */
#include "engine/kits/camera_rig/camera_rig.h"

#include <cmath>
#include <mutex>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

// Fraction of the remaining gap closed in `dt` for a damping time: about 99% after one damping time.
float Approach(float damping, float dt) {
  // Zero damping closes the whole gap and keeps the division below from dividing by zero.
  if (damping <= 0) return 1.0f;
  // The exponential makes the result independent of frame rate. With damping 0.25 and dt 0.02 the
  // exponent is -0.368, so about 31% of the gap closes.
  return 1.0f - std::exp(-4.6f * dt / damping);
}

}  // namespace

void CameraRig::SetFollow(Transform* target) {
  follow_ = target;
  snapNext_ = true;
}

Vector3 CameraRig::DesiredPosition() const {
  Transform* target = follow_.Get();
  if (!target) return transform()->position();
  const Quaternion heading = target->rotation();
  const Vector3 pivot = target->position() + Vector3::up * verticalArmLength + heading * shoulderOffset;
  return pivot - (heading * Vector3::forward) * cameraDistance;
}

void CameraRig::LateUpdate() {
  Transform* target = follow_.Get();
  if (!target) return;
  const Vector3 desired = DesiredPosition();
  Vector3 position = desired;
  if (!snapNext_) {
    // Damp each axis of the target's frame on its own.
    const Quaternion frame = target->rotation();
    // The gap is turned into the target's frame, so x, y and z damp sideways, vertical and forward
    // lag separately.
    Vector3 gap = Quaternion::Inverse(frame) * (desired - transform()->position());
    const float dt = Time::deltaTime();
    gap.x *= 1.0f - Approach(damping.x, dt);
    gap.y *= 1.0f - Approach(damping.y, dt);
    gap.z *= 1.0f - Approach(damping.z, dt);
    position = desired - frame * gap;
  }
  snapNext_ = false;
  const Vector3 look = target->position() - position;
  // A camera standing on the target has no look direction, so it keeps its rotation.
  const Quaternion rotation = look.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(look) : transform()->rotation();
  transform()->SetPositionAndRotation(position, rotation);
  // When the rig sits on the main camera itself, the line above has already moved it.
  if (Camera* cam = Camera::main(); cam && cam->transform() != transform()) {
    cam->transform()->SetPositionAndRotation(position, rotation);
  }
}

void CameraRig::Reflect(TypeBuilder<CameraRig>& t) {
  t.Field("follow", &CameraRig::follow_)
      .Field("cameraDistance", &CameraRig::cameraDistance)
      .Field("shoulderOffset", &CameraRig::shoulderOffset)
      .Field("verticalArmLength", &CameraRig::verticalArmLength)
      .Field("damping", &CameraRig::damping);
  // Named sets of the target go through SetFollow, so the next update snaps.
  t.Property("follow", [](const CameraRig& r) { return Ref<Transform>(r.follow()); },
             [](CameraRig& r, const Ref<Transform>& target) { r.SetFollow(target.Get()); })
      .Property("desiredPosition", &CameraRig::DesiredPosition);
}

void RegisterCameraRigTypes() {
  static std::once_flag once;
  std::call_once(once, [] { TypeRegistry::Register<CameraRig>("CameraRig"); });
}

}  // namespace engine
