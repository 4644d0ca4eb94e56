#pragma once

#include "engine/core/core.h"
#include "engine/math/color.h"

namespace engine {
class Animator;
class Canvas;
class Graphic;
class RectTransform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class InputHubController;
class TouchscreenJoystickController;
class TouchscreenSteerController;

/// Shows a hub's button state: animator bool "IsPressed" each frame.
class InputButtonAnimator : public engine::Behaviour {
 public:
  engine::Ref<InputHubController> hub;
  /// Its own animator, taken at the first frame.
  engine::Ref<engine::Animator> animator;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<InputButtonAnimator>& t);
};

/// Shows a touch joystick: the base where the finger went down, the knob off it by the direction;
/// both transparent while the joystick is idle.
class TouchscreenJoystickAnimator : public engine::Behaviour {
 public:
  engine::Ref<engine::Graphic> Base;
  engine::Ref<engine::Graphic> Button;
  engine::Ref<TouchscreenJoystickController> Controller;
  // Taken at the first frame.
  engine::Color baseColor;
  engine::Color buttonColor;
  /// The rect of Base's parent, which Base is placed in.
  engine::Ref<engine::RectTransform> joystickRect;
  engine::Ref<engine::Canvas> canvas;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<TouchscreenJoystickAnimator>& t);
};

/// Shows a touch steer: placed where the finger went down and turned by the axis; transparent
/// while idle.
class TouchscreenSteerAnimator : public engine::Behaviour {
 public:
  engine::Ref<engine::Graphic> Steer;
  /// Degrees about local z at a full axis.
  float SteerAngle = 45;
  engine::Ref<TouchscreenSteerController> Controller;
  // Taken at the first frame.
  engine::Color steerColor;
  engine::Ref<engine::Canvas> canvas;
  /// The rect of Steer's parent, which Steer is placed in.
  engine::Ref<engine::RectTransform> steerRect;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<TouchscreenSteerAnimator>& t);
};

}  // namespace game
