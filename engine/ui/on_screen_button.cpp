/*
 * Turns pointer down and up into 1 and 0 on a virtual control.
 */
#include "engine/ui/on_screen_button.h"

#include "engine/input/on_screen_controls.h"

namespace engine {

void OnScreenButton::SetControlPath(std::string path) {
  // Zeroes the old path before switching, since later writes go only to the new one.
  if (pressed_) Write(false);
  controlPath_ = std::move(path);
}

void OnScreenButton::OnPointerDown(PointerEventData&) { Write(true); }
void OnScreenButton::OnPointerUp(PointerEventData&) { Write(false); }

void OnScreenButton::OnDisable() {
  if (pressed_) Write(false);
}

void OnScreenButton::Write(bool pressed) {
  pressed_ = pressed;
  OnScreenControls::Set(controlPath_, Vector2(pressed ? 1.0f : 0.0f, 0.0f));
}

}  // namespace engine
