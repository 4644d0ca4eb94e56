/*
 * Follows the avatar hierarchy that the camera rig is placed in and switches everything that
 * belongs to the controlled avatar. Awake and each change of parent lead to
 * UpdateControllableAvatar, which replaces the on-screen layout, points the view controller at the
 * new collision root, carries the view mode over and finally moves the player flag.
 */
#include "game/controls/player_camera_controller.h"

#include <memory>

#include "engine/content/instantiate.h"
#include "engine/physics/constant_force.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/camera_view_configuration.h"
#include "game/controls/camera_view_controller.h"

namespace game {

using namespace engine;

void PlayerCameraController::UpdateControllableAvatar() {
  const std::vector<AvatarOverallInput*> above = gameObject()->GetComponentsInParent<AvatarOverallInput>(true);
  if (above.empty()) {
    Log::Error("{}: no AvatarOverallInput at or above the camera rig", name());
    return;
  }
  // The last entry is the outermost avatar: a rig below A, itself below B, gives B.
  AvatarOverallInput* next = above.back();
  AvatarOverallInput* previous = ControllableAvatar.Get();
  if (next == previous) return;

  // Destruction can complete after this call, so the layout is switched off at once and does not
  // stay active beside its successor.
  if (GameObject* old = lastAvatarLayout.Get()) {
    old->SetActive(false);
    Object::Destroy(old);
  }
  lastAvatarLayout.Reset();
  if (!next->AvatarLayoutPrefab.empty()) {
    if (std::shared_ptr<Template> layout = next->AvatarLayoutPrefab.Get())
      lastAvatarLayout = Instantiate(*layout, AvatarLayoutParent.Get());
    else
      Log::Error("{}: avatar {} has no layout template \"{}\"", name(), next->name(), next->AvatarLayoutPrefab.path());
  }

  // Collision first, so the controller has its avatar root when the mode arrives.
  CameraCollisionController* collision = next->GetComponentInParent<CameraCollisionController>(true);
  if (!collision) Log::Error("{}: avatar {} has no CameraCollisionController at or above it", name(), next->name());
  if (CameraViewController* view = camController.Get()) {
    // A null collision is assigned as well, so the view controller does not keep the one of the
    // avatar being left.
    view->Collision = collision;
    view->constantForce = collision ? collision->GetComponent<ConstantForce>() : nullptr;
    if (collision) collision->Refresh();
  }

  // The view mode of the avatar being left is handed to the next one. It stays empty when there is
  // no previous avatar or that avatar has no configuration.
  std::string mode;
  if (previous)
    if (auto* config = previous->GetComponent<CameraViewConfiguration>()) mode = config->activeMode();
  if (auto* config = next->GetComponent<CameraViewConfiguration>())
    config->SetActiveMode(mode);
  else
    Log::Error("{}: avatar {} has no CameraViewConfiguration", name(), next->name());

  // The old avatar is released before the new one is told, so the two are not both marked as
  // having the player.
  if (previous) previous->SetHasPlayer(false);
  next->SetHasPlayer(true);
  ControllableAvatar = next;
}

void PlayerCameraController::Awake() {
  // Needed before the update, which passes collision and force on through this ref.
  camController = GetComponent<CameraViewController>();
  UpdateControllableAvatar();
}

void PlayerCameraController::OnTransformParentChanged() { UpdateControllableAvatar(); }

void PlayerCameraController::Reflect(TypeBuilder<PlayerCameraController>& t) {
  using P = PlayerCameraController;
  t.Field("ControllableAvatar", &P::ControllableAvatar)
      .Field("AvatarLayoutParent", &P::AvatarLayoutParent)
      .Field("PlayerIndex", &P::PlayerIndex)
      .Field("lastAvatarLayout", &P::lastAvatarLayout);
}

}  // namespace game
