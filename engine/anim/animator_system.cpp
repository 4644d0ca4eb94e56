#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/time.h"

namespace engine {
namespace detail {

// Animation runs before hooks that react to it (audio at 100).
constexpr int kAnimatorHookOrder = 0;

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::Animation, [this] { Tick(); }, kAnimatorHookOrder);
}

AnimatorSystem::~AnimatorSystem() { world_.RemoveHook(hook_); }

void AnimatorSystem::Add(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), animator), animators_.end());
}

void AnimatorSystem::Tick() {
  // Events and behaviours run game code that may add, disable or destroy animators.
  std::vector<Ref<Animator>> snapshot(animators_.begin(), animators_.end());
  const float dt = Time::deltaTime();
  for (const Ref<Animator>& ref : snapshot) {
    Animator* a = ref.Get();
    if (a && a->isActiveAndEnabled()) a->Update(dt);
  }
}

}  // namespace detail
}  // namespace engine
