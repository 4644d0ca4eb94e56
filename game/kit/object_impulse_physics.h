#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Sets the velocity of a body entering its trigger: `Direction` (normalised, in this object's
/// frame) times `Power`.
class ObjectImpulsePhysics : public engine::Behaviour {
 public:
  engine::Vector3 Direction;
  float Power = 0;

  void OnTriggerEnter(engine::Collider* other) override;
  /// The velocity given to an entering body.
  engine::Vector3 Impulse() const;

  static void Reflect(engine::TypeBuilder<ObjectImpulsePhysics>& t);
};

}  // namespace game
