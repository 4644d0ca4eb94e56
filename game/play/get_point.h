#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A hit marker placed in a scene: reports its first collision to analytics as "HIT_<name>".
class GetPoint : public engine::Behaviour {
 public:
  /// The first collision has been reported.
  bool isHit = false;

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Reflect(engine::TypeBuilder<GetPoint>& t);
};

}  // namespace game
