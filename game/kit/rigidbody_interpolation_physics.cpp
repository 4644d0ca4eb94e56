/*
 * Keeps the last two simulated local poses of an object and places it between them for drawing.
 * Start registers it with the stepping manager, which is expected to call RevertTransform before a
 * physics step, UpdateTransform after it and Interpolate for drawing. That order matters, because
 * UpdateTransform takes whatever the transform holds as the simulated pose.
 */
#include "game/kit/rigidbody_interpolation_physics.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "game/kit/manager_simulation_physics.h"

namespace game {

using namespace engine;

void RigidbodyInterpolationPhysics::Start() {
  // Gives both poses a real starting value, so the first blend doesn't begin at the field
  // defaults.
  ResetTransform();
  ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get();
  if (!manager) {
    if (!warnedNoManager) Log::Error("{}: no physics stepping manager to register the interpolator with", name());
    // Shared by all interpolators, so a scene full of bodies logs a single error.
    warnedNoManager = true;
    return;
  }
  manager->Interpolators.emplace_back(this);
}

void RigidbodyInterpolationPhysics::OnDestroy() {
  if (ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get()) {
    auto& list = manager->Interpolators;
    // Removes this entry together with any reference that has already gone dead.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == this || !r; }),
               list.end());
  }
}

void RigidbodyInterpolationPhysics::OnTransformParentChanged() { UpdateTransform(); }

void RigidbodyInterpolationPhysics::ResetTransform() {
  previousLocalPosition = currentLocalPosition = transform()->localPosition();
  previousLocalRotation = currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::RevertTransform() {
  // A channel that is switched off is left alone, since Interpolate never moved it away from the
  // simulated value.
  if (InterpolatePosition) transform()->SetLocalPosition(currentLocalPosition);
  if (InterpolateRotation) transform()->SetLocalRotation(currentLocalRotation);
}

void RigidbodyInterpolationPhysics::UpdateTransform() {
  // The shift must come first; reading the transform before it would lose the older pose.
  previousLocalPosition = currentLocalPosition;
  previousLocalRotation = currentLocalRotation;
  currentLocalPosition = transform()->localPosition();
  currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
  if (InterpolatePosition)
    transform()->SetLocalPosition(previousLocalPosition +
                                  (currentLocalPosition - previousLocalPosition) * MathF::Clamp01(lerp));
  if (InterpolateRotation)
    transform()->SetLocalRotation(Quaternion::Slerp(previousLocalRotation, currentLocalRotation, lerp));
}

void RigidbodyInterpolationPhysics::Reflect(TypeBuilder<RigidbodyInterpolationPhysics>& t) {
  t.Field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
      .Field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation);
}

}  // namespace game
