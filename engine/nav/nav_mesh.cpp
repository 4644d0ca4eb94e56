/*
 * Holds a world's pieces of navigation mesh, each a Detour mesh with its own query object, and
 * answers position, route, ray and edge queries over them. A query turns the area mask into a
 * filter, snaps its start to a polygon with Nearest and then works on the piece that start landed
 * on, so a route cannot cross between pieces. Pieces are known outside by integer id, 0 meaning
 * none, and Find tells whether an id is still loaded. The world's navigation phase calls Step,
 * which advances the registered agents; agents and system point at one another and either may be
 * destroyed first.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/nav/nav_system.h"

namespace engine {
namespace nav_detail {

// The query keeps a pointer to the mesh, so it goes first. Both calls accept null, which the early
// returns in Add rely on when an instance is only half built.
Instance::~Instance() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

NavSystem::NavSystem(World& world) : world_(world) {
  std::fill(std::begin(areaCost), std::end(areaCost), 1.0f);
  hook_ = world.AddHook(FramePhase::Navigation, [this] { Step(); });
}

// Agents can outlive the system. Clearing their pointer keeps their own destructor from
// unregistering with a dead object.
NavSystem::~NavSystem() {
  world_.RemoveHook(hook_);
  for (NavMeshAgent* a : agents_) a->system_ = nullptr;
}

// Returns the id of the new piece, or 0 on failure, in which case nothing is added to the list.
int NavSystem::Add(std::shared_ptr<const NavMeshData> data) {
  if (!data || data->bytes().empty()) {
    Log::Error("NavMesh: AddNavMeshData was given no data");
    return 0;
  }
  auto inst = std::make_unique<Instance>();
  // The runtime patches links into its copy, so every instance gets its own.
  const int size = static_cast<int>(data->bytes().size());
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
  std::copy(data->bytes().begin(), data->bytes().end(), copy);
  inst->mesh = dtAllocNavMesh();
  // On success DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it along with itself;
  // later failures must therefore not free it again.
  if (!inst->mesh || dtStatusFailed(inst->mesh->init(copy, size, DT_TILE_FREE_DATA))) {
    dtFree(copy);  // not taken over on failure
    Log::Error("NavMesh: navigation data could not be loaded");
    return 0;
  }
  inst->query = dtAllocNavMeshQuery();
  if (!inst->query || dtStatusFailed(inst->query->init(inst->mesh, 4096))) {
    Log::Error("NavMesh: navigation query could not be made");
    return 0;
  }
  inst->data = std::move(data);
  inst->id = nextId_++;
  instances_.push_back(std::move(inst));
  return instances_.back()->id;
}

// Ids come from a counter and are not handed out again here, so an agent or path still holding a
// removed id finds nothing instead of a different piece.
void NavSystem::Remove(int id) {
  std::erase_if(instances_, [id](const auto& i) { return i->id == id; });
}

Instance* NavSystem::Find(int id) {
  for (auto& i : instances_)
    if (i->id == id) return i.get();
  return nullptr;
}

// Built anew for each request, so a changed area cost affects the next query but not a route
// already found. AllAreas (-1) is cut to 0xffff, one bit for each of the 16 areas; a mask of 0
// lets no polygon through.
dtQueryFilter NavSystem::Filter(int areaMask) const {
  dtQueryFilter f;
  f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  f.setExcludeFlags(0);
  for (int a = 0; a < NavMesh::AreaCount; ++a) f.setAreaCost(a, areaCost[a]);
  return f;
}

// Asks the pieces in turn and keeps the closest point; on a tie the piece added earlier wins.
// Passing `only` restricts the search to one piece, which is how a target is kept on the piece of
// its start. The result tests false when nothing lies in the box.
Location NavSystem::Nearest(Vector3 p, Vector3 halfExtents, const dtQueryFilter& filter, Instance* only) {
  Location best;
  float bestSq = FLT_MAX;
  for (auto& inst : instances_) {
    if (only && inst.get() != only) continue;
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(inst->query->findNearestPoly(F(p), F(halfExtents), &filter, &ref, pt)) || !ref) continue;
    // The tile query clamps the search box into the tile, so a point far outside can still come back.
    const Vector3 d = V(pt) - p;
    const float slack = 1e-3f;
    // With half extents (2, 4, 2), a returned point 2.5 m away along x is dropped here, although
    // the query reported success. The slack keeps points on the box face from being lost to
    // rounding.
    if (std::abs(d.x) > halfExtents.x + slack || std::abs(d.y) > halfExtents.y + slack ||
        std::abs(d.z) > halfExtents.z + slack)
      continue;
    const float sq = d.sqrMagnitude();
    if (sq < bestSq) {
      bestSq = sq;
      best = {inst.get(), ref, V(pt)};
    }
  }
  return best;
}

Vector3 NavSystem::PolyNormal(const Instance& inst, dtPolyRef ref) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(inst.mesh->getTileAndPolyByRef(ref, &tile, &poly))) return Vector3::up;
  // Newell's method over the outline; the builder's numeric winding gives an upward normal.
  Vector3 n;
  for (int i = 0; i < poly->vertCount; ++i) {
    const Vector3 a = V(&tile->verts[poly->verts[i] * 3]);
    const Vector3 b = V(&tile->verts[poly->verts[(i + 1) % poly->vertCount] * 3]);
    n += Vector3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  // Whatever the winding, the result points upwards. An outline without area sums to zero, and up
  // is returned in its place.
  if (n.y < 0) n = -n;
  n = n.normalized();
  return n == Vector3::zero ? Vector3::up : n;
}

// An area index of 3 gives 8, the same form as the masks callers pass in. A stale reference gives
// 0.
int NavSystem::PolyMask(const Instance& inst, dtPolyRef ref) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(inst.mesh->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
  return 1 << poly->getArea();
}

// Both locations must be on the same instance, since the query of `from` handles the two
// references. The path is filled in after both searches have succeeded, so a failure leaves it
// cleared and Invalid.
bool PathAccess::Plan(const Location& from, const Location& to, const dtQueryFilter& filter, NavMeshPath& path) {
  path.ClearCorners();
  dtNavMeshQuery& q = *from.instance->query;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const dtStatus st = q.findPath(from.ref, to.ref, F(from.point), F(to.point), &filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // The second test also catches a corridor cut off at kMaxPathPolys, whose last polygon is not
  // the target's.
  const bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != to.ref;
  Vector3 end = to.point;
  if (partial) {
    float pt[3];
    // A partial route ends on the last polygon reached, at its point closest to the target. The
    // string pulling below needs an end that lies on the corridor.
    if (dtStatusSucceed(q.closestPointOnPoly(polys[npolys - 1], F(to.point), pt, nullptr))) end = V(pt);
  }
  float straight[kMaxPathPolys * 3];
  int ncorners = 0;
  if (dtStatusFailed(q.findStraightPath(F(from.point), F(end), polys, npolys, straight, nullptr, nullptr, &ncorners,
                                        kMaxPathPolys)) ||
      ncorners == 0)
    return false;
  for (int i = 0; i < ncorners; ++i) path.corners_.push_back(V(&straight[i * 3]));
  path.polys_.assign(polys, polys + npolys);
  path.instance_ = from.instance->id;
  path.status_ = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
  return true;
}

void NavSystem::Register(NavMeshAgent* agent) {
  if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavSystem::Unregister(NavMeshAgent* agent) { std::erase(agents_, agent); }

// Adding a surface twice has no effect, so one RemoveWaiting is enough to take it off again.
void NavSystem::AddWaiting(NavMeshSurface* surface) {
  if (std::find(waiting_.begin(), waiting_.end(), surface) == waiting_.end()) waiting_.push_back(surface);
}

void NavSystem::RemoveWaiting(NavMeshSurface* surface) { std::erase(waiting_, surface); }

void NavSystem::ServePendingRequests() {
  const std::vector<NavMeshAgent*> agents = agents_;  // serving may disable agents
  for (NavMeshAgent* a : agents)
    if (a->pathPending_ && std::find(agents_.begin(), agents_.end(), a) != agents_.end()) a->ServePending();
}

// Loops over a copy and looks each agent up again before use: one unregistered by an earlier
// agent's step is skipped, and one registered meanwhile waits for the next frame.
void NavSystem::Step() {
  const float dt = Time::deltaTime();
  const std::vector<NavMeshAgent*> agents = agents_;  // agents may unregister while stepping
  for (NavMeshAgent* a : agents)
    if (std::find(agents_.begin(), agents_.end(), a) != agents_.end()) a->Step(dt);
}

}  // namespace nav_detail

using nav_detail::F;
using nav_detail::Location;
using nav_detail::NavSystem;
using nav_detail::V;

using nav_detail::kSnapExtents;

namespace {
// Puts back the "nothing found" values, so a reused hit carries no leftovers from an earlier
// query.
void Miss(NavMeshHit& hit) { hit = NavMeshHit{}; }
}  // namespace

void NavMeshPath::ClearCorners() {
  corners_.clear();
  polys_.clear();
  instance_ = 0;
  status_ = NavMeshPathStatus::Invalid;
}

bool NavMeshDataInstance::valid() const {
  auto* sys = World::Current().FindModule<NavSystem>();
  return id != 0 && sys && sys->Find(id);
}

NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<const NavMeshData> data) {
  return {NavSystem::Of().Add(std::move(data))};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
  if (auto* sys = World::Current().FindModule<NavSystem>()) sys->Remove(instance.id);
}

void NavMesh::RemoveAllNavMeshData() {
  if (auto* sys = World::Current().FindModule<NavSystem>()) sys->RemoveAll();
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  Miss(hit);
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(maxDistance >= 0)) return false;
  NavSystem& sys = NavSystem::Of();
  const dtQueryFilter filter = sys.Filter(areaMask);
  const Location at = sys.Nearest(sourcePosition, {maxDistance, maxDistance, maxDistance}, filter);
  if (!at) return false;
  const float d = Vector3::Distance(at.point, sourcePosition);
  // The search covers a cube, the contract a sphere. With maxDistance 1, a point offset by (0.9,
  // 0, 0.9) is inside the cube but about 1.27 away, so it is rejected.
  if (d > maxDistance) return false;
  hit.position = at.point;
  hit.normal = NavSystem::PolyNormal(*at.instance, at.ref);
  hit.distance = d;
  hit.mask = NavSystem::PolyMask(*at.instance, at.ref);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavSystem& sys = NavSystem::Of();
  const dtQueryFilter filter = sys.Filter(areaMask);
  const Location from = sys.Nearest(source, kSnapExtents, filter);
  if (!from) return false;
  const Location to = sys.Nearest(target, kSnapExtents, filter, from.instance);
  if (!to) return false;
  return nav_detail::PathAccess::Plan(from, to, filter, path);
}

bool NavMesh::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask) {
  Miss(hit);
  NavSystem& sys = NavSystem::Of();
  const dtQueryFilter filter = sys.Filter(areaMask);
  const Location from = sys.Nearest(source, kSnapExtents, filter);
  // Reported as blocked, with a zero normal and an empty mask.
  if (!from) {
    hit.position = source;
    hit.distance = 0;
    hit.hit = true;
    return true;
  }
  dtNavMeshQuery& q = *from.instance->query;
  float t = 0;
  float normal[3] = {0, 0, 0};
  dtPolyRef visited[nav_detail::kMaxPathPolys];
  int nvisited = 0;
  if (dtStatusFailed(
          q.raycast(from.ref, F(from.point), F(target), &filter, &t, normal, visited, &nvisited, nav_detail::kMaxPathPolys)))
    return false;
  // Detour gives t as a fraction of the line and a huge value when the end is reached. With t =
  // 0.25 on an 8 m line, the hit is 2 m from the snapped start.
  const bool blocked = t <= 1.0f;
  Vector3 p = blocked ? Vector3::LerpUnclamped(from.point, target, t) : target;
  if (nvisited > 0) {
    float h = p.y;
    // The ray is walked in the horizontal plane, so the height of the point is taken from the last
    // polygon visited. If that lookup fails, the height along the straight line stays.
    if (dtStatusSucceed(q.getPolyHeight(visited[nvisited - 1], F(p), &h))) p.y = h;
    hit.mask = NavSystem::PolyMask(*from.instance, visited[nvisited - 1]);
  }
  hit.position = p;
  hit.normal = blocked ? V(normal) : Vector3::zero;
  hit.distance = Vector3::Distance(from.point, p);
  hit.hit = blocked;
  return blocked;
}

bool NavMesh::FindClosestEdge(Vector3 source, NavMeshHit& hit, int areaMask) {
  Miss(hit);
  NavSystem& sys = NavSystem::Of();
  const dtQueryFilter filter = sys.Filter(areaMask);
  const Location from = sys.Nearest(source, kSnapExtents, filter);
  if (!from) return false;
  float dist = 0;
  float pos[3], normal[3];
  if (dtStatusFailed(from.instance->query->findDistanceToWall(from.ref, F(from.point), 100.0f, &filter, &dist, pos,
                                                              normal)))
    return false;
  hit.position = V(pos);
  hit.normal = V(normal);
  hit.distance = dist;
  // This is the area under the snapped source, not one read from the edge that was found.
  hit.mask = NavSystem::PolyMask(*from.instance, from.ref);
  hit.hit = true;
  return true;
}

void NavMesh::SetAreaCost(int area, float cost) {
  if (area < 0 || area >= AreaCount) {
    Log::Error("NavMesh: area {} is out of range", area);
    return;
  }
  NavSystem::Of().areaCost[area] = cost;
}

// An index out of range gives 0 without logging, unlike the setter.
float NavMesh::GetAreaCost(int area) {
  if (area < 0 || area >= AreaCount) return 0;
  return NavSystem::Of().areaCost[area];
}

}  // namespace engine
