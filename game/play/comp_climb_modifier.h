#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

/// Marks an object as climbable or not; the climb checks go by the layer mask alone.
class Comp_ClimbModifier : public engine::Behaviour {
 public:
  bool _climbable = false;

  bool Climbable() const { return _climbable; }
  void SetClimbable(bool value) { _climbable = value; }

  static void Reflect(engine::TypeBuilder<Comp_ClimbModifier>& t);
};
