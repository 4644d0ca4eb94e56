/*
 * Applies the stored time scale again on every update and shortens the physics step along with it.
 */
#include "game/kit/world_time_controller.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void WorldTimeController::SetTimeScale(float value) { timeScale = MathF::Clamp01(value); }

void WorldTimeController::Update() {
  Time::SetTimeScale(timeScale);
  // A scale of 0.5 turns 0.02 into 0.01; at 0.1 the product 0.002 is raised to 0.004.
  Time::SetFixedDeltaTime(MathF::Clamp(initialFixedDeltaTime * timeScale, 0.004f, 0.1f));
}

void WorldTimeController::Reflect(TypeBuilder<WorldTimeController>& t) {
  t.Field("timeScale", &WorldTimeController::timeScale)
      .Field("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime);
}

}  // namespace game
