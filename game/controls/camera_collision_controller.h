#pragma once

#include <vector>

#include "engine/core/core.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
}

namespace game {

/// On an avatar root: the avatar's own colliders, which the camera's casts look through.
class CameraCollisionController : public engine::Behaviour {
 public:
  /// Every collider below the object, inactive ones included.
  std::vector<engine::Ref<engine::Collider>> avatarColliders;

  void Refresh();
  bool IsAvatarCollider(const engine::Collider* collider) const;

  void Start() override;
  void OnTransformChildrenChanged() override;
  static void Reflect(engine::TypeBuilder<CameraCollisionController>& t);
};

}  // namespace game
