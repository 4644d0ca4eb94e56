#pragma once

#include <string>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;
class InputHubController;
class PlayerCameraController;

/// Copies its hub's value into the input of the same name on the avatar the camera drives, each
/// physics step.
class InputPostprocessController : public engine::Behaviour {
 public:
  std::string AvatarInputName;
  bool NormalizeMagnitude = true;
  engine::Ref<PlayerCameraController> playerCamera;
  engine::Ref<InputHubController> hub;

  /// The camera's controllable avatar, or null.
  AvatarOverallInput* input() const;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  static void Reflect(engine::TypeBuilder<InputPostprocessController>& t);

 private:
  /// Logs a missing camera, avatar or input once, until the copy works again.
  void Report(const std::string& problem);

  std::string reported_;
  // Whether this one counts among the post-processors holding the touch-to-mouse switch off.
  bool holdsTouchSwitch_ = false;
};

}  // namespace game
