#include "game/controls/input_postprocess_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/player_camera_controller.h"

namespace game {

using namespace engine;

AvatarOverallInput* InputPostprocessController::input() const {
  return playerCamera ? playerCamera->ControllableAvatar.Get() : nullptr;
}

void InputPostprocessController::Awake() {}
void InputPostprocessController::OnDestroy() {}
void InputPostprocessController::FixedUpdate() {}

void InputPostprocessController::Reflect(TypeBuilder<InputPostprocessController>& t) {
  using P = InputPostprocessController;
  t.Field("AvatarInputName", &P::AvatarInputName)
      .Field("NormalizeMagnitude", &P::NormalizeMagnitude)
      .Field("playerCamera", &P::playerCamera)
      .Field("hub", &P::hub);
}

}  // namespace game
