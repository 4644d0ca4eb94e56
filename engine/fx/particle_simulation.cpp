/*
 * Advances a world's enabled particle systems once a frame: systems add and remove themselves, and
 * a hook at the animation phase steps each by the scaled frame time.
 */
#include "engine/fx/particle_simulation.h"

#include <algorithm>

#include "engine/fx/particle_system.h"

namespace engine {

ParticleSimulation::ParticleSimulation(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::Animation, [this] { Tick(); });
}

// The hook captures this, so it must not outlive the module.
ParticleSimulation::~ParticleSimulation() { world_.RemoveHook(hook_); }

void ParticleSimulation::Add(ParticleSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void ParticleSimulation::Remove(ParticleSystem* system) { std::erase(systems_, system); }

void ParticleSimulation::Tick() {
  // Collision messages may enable, disable or destroy systems: walk handles taken beforehand.
  std::vector<Ref<ParticleSystem>> snapshot(systems_.begin(), systems_.end());
  const float dt = world_.time().deltaTime;
  for (const auto& ref : snapshot) {
    ParticleSystem* ps = ref.Get();
    // An earlier system's messages may have disabled or destroyed this one since the snapshot.
    if (!ps || !ps->registered_ || ps->isDestroyRequested()) continue;
    ps->Simulate(dt * ps->main().simulationSpeed);
  }
}

}  // namespace engine
