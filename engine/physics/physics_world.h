#pragma once

#include <memory>

#include "engine/core/world.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;
class CharacterController;
class Physics;

/// The simulation of one world. Steps in FramePhase::PhysicsStep: pushes moved transforms and kinematic
/// bodies, advances one fixed step, writes dynamic bodies back to their transforms, then reports
/// contacts, triggers and broken joints.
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

  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;
  /// Collider pairs touching after the last step.
  int contactPairCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend class CharacterController;
  friend class Physics;

  World& world_;
  std::unique_ptr<Impl> impl_;
  int hookId_ = 0;
  bool autoSimulation_ = true;
};

}  // namespace engine
