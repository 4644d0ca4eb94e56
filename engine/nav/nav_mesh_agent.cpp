/*
 * Walks an agent along a Detour path corridor, which holds its surface position, the polygons
 * ahead and the target. Placement comes first: EnsurePlaced ties the agent to a piece of mesh, and
 * SetDestination or SetPath then loads a route into the corridor. Step runs each frame, picks the
 * next corner, changes the velocity within the acceleration limit, moves through the corridor and
 * writes the transform. The transform sits baseOffset_ above the corridor position, and written_
 * remembers what was last written so that outside moves can be told apart. Destinations that fail
 * while a surface waits to build are kept and retried.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_system.h"

namespace engine {

using nav_detail::F;
using nav_detail::Instance;
using nav_detail::kMaxPathPolys;
using nav_detail::kSnapExtents;
using nav_detail::Location;
using nav_detail::NavSystem;
using nav_detail::PathAccess;
using nav_detail::V;

namespace {
// Remaining distance below which the agent counts as arrived.
constexpr float kArriveEpsilon = 1e-3f;

// Steering and speed are horizontal; the height comes from the corridor as it follows the surface.
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

// Corners ahead of an agent, in scratch buffers reused by every call on this thread.
struct Corners {
  int count = 0;
  const float* points = nullptr;
  const unsigned char* flags = nullptr;

  // The pointers refer to the shared buffers, so making another Corners on this thread overwrites
  // the points of the previous one. Finish with one before building the next.
  Corners(dtPathCorridor& c, Instance& inst, const dtQueryFilter& filter) {
    static thread_local float pts[kMaxPathPolys * 3];
    static thread_local unsigned char fl[kMaxPathPolys];
    static thread_local dtPolyRef refs[kMaxPathPolys];
    count = c.findCorners(pts, fl, refs, kMaxPathPolys, inst.query, &filter);
    points = pts;
    flags = fl;
  }
  Vector3 operator[](int i) const { return V(&points[i * 3]); }
  /// Length of the walk from `from` through every corner (to `end` when there are none).
  float Length(Vector3 from, Vector3 end) const {
    // From (0, 0, 0) through corners (3, 0, 0) and (3, 0, 4) this gives 3 + 4 = 7. No corners
    // means the agent is practically at the end.
    if (count == 0) return Vector3::Distance(from, end);
    float d = Vector3::Distance(from, (*this)[0]);
    for (int i = 1; i < count; ++i) d += Vector3::Distance((*this)[i - 1], (*this)[i]);
    return d;
  }
};
}  // namespace

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<nav_detail::AgentState>()) {}

// The pointer is null when the agent is disabled or when the system was destroyed before it.
NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->Unregister(this);
}

void NavMeshAgent::OnEnable() {
  system_ = &NavSystem::Of();
  system_->Register(this);
  warnedOffMesh_ = false;
  EnsurePlaced(true);  // the rest of a loading scene (its surface too) may not be enabled yet
}

// A destination still waiting is given up too, so enabling the agent again does not bring it back.
void NavMeshAgent::OnDisable() {
  if (system_) system_->Unregister(this);
  pathPending_ = false;
  Drop();
  system_ = nullptr;
}

// Instance 0 marks the agent as off the mesh; the corridor keeps old contents that isOnNavMesh
// then ignores. pathPending_ is left alone, so a waiting destination survives failed attempts at
// placement.
void NavMeshAgent::Drop() {
  state_->instance = 0;
  hasPath_ = false;
  velocity_ = desiredVelocity_ = Vector3::zero;
}

// Also false once the piece has been removed or the polygon underfoot is no longer valid, which is
// what makes EnsurePlaced look for a new place.
bool NavMeshAgent::isOnNavMesh() const {
  if (!system_ || state_->instance == 0) return false;
  Instance* inst = system_->Find(state_->instance);
  return inst && inst->mesh->isValidPolyRef(state_->corridor.getFirstPoly());
}

// Does nothing for an agent already placed. Otherwise the old route is dropped and the mesh near
// the feet is searched: radius 0.5 and height 2 give half extents of (1, 2, 1). The lower limits
// keep tiny agents from searching a box too small to find anything.
bool NavMeshAgent::EnsurePlaced(bool quiet) {
  if (isOnNavMesh()) return true;
  Drop();
  if (!system_) return false;
  const Vector3 feet = transform()->position() - Vector3::up * baseOffset_;
  const float across = std::max(radius_ * 2.0f, 0.5f);
  const Location at =
      system_->Nearest(feet, {across, std::max(height_, 1.0f), across}, system_->Filter(areaMask_));
  if (!at) {
    // While a surface still waits to build, the mesh may yet come.
    if (!quiet && !warnedOffMesh_ && !system_->AnyWaiting()) {
      Log::Warning("NavMeshAgent '{}' is not close enough to the navigation mesh", name());
      warnedOffMesh_ = true;
    }
    return false;
  }
  warnedOffMesh_ = false;
  state_->instance = at.instance->id;
  state_->corridor.reset(at.ref, F(at.point));
  destination_ = at.point;
  // Snaps the object to the surface. When the transform belongs to someone else, its present
  // position is recorded instead, so that it does not count as an outside move later.
  if (updatePosition_) WriteTransform();
  else written_ = transform()->position();
  return true;
}

void NavMeshAgent::WriteTransform() {
  written_ = nextPosition();
  transform()->SetPosition(written_);
}

Vector3 NavMeshAgent::nextPosition() const {
  if (!isOnNavMesh()) return transform()->position();
  return V(state_->corridor.getPos()) + Vector3::up * baseOffset_;
}

// The corridor slides the position along the surface, so the agent may end up short of v. written_
// stays as it was, hence Step does not take this for a move of the transform.
void NavMeshAgent::SetNextPosition(Vector3 v) {
  if (!isOnNavMesh()) return;
  Instance* inst = system_->Find(state_->instance);
  const dtQueryFilter filter = system_->Filter(areaMask_);
  state_->corridor.movePosition(F(v - Vector3::up * baseOffset_), inst->query, &filter);
}

void NavMeshAgent::SetUpdatePosition(bool v) {
  const bool resume = v && !updatePosition_;
  updatePosition_ = v;
  // Brings the transform to the simulated position at once. Otherwise Step would compare it with
  // an old written_ and could pull the agent back to wherever the transform had been left.
  if (resume && isOnNavMesh()) WriteTransform();
}

void NavMeshAgent::SetIsStopped(bool v) {
  isStopped_ = v;
  if (v) velocity_ = desiredVelocity_ = Vector3::zero;
}

// A waiting target is returned as it was given, since there may be no mesh yet to snap it to.
Vector3 NavMeshAgent::destination() const {
  if (pathPending_) return pendingTarget_;
  if (hasPath_) return destination_;
  return isOnNavMesh() ? V(state_->corridor.getPos()) : transform()->position();
}

// status_ keeps its value after a route is dropped, so it counts only together with hasPath_.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
  return hasPath_ ? status_ : NavMeshPathStatus::Invalid;
}

// Starts from the corridor's own polygon and position, with no snapping, and looks for the target
// on the same piece. The agent itself is not changed.
bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
  path.ClearCorners();
  if (!isOnNavMesh()) return false;
  Instance* inst = system_->Find(state_->instance);
  const dtQueryFilter filter = system_->Filter(areaMask_);
  const Location to = system_->Nearest(target, kSnapExtents, filter, inst);
  if (!to) return false;
  const Location from{inst, state_->corridor.getFirstPoly(), V(state_->corridor.getPos())};
  return PathAccess::Plan(from, to, filter, path);
}

bool NavMeshAgent::Defer(Vector3 target) {
  if (!system_ || !system_->AnyWaiting()) return false;
  pathPending_ = true;
  pendingTarget_ = target;
  hasPath_ = false;
  return true;
}

// The target may be put off again if a surface is still waiting; SetDestination then sets the flag
// once more.
void NavMeshAgent::ServePending() {
  pathPending_ = false;
  SetDestination(pendingTarget_);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  pathPending_ = false;
  if (!system_ || !EnsurePlaced()) {
    if (Defer(target)) return true;
    Log::Error("NavMeshAgent '{}': SetDestination needs an active agent on the navigation mesh", name());
    return false;
  }
  NavMeshPath p;
  // Planning works on a separate path, so when it fails and nothing is waiting, the corridor and
  // any route being followed stay as they were.
  if (!CalculatePath(target, p)) return Defer(target);
  const std::vector<uint64_t>& polys = PathAccess::Polys(p);
  // Paths store references as 64-bit numbers, while the width of dtPolyRef depends on how Detour
  // is built, hence the element by element copy.
  std::vector<dtPolyRef> refs(polys.begin(), polys.end());
  state_->corridor.setCorridor(F(p.corners().back()), refs.data(), static_cast<int>(refs.size()));
  // For a partial route the two ends differ: the corridor leads to the last reachable point, while
  // destination_ holds the requested target snapped to the mesh.
  const Location to = system_->Nearest(target, kSnapExtents, system_->Filter(areaMask_), system_->Find(state_->instance));
  destination_ = to ? to.point : p.corners().back();
  status_ = p.status();
  hasPath_ = true;
  return true;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
  if (path.status() == NavMeshPathStatus::Invalid || path.corners().empty() || !isOnNavMesh() ||
      PathAccess::InstanceOf(path) != state_->instance)
    return false;
  pathPending_ = false;
  const std::vector<uint64_t>& polys = PathAccess::Polys(path);
  const auto here = std::find(polys.begin(), polys.end(), static_cast<uint64_t>(state_->corridor.getFirstPoly()));
  if (here == polys.end()) {
    // Made from somewhere else: walk from here to its end instead.
    if (!SetDestination(path.corners().back())) return false;
  } else {
    // Polygons already behind the agent are cut off, because a corridor has to begin at the
    // polygon it stands on. For a path A, B, C, D and an agent on C, what remains is C, D.
    std::vector<dtPolyRef> refs(here, polys.end());
    state_->corridor.setCorridor(F(path.corners().back()), refs.data(), static_cast<int>(refs.size()));
    hasPath_ = true;
  }
  destination_ = path.corners().back();
  status_ = path.status();
  return true;
}

// The corridor shrinks to the polygon underfoot. velocity_ is kept on purpose, so Step brakes it
// at the normal acceleration.
void NavMeshAgent::ResetPath() {
  pathPending_ = false;
  if (isOnNavMesh()) state_->corridor.reset(state_->corridor.getFirstPoly(), state_->corridor.getPos());
  hasPath_ = false;
  desiredVelocity_ = Vector3::zero;
}

// Searches all pieces, so the agent can change to another one. On failure nothing has been
// touched. The transform is written even when updatePosition_ is off.
bool NavMeshAgent::Warp(Vector3 position) {
  if (!system_) return false;
  const float across = std::max(radius_ * 2.0f, 0.5f);
  const Location at = system_->Nearest(position - Vector3::up * baseOffset_,
                                       {across, std::max(height_, 1.0f), across}, system_->Filter(areaMask_));
  if (!at) return false;
  state_->instance = at.instance->id;
  state_->corridor.reset(at.ref, F(at.point));
  hasPath_ = pathPending_ = false;
  velocity_ = desiredVelocity_ = Vector3::zero;
  destination_ = steeringTarget_ = at.point;
  WriteTransform();
  return true;
}

void NavMeshAgent::Move(Vector3 offset) {
  if (!EnsurePlaced()) return;
  Instance* inst = system_->Find(state_->instance);
  const dtQueryFilter filter = system_->Filter(areaMask_);
  state_->corridor.movePosition(F(V(state_->corridor.getPos()) + offset), inst->query, &filter);
  if (updatePosition_) WriteTransform();
}

NavMeshPath NavMeshAgent::path() const {
  NavMeshPath out;
  if (!hasPath_ || !isOnNavMesh()) return out;
  Instance* inst = system_->Find(state_->instance);
  const dtQueryFilter filter = system_->Filter(areaMask_);
  dtPathCorridor& c = state_->corridor;
  const Corners corners(c, *inst, filter);
  std::vector<Vector3>& list = PathAccess::Corners(out);
  // Corners very close to the agent are left out by the corridor, so its position is added by
  // hand. With the target standing in when there are no corners, a route has at least two points.
  list.push_back(V(c.getPos()));
  for (int i = 0; i < corners.count; ++i) list.push_back(corners[i]);
  if (corners.count == 0) list.push_back(V(c.getTarget()));
  PathAccess::Polys(out).assign(c.getPath(), c.getPath() + c.getPathCount());
  PathAccess::SetInstance(out, state_->instance);
  PathAccess::SetStatus(out, status_);
  return out;
}

// Computed from the corridor at each call, so it is current right after Move or Warp, but it costs
// a corner search.
float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || !isOnNavMesh()) return 0.0f;
  dtPathCorridor& c = state_->corridor;
  return Corners(c, *system_->Find(state_->instance), system_->Filter(areaMask_)).Length(V(c.getPos()), V(c.getTarget()));
}

void NavMeshAgent::Step(float dt) {
  // Comes before placement, because serving the request may itself put the agent on a mesh that
  // has just been built.
  if (pathPending_ && !system_->AnyWaiting()) ServePending();
  if (!EnsurePlaced()) return;
  Instance* inst = system_->Find(state_->instance);
  dtPathCorridor& c = state_->corridor;
  const dtQueryFilter filter = system_->Filter(areaMask_);

  // Someone else moved the transform: follow it over the surface.
  if (updatePosition_) {
    const Vector3 now = transform()->position();
    // The threshold is a squared distance, so differences up to 0.1 mm pass as rounding.
    if ((now - written_).sqrMagnitude() > 1e-8f) c.movePosition(F(now - Vector3::up * baseOffset_), inst->query, &filter);
  }

  Vector3 pos = V(c.getPos());
  Vector3 steer = pos;
  bool finalLeg = false;
  float remaining = 0;
  if (hasPath_) {
    const Corners corners(c, *inst, filter);
    steer = corners.count > 0 ? corners[0] : V(c.getTarget());
    // True when the next corner is the end of the route, which permits the overshoot limit further
    // down.
    finalLeg = corners.count == 0 || (corners.flags[0] & DT_STRAIGHTPATH_END);
    remaining = corners.Length(pos, V(c.getTarget()));
  }
  steeringTarget_ = steer;

  Vector3 desired;
  const float stopAt = std::max(stoppingDistance_, 0.0f);
  if (hasPath_ && !isStopped_ && remaining > stopAt + kArriveEpsilon) {
    float want = speed_;
    // The highest speed that can still be braked to zero in the distance left, v = sqrt(2ad). With
    // acceleration 8 and 0.25 m to go it is 2 m/s; at 1 m it is 4 m/s, so a top speed of 3.5
    // applies.
    if (autoBraking_) want = std::min(want, std::sqrt(2.0f * std::max(acceleration_, 0.0f) * (remaining - stopAt)));
    desired = Flat(steer - pos).normalized() * want;
  }
  desiredVelocity_ = desired;
  // At acceleration 8 and a step of 0.02 s, the velocity changes by at most 0.16 m/s. Without a
  // route the desired velocity is zero and the agent coasts to rest.
  velocity_ = isStopped_ ? Vector3::zero : Vector3::MoveTowards(velocity_, desired, std::max(acceleration_, 0.0f) * dt);

  if (dt > 0 && velocity_.sqrMagnitude() > 1e-12f) {
    Vector3 step = velocity_ * dt;
    if (finalLeg) {
      const float left = Flat(steer - pos).magnitude();  // never run past the end of the route
      // At 3.5 m/s and 0.1 s the step would be 0.35 m; with 0.2 m left it is cut to 0.2 m.
      if (step.magnitude() > left) step = step.normalized() * left;
    }
    c.movePosition(F(pos + step), inst->query, &filter);
    const Vector3 moved = Flat(V(c.getPos()) - pos);
    // Taken from the distance really covered, so pushing against a wall does not build up speed.
    velocity_ = moved / dt;  // borders take away what they block
  }

  if (updateRotation_ && dt > 0) {
    // Facing follows the wanted direction, or the actual motion while coasting. Below about 1 mm/s
    // there is no usable direction and the rotation stays.
    const Vector3 face = Flat(desired.sqrMagnitude() > 1e-6f ? desired : velocity_);
    if (face.sqrMagnitude() > 1e-6f) {
      Transform* t = transform();
      t->SetRotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(face), angularSpeed_ * dt));
    }
  }
  // Comes last, so the transform and written_ both get the final position of this step.
  if (updatePosition_) WriteTransform();
}

}  // namespace engine
