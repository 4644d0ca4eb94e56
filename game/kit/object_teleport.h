#pragma once

#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Where `Teleport` sends an object.
enum class TeleportMode { InitialPosition = 0, ActiveTeleport = 1, Random = 2 };

/// Marks a trigger as a teleport target; does nothing by itself.
class ObjectTeleportController : public engine::Behaviour {
 public:
  static void Reflect(engine::TypeBuilder<ObjectTeleportController>& t);
};

/// Moves its object to its starting pose, the last teleport trigger it entered, or a random
/// target, and raises OnTeleport.
class ObjectTeleportableController : public engine::Behaviour {
 public:
  TeleportMode Mode = TeleportMode::InitialPosition;
  std::vector<engine::Ref<engine::Transform>> Teleports;
  engine::Ref<engine::Transform> activeTeleport;
  engine::ContentEvent OnTeleport;
  engine::Vector3 InitialPosition;
  engine::Quaternion InitialRotation = engine::Quaternion::identity;

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void Teleport();

  static void Reflect(engine::TypeBuilder<ObjectTeleportableController>& t);
};

}  // namespace game
