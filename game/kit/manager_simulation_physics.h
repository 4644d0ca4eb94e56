#pragma once

#include <vector>

#include "engine/core/core.h"

namespace game {

class RigidbodyInterpolationPhysics;

/// Steps the physics itself, once per fixed step, with the registered interpolators around it.
class ManagerSimulationPhysics : public engine::Behaviour {
 public:
  static inline engine::Ref<ManagerSimulationPhysics> Instance;
  /// Back to the start-up statics, the interpolators' once-only warning included (game::ResetGameState calls it).
  static void ResetStatics();
  std::vector<engine::Ref<RigidbodyInterpolationPhysics>> Interpolators;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;
};

}  // namespace game
