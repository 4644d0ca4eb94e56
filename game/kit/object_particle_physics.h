#pragma once

#include <vector>

#include "engine/fx/particle_system.h"
#include "game/kit/object_collision_physics.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Particle hits of the particle system on the same object, as enter events only (not held).
class ObjectParticlePhysics : public ObjectCollisionPhysics {
 public:
  engine::Ref<engine::ParticleSystem> particle;
  std::vector<engine::ParticleCollisionEvent> collisionEvents;

  void Start() override;
  void OnParticleCollision(engine::GameObject* other) override;

  static void Reflect(engine::TypeBuilder<ObjectParticlePhysics>& t);
};

}  // namespace game
