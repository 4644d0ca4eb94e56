#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;
class CameraViewController;

/// The camera rig's driver: takes the outermost avatar above the rig, swaps in that avatar's
/// on-screen layout and tells avatars when the player enters or leaves them.
class PlayerCameraController : public engine::Behaviour {
 public:
  engine::Ref<AvatarOverallInput> ControllableAvatar;
  /// Where the avatar's on-screen layout is instantiated.
  engine::Ref<engine::Transform> AvatarLayoutParent;
  /// Which player's input configuration applies.
  int PlayerIndex = 0;
  engine::Ref<engine::GameObject> lastAvatarLayout;
  engine::Ref<CameraViewController> camController;

  /// Takes the outermost avatar above the rig when it is not the current one.
  void UpdateControllableAvatar();

  void Awake() override;
  void OnTransformParentChanged() override;
  static void Reflect(engine::TypeBuilder<PlayerCameraController>& t);
};

}  // namespace game
