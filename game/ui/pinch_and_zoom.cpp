/*
 * Turns the mouse wheel or a two-finger pinch into a change of the camera's field of view. Start
 * finds the camera, Update picks the input once a frame, and Zoom applies it within the bounds.
 */
#include "game/ui/pinch_and_zoom.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"

namespace game {

using namespace engine;

void PinchAndZoom::Start() {
  cam = GetComponent<Camera>();
  if (!cam) Log::Error("PinchAndZoom {}: no camera on the object", gameObject()->name());
}

void PinchAndZoom::Update() {
  if (!Input::touchSupported()) {
    Zoom(Input::GetAxis("Mouse ScrollWheel"), MouseZoomSpeed);
    return;
  }
  if (Input::touchCount() != 2) return;
  const Touch a = Input::GetTouch(0);
  const Touch b = Input::GetTouch(1);
  // Taking each finger's last movement off its position gives the previous gap, so nothing has to
  // be remembered between frames.
  const float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
  const float now = Vector2::Distance(a.position, b.position);
  // Fingers spreading apart give a negative difference and narrow the view.
  Zoom(before - now, TouchZoomSpeed);
}

void PinchAndZoom::Zoom(float deltaMagnitudeDiff, float speed) {
  Camera* c = cam.Get();
  if (!c) return;
  // At 60 degrees, fingers spreading from 200 to 250 give -50 * 0.1 = -5, so the view narrows to
  // 55.
  float fov = std::clamp(c->fieldOfView() + deltaMagnitudeDiff * speed, ZoomMinBound, ZoomMaxBound);
  if (fov < ZoomMinBound) fov = 0.1f;
  if (fov > ZoomMaxBound) fov = 179.9f;
  c->SetFieldOfView(fov);
}

void PinchAndZoom::Reflect(TypeBuilder<PinchAndZoom>& t) {
  t.Field("MouseZoomSpeed", &PinchAndZoom::MouseZoomSpeed)
      .Field("TouchZoomSpeed", &PinchAndZoom::TouchZoomSpeed)
      .Field("ZoomMinBound", &PinchAndZoom::ZoomMinBound)
      .Field("ZoomMaxBound", &PinchAndZoom::ZoomMaxBound);
}

}  // namespace game
