#pragma once

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Feeds an animator the velocity of a root transform in that root's own directions, damped by
/// the animator's damp-time parameter.
class ObjectMovementAnimator : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> RootTransform;
  std::string VelocityXName = "DX";
  std::string VelocityYName = "DY";
  std::string VelocityZName = "DZ";
  std::string DampTimeName = "MovementDamp";
  engine::Ref<engine::Animator> animator;
  engine::Vector3 lastPosition;
  engine::Ref<engine::Transform> lastParent;
  engine::Vector3 velocity;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<ObjectMovementAnimator>& t);
};

}  // namespace game
