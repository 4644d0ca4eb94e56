#pragma once

#include <vector>

#include "engine/core/world.h"

namespace engine {

class Animator;

namespace detail {

/// Per-world list of enabled animators, evaluated at the frame's animation step with the scaled delta.
class AnimatorSystem final : public WorldModule {
 public:
  explicit AnimatorSystem(World& world);
  ~AnimatorSystem() override;

  void Add(Animator* animator);
  void Remove(Animator* animator);
  int count() const { return static_cast<int>(animators_.size()); }

 private:
  void Tick();

  World& world_;
  int hook_ = 0;
  std::vector<Animator*> animators_;
};

}  // namespace detail
}  // namespace engine
