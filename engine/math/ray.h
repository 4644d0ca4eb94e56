#pragma once

#include "engine/math/vector.h"

namespace engine {

/// A half-line from an origin along a unit direction.
struct Ray {
  Vector3 origin;
  /// Unit length (zero if the direction given was too short to normalise).
  Vector3 direction;

  constexpr Ray() = default;
  /// The direction is normalised.
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  /// The point `distance` units along the ray.
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
