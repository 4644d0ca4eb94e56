#pragma once

#include <vector>

#include "engine/core/scene.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;

/// The static geometry a navigation surface bakes from: which colliders count and their triangles.
class NavMeshSources {
 public:
  /// Colliders of `scene` that stand still: on active objects, enabled, not triggers, not character movers,
  /// with no rigid body on the object or an ancestor (or a kinematic one), on a layer in `layerMask`, and not
  /// on an object that carries a NavMeshAgent (an agent's own body is no obstacle). Hierarchy order.
  static std::vector<Collider*> StaticColliders(Scene scene, int layerMask);
  /// Appends the collider's world-space surface as triangles (three indices each) wound as
  /// NavMeshBuilder expects: the numeric normal of every front face points outwards. Spheres and capsules
  /// are tessellated; a mesh collider gives its triangles as stored (a convex one too, not its hull).
  /// Returns false, appending nothing, for a mesh collider with bad indices.
  static bool AppendTriangles(const Collider& collider, std::vector<Vector3>& vertices, std::vector<int>& indices);
};

}  // namespace engine
