#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Pushes every body around a point outward once, before its first frame.
class ExplosionToss : public engine::Behaviour {
 public:
  /// Centre of the push; empty means the object's own transform.
  engine::Ref<engine::Transform> explosionPoint;
  float minExplosionForce = 5;
  float maxExplosionForce = 20;
  float explosionRadius = 5;

  void Start() override;

  static void Reflect(engine::TypeBuilder<ExplosionToss>& t);
};

}  // namespace game
