#include "game/npc/turn_to_camera.h"

#include "engine/core/core.h"
#include "engine/render/camera.h"

namespace game {

void TurnToCamera(engine::Transform* object, const engine::Camera* camera) {
  if (!object || !camera) return;
  const engine::Transform* eye = camera->transform();
  const engine::Vector3 line = object->position() - eye->position();
  // Standing on the camera there is no direction to face.
  if (line.magnitude() < 1e-5f) return;
  const engine::Vector3 forward = line.normalized();
  const engine::Vector3 up = engine::Vector3::Cross(forward, eye->right());
  object->SetRotation(engine::Quaternion::LookRotation(forward, up));
}

}  // namespace game
