#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

template <class T>
class TypeBuilder;

namespace nav_detail {
class NavSystem;
struct AgentState;
}  // namespace nav_detail

/// Moves its object over the navigation mesh towards a destination.
/// Agents step once a frame after Update and the routines (FramePhase::Navigation), using
/// Time::deltaTime(). Agents do not avoid each other. An agent enabled off the mesh warns once, at its first
/// step or request, so a mesh that its scene's load is about to build counts.
///
/// Routes are found at once: after SetDestination the agent has its path (or the call failed) and
/// pathPending is false. The one exception is a scene still loading: while a NavMeshSurface waits for its
/// scene to finish loading, a destination that cannot be served yet (the agent is not on a mesh, or no route
/// reaches the target; say it was set from an Awake in that scene) is kept, SetDestination returns true and
/// pathPending reads true until the surface has built (or is disabled), at the latest until the agent's next
/// step; then the route is found as usual (failing, the agent is left without a path and pathPending false).
class NavMeshAgent : public ToggleableComponent {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  /// Top speed in metres per second.
  float speed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  /// Turning speed in degrees per second.
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float v) { angularSpeed_ = v; }
  /// Speed change per second, in metres per second squared.
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float v) { acceleration_ = v; }
  /// Distance from the destination at which the agent stops.
  float stoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float v) { stoppingDistance_ = v; }
  /// Whether the agent slows down so that it comes to rest at the stopping distance.
  bool autoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool v) { autoBraking_ = v; }
  /// Size used to find the mesh under the agent (the mesh itself is baked for its build settings).
  float radius() const { return radius_; }
  void SetRadius(float v) { radius_ = v; }
  float height() const { return height_; }
  void SetHeight(float v) { height_ = v; }
  /// Height of the transform above the mesh surface.
  float baseOffset() const { return baseOffset_; }
  void SetBaseOffset(float v) { baseOffset_ = v; }
  /// Areas the agent may walk over (see NavMesh::AllAreas).
  int areaMask() const { return areaMask_; }
  void SetAreaMask(int mask) { areaMask_ = mask; }
  /// Whether the simulation writes the transform's position; when false only nextPosition moves.
  bool updatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool v);
  /// Whether the agent turns its transform towards where it walks.
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool v) { updateRotation_ = v; }
  /// A stopped agent keeps its path but stands still (its velocity drops to zero at once).
  bool isStopped() const { return isStopped_; }
  void SetIsStopped(bool v);

  /// The destination snapped to the mesh (the agent's position when it has none).
  Vector3 destination() const;
  /// Finds a route to target (snapped to the mesh) and follows it; partial routes count. False when the agent
  /// is off the mesh or the target has no mesh near it.
  bool SetDestination(Vector3 target);
  bool hasPath() const { return hasPath_; }
  /// Whether a destination waits for a surface of a loading scene to build (see the class comment).
  bool pathPending() const { return pathPending_; }
  NavMeshPathStatus pathStatus() const;
  /// Corners from the agent to the end of its route (empty without a route).
  NavMeshPath path() const;
  /// Distance along the route to its end (0 without a route).
  float remainingDistance() const;

  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v) { velocity_ = v; }
  /// Velocity the agent wants this frame, before acceleration limits.
  Vector3 desiredVelocity() const { return desiredVelocity_; }
  /// Where the simulation has the transform (the agent's surface position plus baseOffset).
  Vector3 nextPosition() const;
  /// Moves the simulated position over the mesh towards v without touching the transform.
  void SetNextPosition(Vector3 v);
  /// The corner the agent is heading for.
  Vector3 steeringTarget() const { return steeringTarget_; }
  bool isOnNavMesh() const;

  /// Puts the agent (and its transform) on the mesh at the nearest point to position and drops its route.
  /// False when there is no mesh near position.
  bool Warp(Vector3 position);
  /// Drops the route; the agent slows to a stop.
  void ResetPath();
  /// Moves the agent over the mesh by offset, sliding along borders; the route is kept.
  void Move(Vector3 offset);
  /// Route from the agent to target without following it.
  bool CalculatePath(Vector3 target, NavMeshPath& path) const;
  /// Follows a route made by CalculatePath; false when it is Invalid or from another piece of the mesh.
  bool SetPath(const NavMeshPath& path);

  void OnEnable() override;
  void OnDisable() override;

  /// Stored fields, for content (see nav_registry.h).
  static void Reflect(TypeBuilder<NavMeshAgent>& t);

 private:
  friend class nav_detail::NavSystem;
  void Step(float dt);
  /// Keeps target for when the waiting surfaces have built; false when none wait.
  bool Defer(Vector3 target);
  void ServePending();
  /// Puts the agent on the mesh when it is not; `quiet` skips the off-mesh warning.
  bool EnsurePlaced(bool quiet = false);
  void WriteTransform();
  void Drop();

  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float acceleration_ = 8.0f;
  float stoppingDistance_ = 0.0f;
  bool autoBraking_ = true;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float baseOffset_ = 0.0f;
  int areaMask_ = NavMesh::AllAreas;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool isStopped_ = false;
  bool hasPath_ = false;
  bool warnedOffMesh_ = false;
  bool pathPending_ = false;
  Vector3 pendingTarget_;
  NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;
  Vector3 velocity_, desiredVelocity_, steeringTarget_, destination_;
  Vector3 written_;  // last transform position the agent wrote
  std::unique_ptr<nav_detail::AgentState> state_;
  nav_detail::NavSystem* system_ = nullptr;
};

}  // namespace engine
