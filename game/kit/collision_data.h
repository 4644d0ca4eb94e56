#pragma once

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

namespace game {

/// One contact as the kit's contact sources report it: where, how deep, which way, and what was touched.
struct CollisionData {
  engine::Vector3 Point;
  float Distance = 0;
  engine::Vector3 Normal;
  engine::Ref<engine::Collider> OtherCollider;
};

}  // namespace game
