#pragma once

#include <optional>

#include "engine/core/core.h"
#include "engine/input/touch.h"
#include "game/controls/input_component_controller.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace game {

/// Base of the touch-screen widgets: the widget's own rect, whose anchors (as fractions of the
/// screen) are the zone its touches must fall in.
class TouchscreenControllerBase : public InputComponentController {
 public:
  /// The widget's own rect, taken at creation.
  engine::Ref<engine::RectTransform> rectTransform;

  void Awake() override;

 protected:
  /// The first touch of this frame inside the zone (anchors read now), if any.
  std::optional<engine::Touch> FindTouch() const;
};

/// A button pressed by pointer events on its object; a release is seen one frame late, so a tap
/// shorter than a frame still reads as pressed for a frame.
class TouchscreenButtonController : public TouchscreenControllerBase {
 public:
  /// The UI button on its object.
  engine::Ref<engine::Button> button;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  /// What the pointer trigger calls.
  void PointerDown();
  void PointerUp();

  static void Reflect(engine::TypeBuilder<TouchscreenButtonController>& t);

 private:
  // Frame of a pointer up whose release is still to come; -1 for none.
  int releaseFrame = -1;
};

/// A stick that starts where the finger went down: direction = drag x sensitivity, at most length 1.
class TouchscreenJoystickController : public TouchscreenControllerBase {
 public:
  bool HorizontalInvert = false;
  float HorizontalSensitivity = 0.01f;
  bool VerticalInvert = false;
  float VerticalSensitivity = 0.01f;
  /// Screen point where the current touch went down (kept when a touch slides in from outside).
  engine::Vector2 StartPosition;

  TouchscreenJoystickController();
  void Process() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<TouchscreenJoystickController>& t);
};

/// A horizontal drag from where the finger went down read as an axis in [-1, 1].
class TouchscreenSteerController : public TouchscreenControllerBase {
 public:
  bool Invert = false;
  float Sensitivity = 0.01f;
  /// Screen point where the current touch went down; (0, 0) with no touch.
  engine::Vector2 StartPosition;

  TouchscreenSteerController();
  void Process() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<TouchscreenSteerController>& t);
};

/// The finger's movement since the last frame read as a direction, unbounded.
class TouchscreenTrackpadController : public TouchscreenControllerBase {
 public:
  bool HorizontalInvert = false;
  float HorizontalSensitivity = 1;
  bool VerticalInvert = false;
  float VerticalSensitivity = 1;

  TouchscreenTrackpadController();
  void Process() override;
  static void Reflect(engine::TypeBuilder<TouchscreenTrackpadController>& t);
};

}  // namespace game
