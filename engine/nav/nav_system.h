#pragma once

// Internal to engine_nav: the per-world navigation state. Only the library's own sources include this.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine {
class NavMeshSurface;
}

namespace engine::nav_detail {

/// Longest polygon corridor and corner list a route keeps.
constexpr int kMaxPathPolys = 512;
/// Box around a path end in which the mesh is looked for.
constexpr Vector3 kSnapExtents{NavMesh::SnapHorizontal, NavMesh::SnapVertical, NavMesh::SnapHorizontal};

inline const float* F(const Vector3& v) { return &v.x; }
inline Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }

/// One added piece of navigation data with its own runtime mesh and query.
struct Instance {
  int id = 0;
  std::shared_ptr<const NavMeshData> data;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  ~Instance();
};

/// A point on the mesh.
struct Location {
  Instance* instance = nullptr;
  dtPolyRef ref = 0;
  Vector3 point;
  explicit operator bool() const { return ref != 0; }
};

/// Reads and fills the hidden parts of NavMeshPath.
struct PathAccess {
  /// Route from `from` to `to` on from's instance; false (path Invalid) when none is found.
  static bool Plan(const Location& from, const Location& to, const dtQueryFilter& filter, NavMeshPath& path);
  static std::vector<Vector3>& Corners(NavMeshPath& p) { return p.corners_; }
  static const std::vector<uint64_t>& Polys(const NavMeshPath& p) { return p.polys_; }
  static std::vector<uint64_t>& Polys(NavMeshPath& p) { return p.polys_; }
  static int InstanceOf(const NavMeshPath& p) { return p.instance_; }
  static void SetInstance(NavMeshPath& p, int id) { p.instance_ = id; }
  static void SetStatus(NavMeshPath& p, NavMeshPathStatus s) { p.status_ = s; }
};

/// An agent's route-following state.
struct AgentState {
  int instance = 0;  // 0 while off the mesh
  dtPathCorridor corridor;
  AgentState() { corridor.init(kMaxPathPolys); }
};

/// Navigation data, area costs and agents of one world; steps agents at FramePhase::Navigation.
class NavSystem final : public WorldModule {
 public:
  explicit NavSystem(World& world);
  ~NavSystem() override;

  static NavSystem& Of() { return World::Current().Module<NavSystem>(); }

  int Add(std::shared_ptr<const NavMeshData> data);
  void Remove(int id);
  void RemoveAll() { instances_.clear(); }
  Instance* Find(int id);

  /// Filter passing the areas in mask, with the current area costs.
  dtQueryFilter Filter(int areaMask) const;
  /// Nearest polygon point in the box around p, over every instance (or just `only`).
  Location Nearest(Vector3 p, Vector3 halfExtents, const dtQueryFilter& filter, Instance* only = nullptr);
  /// Polygon face normal (pointing up).
  static Vector3 PolyNormal(const Instance& inst, dtPolyRef ref);
  /// Area mask of a polygon.
  static int PolyMask(const Instance& inst, dtPolyRef ref);

  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);

  /// Surfaces that are enabled but wait for their scene to finish loading before they build.
  void AddWaiting(NavMeshSurface* surface);
  void RemoveWaiting(NavMeshSurface* surface);
  bool AnyWaiting() const { return !waiting_.empty(); }
  /// Gives agents whose destination came while surfaces were waiting their route now.
  void ServePendingRequests();

  float areaCost[NavMesh::AreaCount];

 private:
  void Step();

  World& world_;
  int hook_ = 0;
  int nextId_ = 1;
  std::vector<std::unique_ptr<Instance>> instances_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents; each unregisters in OnDisable
  std::vector<NavMeshSurface*> waiting_;
};

}  // namespace engine::nav_detail
