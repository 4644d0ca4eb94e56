#include "game/ui/arm_help_target.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/ui/arm_help.h"

namespace game {

using namespace engine;

void ArmHelpTarget::Update() {
  ArmHelp* hand = armHelp.Get();
  RectTransform* button = target.Get();
  if (!hand || !button) return;
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  PlayerInfo* player = sdk && sdk->isPlayerDataRecieved ? sdk->PlayerInfo.get() : nullptr;
  const bool wanted = player && !player->isHelpArmFightPressed() && !GameManager::isUnderControl &&
                      button->gameObject()->activeInHierarchy();
  if (!wanted) {
    // The button went away under the hand: the hand goes with it.
    if (started_ && hand->isShowing) hand->StopHandAnimation();
    started_ = false;
    return;
  }
  // Started again whenever something stopped it (its own 10 s stop, a level load) while the
  // button still waits for its first press.
  if (!hand->isShowing) {
    hand->ShowHandAnimation(button, isUpSideDown, shift, movingDist);
    started_ = hand->isShowing;
  }
}

void ArmHelpTarget::Reflect(TypeBuilder<ArmHelpTarget>& t) {
  t.Field("armHelp", &ArmHelpTarget::armHelp)
      .Field("target", &ArmHelpTarget::target)
      .Field("isUpSideDown", &ArmHelpTarget::isUpSideDown)
      .Field("shift", &ArmHelpTarget::shift)
      .Field("movingDist", &ArmHelpTarget::movingDist);
}

}  // namespace game
