/*
 * Holds two searches for NPC brains: one for a place to walk to, one for a target to notice.
 * FindWayPoint moves the given point from try to try until the agent has a complete route to it.
 * FindAlertTarget first accepts a target close by in any direction, then a farther one in front.
 * Neither keeps state between calls.
 */
#include "game/npc/npc_brain_shared.h"

#include "engine/core/core.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/game_manager.h"
#include "game/play/ray_cast.h"

namespace game {

using engine::Transform;
using engine::Vector3;

bool FindWayPoint(engine::NavMeshAgent& agent, Transform& point, Vector3 here, Vector3 dest, int attempts,
                  const WayPointRules& rules) {
  GameManager* hub = GameManager::Instance.Get();
  RayCast* ground = hub ? hub->RayCast.Get() : nullptr;
  // A zero dest means draw a random offset on each attempt; any other value is a fixed offset from
  // here, the same on every attempt.
  const bool draw = dest == Vector3::zero;
  engine::NavMeshPath path;
  for (int i = 0; i < attempts; ++i) {
    Vector3 offset = dest;
    if (draw) {
      // x first, then z: the draws are sequenced so a seeded run repeats.
      offset.x = static_cast<float>(engine::Random::Range(-10, 10));
      offset.z = static_cast<float>(engine::Random::Range(-10, 10));
    }
    const float x = here.x + offset.x;
    const float z = here.z + offset.z;
    float h = ground ? ground->GetHeight(x, z) : here.y;
    if (rules.keepHeightOffGround && h <= RayCast::kNoGround) h = here.y;
    // The point is moved before the route is tested, so after a false result it stays at the last
    // place tried.
    point.SetPosition(Vector3(x, h + rules.lift, z));
    // A route that ends out of reach of the point (on top of a wall, say) would never arrive.
    const Vector3 goal = point.position();
    if (!agent.CalculatePath(goal, path) || path.status() != engine::NavMeshPathStatus::Complete) continue;
    // Without a slack, a complete route is enough; with one, its last corner must also lie that
    // close to the point.
    if (!rules.routeEndSlack) return true;
    if (!path.corners().empty() && Vector3::Distance(path.corners().back(), goal) <= *rules.routeEndSlack) return true;
  }
  return false;
}

Transform* FindAlertTarget(EquipmentControllerExtensions& ext, const std::shared_ptr<EquipmentPassport>& pass, const Transform& self,
                           float nearDistance, float farDistance, float farAngle) {
  const Vector3 here = self.position();
  if (Transform* near = ext.FindTarget(pass, true); near && Vector3::Distance(near->position(), here) < nearDistance)
    return near;
  const Vector3 forward = self.forward();
  // Returns the first match in list order, which need not be the nearest.
  for (Transform* t : ext.FindAllTargets(pass, false)) {
    const Vector3 to = t->position() - here;
    const float d = to.magnitude();
    if (d >= farDistance) continue;
    // Avoids dividing by almost zero; a target at the same spot gets a dot product of 0.
    const Vector3 dir = d > 1e-5f ? to / d : Vector3::zero;
    // farAngle sets a cosine limit and is not itself the angle: 90 accepts the whole front half,
    // while 45 needs a dot product above 0.5, within 60 degrees of forward.
    if (Vector3::Dot(dir, forward) > 1 - farAngle / 90) return t;
  }
  return nullptr;
}

}  // namespace game
