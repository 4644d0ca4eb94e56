/*
 * Forwards each static call to the TimeState of the current world, which RunFrame advances; while
 * a fixed step runs, time and deltaTime answer from the fixed clock instead of the frame clock.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

namespace {
TimeState& T() { return World::Current().time(); }
}  // namespace

float Time::time() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledTime() { return T().unscaledTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedTime() { return T().fixedTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative or NaN input keeps the current step.
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = seconds > 0 ? seconds : T().fixedDeltaTime; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
// The cap applies before timeScale: a 0.5 s frame capped at 0.1 with scale 2 gives a deltaTime of
// 0.2.
void Time::SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = seconds; }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
int Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

}  // namespace engine
