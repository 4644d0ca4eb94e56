/*
 * Keeps a flat list of the colliders on this object and its descendants, rebuilt in full at start,
 * when children change and on each Refresh call, and answers by linear search whether a given
 * collider is in it.
 */
#include "game/controls/camera_collision_controller.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

namespace {

// Depth-first, starting with the object itself; active state is not tested.
void Collect(Transform* t, std::vector<Ref<Collider>>& out) {
  for (const auto& c : t->gameObject()->components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) out.emplace_back(collider);
  for (Transform* child : t->children()) Collect(child, out);
}

}  // namespace

void CameraCollisionController::Refresh() {
  // Clear keeps the storage: the camera refreshes every frame.
  avatarColliders.clear();
  Collect(transform(), avatarColliders);
}

bool CameraCollisionController::IsAvatarCollider(const Collider* collider) const {
  for (const auto& c : avatarColliders)
    if (c.Get() == collider) return true;
  return false;
}

void CameraCollisionController::Start() { Refresh(); }
void CameraCollisionController::OnTransformChildrenChanged() { Refresh(); }

void CameraCollisionController::Reflect(TypeBuilder<CameraCollisionController>&) {}

}  // namespace game
