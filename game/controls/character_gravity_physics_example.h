#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
class ConstantForce;
template <class T>
class TypeBuilder;
}

namespace game {

/// An example that turns its object's gravity (a constant force) to a random direction every few
/// seconds and tilts the object's up axis against it.
class CharacterGravityPhysicsExample : public engine::Behaviour {
 public:
  /// Seconds between two picks.
  float GUpdatePeriod = 3;
  /// The constant force on this object, taken at the first frame.
  engine::Ref<engine::ConstantForce> force;
  /// Share of the remaining turn the up axis makes each frame.
  float SlerpPower = 0.3f;
  /// The forces to pick from, uniformly.
  std::vector<engine::Vector3> GDirections = {{0, 0, 0},     {1000, 0, 0},  {-1000, 0, 0}, {0, 1000, 0},
                                              {0, -1000, 0}, {0, 0, 1000}, {0, 0, -1000}};

  /// No force (or one too weak to give a direction): the up axis is left alone.
  bool IgnoreGravity() const;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<CharacterGravityPhysicsExample>& t);

 private:
  engine::Routine PickDirections();
};

}  // namespace game
