#pragma once

#include <vector>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
class ConfigurableJoint;
}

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

/// Smooths an object's drawn pose between physics steps (poses in its parent's space).
class RigidbodyInterpolationPhysics : public engine::Behaviour {
 public:
  bool InterpolatePosition = true;
  bool InterpolateRotation = false;
  engine::Vector3 currentLocalPosition, previousLocalPosition;
  engine::Quaternion currentLocalRotation = engine::Quaternion::identity;
  engine::Quaternion previousLocalRotation = engine::Quaternion::identity;

  void Start() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

  /// Previous and current poses become the present local pose.
  void ResetTransform();
  /// Puts the last simulated pose back before the simulation runs.
  void RevertTransform();
  /// Previous takes current; current takes the present local pose.
  void UpdateTransform();
  /// Places the object between previous and current by `lerp` (clamped to 0..1).
  void Interpolate(float lerp);

  static void Reflect(engine::TypeBuilder<RigidbodyInterpolationPhysics>& t);
};

/// Sets the world time scale and the physics step length from one value.
class WorldTimeController : public engine::Behaviour {
 public:
  float timeScale = 1;
  float initialFixedDeltaTime = 0.02f;

  float TimeScale() const { return timeScale; }
  /// Stores the value clamped to 0..1.
  void SetTimeScale(float value);
  void Update() override;

  static void Reflect(engine::TypeBuilder<WorldTimeController>& t);
};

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
