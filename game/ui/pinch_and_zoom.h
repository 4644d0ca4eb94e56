#pragma once

#include "engine/core/core.h"

namespace engine {
class Camera;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// Zooms the camera on its object by changing its field of view: two-finger pinches, or the mouse
/// wheel on a device without touch.
class PinchAndZoom : public engine::Behaviour {
 public:
  float MouseZoomSpeed = 15.0f;
  float TouchZoomSpeed = 0.1f;
  /// Field of view limits, in degrees.
  float ZoomMinBound = 0.1f;
  float ZoomMaxBound = 179.9f;
  engine::Ref<engine::Camera> cam;

  void Start() override;
  void Update() override;

  /// Widens the field of view by `deltaMagnitudeDiff * speed` degrees, kept within the bounds.
  void Zoom(float deltaMagnitudeDiff, float speed);

  static void Reflect(engine::TypeBuilder<PinchAndZoom>& t);
};

}  // namespace game
