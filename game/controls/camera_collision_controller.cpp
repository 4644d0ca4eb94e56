#include "game/controls/camera_collision_controller.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void CameraCollisionController::Refresh() {}

bool CameraCollisionController::IsAvatarCollider(const Collider* collider) const {
  for (const auto& c : avatarColliders)
    if (c.Get() == collider) return true;
  return false;
}

void CameraCollisionController::Start() { Refresh(); }
void CameraCollisionController::OnTransformChildrenChanged() { Refresh(); }

void CameraCollisionController::Reflect(TypeBuilder<CameraCollisionController>&) {}

}  // namespace game
