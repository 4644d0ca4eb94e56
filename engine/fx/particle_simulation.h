#pragma once

#include <vector>

#include "engine/core/world.h"

namespace engine {

class ParticleSystem;

/// The enabled particle systems of a world, advanced each frame at FramePhase::Animation.
class ParticleSimulation final : public WorldModule {
 public:
  explicit ParticleSimulation(World& world);
  ~ParticleSimulation() override;

  void Add(ParticleSystem* system);
  void Remove(ParticleSystem* system);
  int systemCount() const { return static_cast<int>(systems_.size()); }

 private:
  void Tick();

  World& world_;
  int hook_ = 0;
  std::vector<ParticleSystem*> systems_;
};

}  // namespace engine
