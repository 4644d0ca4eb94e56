#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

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

  /// Whether an interpolator already said there is no manager (said once, not once per body).
  static inline bool warnedNoManager = false;
};

}  // namespace game
