#pragma once

#include <memory>

#include "engine/core/world.h"
#include "engine/physics/physics_settings.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;
class CharacterController;
class Physics;

/// The simulation of one world and its settings. Steps in FramePhase::PhysicsStep: pushes moved
/// transforms and kinematic bodies, advances one fixed step, writes dynamic bodies back to their
/// transforms, then reports contacts, triggers and broken joints.
class PhysicsWorld final : public WorldModule {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  /// One step of `dt` seconds (what the frame hook and Physics::Simulate do).
  void Step(float dt);
  /// Applies pending registrations, shape rebuilds and moved transforms.
  void Sync(bool transforms = true);

  bool autoSimulation() const { return autoSimulation_; }
  void SetAutoSimulation(bool v) { autoSimulation_ = v; }

  /// Settings in use; a new world starts from the built-in ones.
  const PhysicsSettings& settings() const { return settings_; }
  /// Replaces the settings; the collision matrix takes effect at the next step or query.
  void SetSettings(const PhysicsSettings& settings);

  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;
  /// Touching collider pairs tracked after the last step: only pairs where a side listens to
  /// collisions or triggers are tracked.
  int contactPairCount() const;
  /// Collider pairs told not to collide (Physics::IgnoreCollision).
  int ignoredPairCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend class CharacterController;
  friend class Physics;
  friend struct PhysicsSettings;

  World& world_;
  // Before impl_: the backend reads them when it is made.
  PhysicsSettings settings_;
  /// Bumped whenever the collision matrix changes, so pairs are filtered again.
  int matrixVersion_ = 0;
  std::unique_ptr<Impl> impl_;
  int hookId_ = 0;
  bool autoSimulation_ = true;
};

}  // namespace engine
