#include "game/controls/player_camera_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

using namespace engine;

void PlayerCameraController::UpdateControllableAvatar() {}
void PlayerCameraController::Awake() {}
void PlayerCameraController::OnTransformParentChanged() {}

void PlayerCameraController::Reflect(TypeBuilder<PlayerCameraController>& t) {
  using P = PlayerCameraController;
  t.Field("ControllableAvatar", &P::ControllableAvatar)
      .Field("AvatarLayoutParent", &P::AvatarLayoutParent)
      .Field("PlayerIndex", &P::PlayerIndex)
      .Field("lastAvatarLayout", &P::lastAvatarLayout);
}

}  // namespace game
