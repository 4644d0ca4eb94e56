#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "game/kit/collision_data.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Carries touched bodies along: `Attach` makes the outermost body of a contact's collider a child
/// of this object, `Detach` gives it back to this object's parent.
class ObjectSnapPhysics : public engine::Behaviour {
 public:
  struct Entry {
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::Transform> child;
  };
  std::vector<Entry> children;

  /// A collider without a rigid body on it or above it is ignored.
  void Attach(CollisionData data);
  /// A collider never attached is ignored (logged).
  void Detach(CollisionData data);

  static void Reflect(engine::TypeBuilder<ObjectSnapPhysics>& t);
};

}  // namespace game
