#pragma once

#include <string>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;

/// Free camera: moves its object from the avatar's horizontal direction and rise/descend buttons,
/// a fixed step a frame.
class CameraMovementController : public engine::Behaviour {
 public:
  enum class MotionType { Local = 0, Global = 1 };

  std::string HorizontalDirection = "CameraHorizontal";
  std::string RiseButton = "CameraRise";
  std::string DescendButton = "CameraDescend";
  /// The avatar at or above this object, found at the first frame.
  engine::Ref<AvatarOverallInput> input;
  /// Local: along the object's own axes; Global: along its heading on the horizontal plane.
  MotionType Motion = MotionType::Local;
  /// Distance a frame at full input.
  float Speed = 0.1f;

  /// Swaps Local and Global.
  void ToggleMotionType();

  void Start() override;
  void LateUpdate() override;
  static void Reflect(engine::TypeBuilder<CameraMovementController>& t);

 private:
  bool reportedMissing = false;
};

}  // namespace game
