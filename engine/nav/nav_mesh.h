#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_builder.h"

namespace engine {

namespace nav_detail {
struct PathAccess;
}  // namespace nav_detail

/// How much of the requested route a path covers.
enum class NavMeshPathStatus { Complete, Partial, Invalid };

/// A route over the navigation mesh: the corners to walk through, start and end included.
class NavMeshPath {
 public:
  const std::vector<Vector3>& corners() const { return corners_; }
  NavMeshPathStatus status() const { return status_; }
  /// Forgets the route; the status becomes Invalid.
  void ClearCorners();

 private:
  friend struct nav_detail::PathAccess;
  std::vector<Vector3> corners_;
  NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;
  std::vector<uint64_t> polys_;  // polygon corridor, for NavMeshAgent::SetPath
  int instance_ = 0;
};

/// Result of a navigation query.
struct NavMeshHit {
  Vector3 position{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
  Vector3 normal;
  float distance = std::numeric_limits<float>::infinity();
  /// Area mask (1 << area) of the polygon at the hit, 0 when nothing was found.
  int mask = 0;
  bool hit = false;
};

/// Handle of navigation data added to the current world.
struct NavMeshDataInstance {
  int id = 0;
  /// Whether the data is still in the current world's navigation mesh.
  bool valid() const;
};

/// The current world's navigation mesh: every added piece of data and the queries over it.
/// Pieces are not stitched together; a path stays on the piece its start is on.
class NavMesh {
 public:
  /// Mask that accepts every area.
  static constexpr int AllAreas = -1;
  /// Number of areas masks can name (area indices 0 to 15).
  static constexpr int AreaCount = 16;

  static NavMeshDataInstance AddNavMeshData(std::shared_ptr<const NavMeshData> data);
  static void RemoveNavMeshData(NavMeshDataInstance instance);
  static void RemoveAllNavMeshData();

  /// Nearest point on the mesh within maxDistance of sourcePosition; false when there is none.
  static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
  /// Shortest route from source to target (both snapped to the mesh). Partial when the target is
  /// unreachable (the route ends at the nearest reachable point); false and Invalid when either end is off the mesh.
  static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
  /// Walks a straight line over the mesh from source towards target; true when an edge blocks it (hit
  /// holds the blocking point and the edge normal). A source off the mesh counts as blocked at the source.
  static bool Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask = AllAreas);
  /// Nearest mesh border to the source (snapped to the mesh) within 100 m; hit.normal points away from it.
  static bool FindClosestEdge(Vector3 source, NavMeshHit& hit, int areaMask = AllAreas);

  /// Cost factor of walking over an area (1 by default); paths prefer cheap areas.
  static void SetAreaCost(int area, float cost);
  static float GetAreaCost(int area);

  /// How far from the mesh (horizontally, vertically) path ends are looked for.
  static constexpr float SnapHorizontal = 2.0f;
  static constexpr float SnapVertical = 4.0f;
};

}  // namespace engine
