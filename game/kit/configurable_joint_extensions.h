#pragma once

#include "engine/core/core.h"

namespace engine {
class ConfigurableJoint;
}

namespace game {

/// Computes a configurable joint's target rotation from a wanted and a starting rotation.
class ConfigurableJointExtensions {
 public:
  static void SetTargetRotationLocal(engine::ConfigurableJoint* joint, engine::Quaternion targetLocalRotation,
                                     engine::Quaternion startLocalRotation);
  static void SetTargetRotation(engine::ConfigurableJoint* joint, engine::Quaternion targetWorldRotation,
                                engine::Quaternion startWorldRotation);
  static void SetTargetRotationInternal(engine::ConfigurableJoint* joint, engine::Quaternion targetRotation,
                                        engine::Quaternion startRotation, engine::Space space);
};

}  // namespace game
