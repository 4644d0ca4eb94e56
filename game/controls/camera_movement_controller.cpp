/*
 * Moves its object once per LateUpdate from three named inputs of the avatar found in Start. The
 * inputs are combined into one direction, limited in length, rotated by the chosen motion basis
 * and added to the position.
 */
#include "game/controls/camera_movement_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

using namespace engine;

void CameraMovementController::ToggleMotionType() {
  Motion = Motion == MotionType::Local ? MotionType::Global : MotionType::Local;
}

void CameraMovementController::Start() { input = GetComponentInParent<AvatarOverallInput>(true); }

void CameraMovementController::LateUpdate() {
  AvatarOverallInput* avatar = input.Get();
  if (!avatar) {
    // One flag serves every missing-input report, so a single error is logged rather than one per
    // frame, and further missing names go unreported.
    if (!reportedMissing) Log::Error("{}: no AvatarOverallInput at or above the free camera", name());
    reportedMissing = true;
    return;
  }
  const auto& inputs = avatar->inputs();
  auto read = [&](const std::string& key) -> const AvatarOverallInput::VirtualInputComponent* {
    auto it = inputs.find(key);
    if (it != inputs.end()) return it->second;
    if (!reportedMissing) Log::Error("{}: avatar {} has no input \"{}\"", name(), avatar->name(), key);
    reportedMissing = true;
    return nullptr;
  };
  const auto* horizontal = read(HorizontalDirection);
  const auto* rise = read(RiseButton);
  const auto* descend = read(DescendButton);

  const Vector2 h = horizontal ? horizontal->Direction : Vector2::zero;
  // Rise wins when both buttons are held. A missing input counts as not pressed, so the others
  // keep working.
  const float vertical = rise && rise->isPressed() ? 1.0f : descend && descend->isPressed() ? -1.0f : 0.0f;
  // The input's y becomes forward motion on z. Full right plus rise is (1, 1, 0), cut to about
  // (0.71, 0.71, 0) so diagonals are no faster; shorter input keeps its length.
  const Vector3 v = Vector3::ClampMagnitude({h.x, vertical, h.y}, 1.0f);
  const Quaternion basis =
      Motion == MotionType::Local
          ? transform()->rotation()
          : Quaternion::LookRotation(Vector3::ProjectOnPlane(transform()->forward(), Vector3::up));
  // There is no frame-time factor: at Speed 0.1, full input covers 6 units a second at 60 frames
  // and 3 at 30.
  transform()->SetPosition(transform()->position() + basis * v * Speed);
}

void CameraMovementController::Reflect(TypeBuilder<CameraMovementController>& t) {
  using C = CameraMovementController;
  t.Field("HorizontalDirection", &C::HorizontalDirection)
      .Field("RiseButton", &C::RiseButton)
      .Field("DescendButton", &C::DescendButton)
      .Field("Motion", &C::Motion)
      .Field("Speed", &C::Speed)
      .Method("ToggleMotionType", &C::ToggleMotionType);
}

}  // namespace game
