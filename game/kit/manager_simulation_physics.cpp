/*
 * Takes over physics stepping while it lives. Each fixed step reverts the interpolators'
 * transforms, simulates, then updates them; each frame interpolates between steps.
 */
#include "game/kit/manager_simulation_physics.h"

#include "engine/physics/physics.h"
#include "game/kit/rigidbody_interpolation_physics.h"

namespace game {

using namespace engine;

void ManagerSimulationPhysics::ResetStatics() {
  Instance.Reset();
  RigidbodyInterpolationPhysics::warnedNoManager = false;
}

void ManagerSimulationPhysics::Awake() {
  Instance = this;
  Physics::SetAutoSimulation(false);
}

void ManagerSimulationPhysics::OnDestroy() {
  // Without a manager nothing would step the physics again.
  if (Instance.Get() == this) {
    Instance.Reset();
    Physics::SetAutoSimulation(true);
  }
}

void ManagerSimulationPhysics::FixedUpdate() {
  // The loops walk a copy, so interpolators may join or leave the list meanwhile.
  std::vector<Ref<RigidbodyInterpolationPhysics>> list = Interpolators;
  for (auto& i : list)
    if (auto* p = i.Get()) p->RevertTransform();
  Physics::Simulate(Time::fixedDeltaTime());
  for (auto& i : list)
    if (auto* p = i.Get()) p->UpdateTransform();
}

void ManagerSimulationPhysics::Update() {
  // Fraction of a step elapsed: time 1.01, fixed time 1.00 and step 0.02 give 0.5.
  float f = (Time::time() - Time::fixedTime()) / Time::fixedDeltaTime();
  std::vector<Ref<RigidbodyInterpolationPhysics>> list = Interpolators;
  for (auto& i : list)
    if (auto* p = i.Get()) p->Interpolate(f);
}

}  // namespace game
