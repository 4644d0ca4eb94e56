#pragma once

#include <memory>

#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
class GameObject;
}

namespace game {

class EquipmentPassport;

/// Something a melee strike or a fall can damage.
class ITargetable {
 public:
  virtual ~ITargetable() = default;
  virtual engine::GameObject* GetGameObject() = 0;
  /// A timed hit; nothing happens until the caller starts it on one of its own components.
  virtual engine::Routine GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) = 0;
  virtual std::shared_ptr<EquipmentPassport> GetPassport() = 0;
};

}  // namespace game
