/*
 * Turns a drag into a knob offset and a control value: pointer down records the rest position,
 * drags are measured from the press point, and Release undoes both.
 */
#include "engine/ui/on_screen_stick.h"

#include "engine/input/on_screen_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void OnScreenStick::SetControlPath(std::string path) {
  // Zeroes the old control first.
  if (held_) Release();
  controlPath_ = std::move(path);
}

float OnScreenStick::CanvasScale() const {
  const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  const Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  return root && root->scaleFactor() > 0.0f ? root->scaleFactor() : 1.0f;
}

void OnScreenStick::OnPointerDown(PointerEventData&) {
  if (held_) return;  // a second finger doesn't take over
  if (RectTransform* rt = RectTransform::Of(gameObject())) rest_ = rt->anchoredPosition();
  held_ = true;
}

void OnScreenStick::OnDrag(PointerEventData& eventData) {
  if (!held_) return;
  // Dividing by the canvas scale gives canvas units: with scale 2 and range 50, a drag of 60 on
  // screen gives offset 30 and value 0.6.
  Vector2 offset = (eventData.position - eventData.pressPosition) / CanvasScale();
  if (offset.magnitude() > movementRange_) offset = offset.normalized() * movementRange_;
  if (RectTransform* rt = RectTransform::Of(gameObject())) rt->SetAnchoredPosition(rest_ + offset);
  Write(offset / movementRange_);
}

void OnScreenStick::OnPointerUp(PointerEventData&) { Release(); }

void OnScreenStick::OnDisable() { Release(); }

void OnScreenStick::Release() {
  // Disabling a stick nobody holds must not move the knob to a stale rest_.
  if (!held_) return;
  held_ = false;
  if (RectTransform* rt = RectTransform::Of(gameObject())) rt->SetAnchoredPosition(rest_);
  Write(Vector2());
}

void OnScreenStick::Write(Vector2 value) {
  value_ = value;
  OnScreenControls::Set(controlPath_, value);
}

}  // namespace engine
