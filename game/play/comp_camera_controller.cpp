/*
 * Orbits a camera around a follow point, driven by mouse and scroll, and shortens the distance
 * when something stands in between. Start seeds the orbit state from the defaults and locks the
 * cursor; Update then changes yaw, pitch and distance, derives a target pose from them and eases
 * the camera towards it. Yaw lives in _planarDirection, pitch in _targetVerticalAngle, and Orbit
 * joins the two.
 */
#include "game/play/comp_camera_controller.h"

#include <algorithm>

#include "engine/app/cursor.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/play/comp_player_inputs.h"

namespace game::Tarnwick {

using engine::Quaternion;
using engine::Vector3;

Quaternion Comp_CameraController::Orbit() const {
  // Yaw is applied on the outside and pitch about the turned x axis, so looking up or down adds no
  // roll.
  return Quaternion::LookRotation(_planarDirection, Vector3::up) * Quaternion::Euler(_targetVerticalAngle, 0, 0);
}

bool Comp_CameraController::Ignored(const engine::Collider* c) const {
  return std::any_of(_ignoreColliders.begin(), _ignoreColliders.end(),
                     [c](const engine::Ref<engine::Collider>& r) { return r.Get() == c; });
}

void Comp_CameraController::Start() {
  // The list may already hold colliders set in the scene; these are appended to it.
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) _ignoreColliders.emplace_back(c);
  engine::Transform* follow = _followTransform.Get();
  _planarDirection = follow ? follow->forward() : Vector3::forward;
  _targetDistance = _defaultDistance;
  _targetVerticalAngle = _defaultVerticalAngle;
  // Orbit reads the planar direction and the vertical angle, so both must be set before this line.
  _targetRotation = Orbit();
  const Vector3 focus = follow ? follow->position() : Vector3::zero;
  _targetPosition = focus - (_targetRotation * Vector3::forward) * _targetDistance;
  engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
}

void Comp_CameraController::Update() {
  // Start locks the cursor; while it is unlocked the camera stays where it is and mouse movement
  // is ignored.
  if (engine::Cursor::lockState() != engine::CursorLockMode::Locked) return;
  engine::Camera* cam = _camera.Get();
  engine::Transform* follow = _followTransform.Get();
  if (!cam || !follow) return;
  const float scroll = Comp_PlayerInputs::MouseScrollInput();
  float mouseX = Comp_PlayerInputs::MouseXInput();
  float mouseY = Comp_PlayerInputs::MouseYInput();
  if (_invertX) mouseX = -mouseX;
  if (_invertY) mouseY = -mouseY;

  _planarDirection = Quaternion::AngleAxis(mouseX, Vector3::up) * _planarDirection;
  // Scrolling forward moves closer: from 5 with a scroll of 0.1 and a zoom speed of 10, the
  // distance becomes 4. The clamp keeps surplus scroll from building up past a limit.
  _targetDistance = engine::MathF::Clamp(_targetDistance - scroll * _zoomSpeed, _minDistance, _maxDistance);
  _targetVerticalAngle = engine::MathF::Clamp(_targetVerticalAngle + mouseY, _minVerticalAngle, _maxVerticalAngle);

  const Vector3 p = follow->position();
  const Vector3 focus(p.x + _framing.x, p.y + _framing.y, p.z);
  // A local copy is shortened, not _targetDistance, so the chosen zoom returns once the view is
  // clear. With a zoom of 5, an ignored hit at 2 and another hit at 4, the camera goes to 4.
  float distance = _targetDistance;
  for (const engine::RaycastHit& hit : engine::Physics::SphereCastAll(focus, _checkRadius, _targetRotation * Vector3::back,
                                                                      _targetDistance, _obstructionLayers))
    if (!Ignored(hit.collider) && hit.distance < distance) distance = hit.distance;

  _targetRotation = Orbit();
  _targetPosition = focus - (_targetRotation * Vector3::forward) * distance;

  engine::Transform* ct = cam->transform();
  // The share of the remaining gap covered this frame: 0.02 s at a sharpness of 25 gives 0.5, half
  // the way. From 0.04 s on it reaches 1, and the position lands on its target at once.
  const float t = engine::Time::deltaTime() * _rotationSharpness;
  _newRotation = Quaternion::Slerp(ct->rotation(), _targetRotation, t);
  _newPosition = Vector3::Lerp(ct->position(), _targetPosition, engine::MathF::Clamp01(t));
  ct->SetPositionAndRotation(_newPosition, _newRotation);
}

// Start copies both defaults without clamping them, so it relies on their being in range already.
void Comp_CameraController::OnValidate() {
  _defaultVerticalAngle = engine::MathF::Clamp(_defaultVerticalAngle, _minVerticalAngle, _maxVerticalAngle);
  _defaultDistance = engine::MathF::Clamp(_defaultDistance, _minDistance, _maxDistance);
}

void Comp_CameraController::Reflect(engine::TypeBuilder<Comp_CameraController>& t) {
  using C = Comp_CameraController;
  t.Field("_camera", &C::_camera)
      .Field("_followTransform", &C::_followTransform)
      .Field("_framing", &C::_framing)
      .Field("_zoomSpeed", &C::_zoomSpeed)
      .Field("_defaultDistance", &C::_defaultDistance)
      .Field("_minDistance", &C::_minDistance)
      .Field("_maxDistance", &C::_maxDistance)
      .Field("_invertX", &C::_invertX)
      .Field("_invertY", &C::_invertY)
      .Field("_rotationSharpness", &C::_rotationSharpness)
      .Field("_defaultVerticalAngle", &C::_defaultVerticalAngle)
      .Field("_minVerticalAngle", &C::_minVerticalAngle)
      .Field("_maxVerticalAngle", &C::_maxVerticalAngle)
      .Field("_checkRadius", &C::_checkRadius)
      .Field("_obstructionLayers", &C::_obstructionLayers)
      .Field("_ignoreColliders", &C::_ignoreColliders)
      .Property("CameraPlanarDirection", &C::CameraPlanarDirection);
}

}  // namespace game::Tarnwick
