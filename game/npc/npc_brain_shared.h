#pragma once

#include <memory>
#include <optional>

#include "engine/math/vector.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

class EquipmentControllerExtensions;
class EquipmentPassport;

/// How a way-point is put on the ground and what route to it counts.
struct WayPointRules {
  /// Height above the ground the point is put at.
  float lift = 0;
  /// With no ground below, the point keeps the walker's own height (else it takes the no-ground height).
  bool keepHeightOffGround = false;
  /// A route must end this close to the point; none: any complete route counts.
  std::optional<float> routeEndSlack;
};

/// Moves `point` to `here` plus `dest` on the ground, or, when `dest` is zero, plus a random offset of
/// -10..10 on x then z, until `agent` finds a route to it, at most `attempts` times.
bool FindWayPoint(engine::NavMeshAgent& agent, engine::Transform& point, engine::Vector3 here, engine::Vector3 dest,
                  int attempts, const WayPointRules& rules);

/// The target a brain turns on: the nearest enemy closer than `nearDistance`, else the first one closer than
/// `farDistance` within `farAngle` of where `self` faces; null when there is none.
engine::Transform* FindAlertTarget(EquipmentControllerExtensions& ext, const std::shared_ptr<EquipmentPassport>& pass,
                                   const engine::Transform& self, float nearDistance, float farDistance,
                                   float farAngle);

}  // namespace game
