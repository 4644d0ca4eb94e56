#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Sets the world time scale and the physics step length from one value.
class WorldTimeController : public engine::Behaviour {
 public:
  float timeScale = 1;
  float initialFixedDeltaTime = 0.02f;

  float TimeScale() const { return timeScale; }
  /// Stores the value clamped to 0..1.
  void SetTimeScale(float value);
  void Update() override;

  static void Reflect(engine::TypeBuilder<WorldTimeController>& t);
};

}  // namespace game
