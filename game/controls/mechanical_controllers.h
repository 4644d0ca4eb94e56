#pragma once

#include <string>

#include "game/controls/input_component_controller.h"

namespace game {

/// A key, mouse button or gamepad control read as a button.
class MechanicalButtonController : public InputComponentController {
 public:
  std::string Name;
  float Threshold = 0.5f;
  bool Invert = false;

  void Process() override;
  static void Reflect(engine::TypeBuilder<MechanicalButtonController>& t);
};

/// Two controls (or one signed control) read as an axis.
class MechanicalAxisController : public InputComponentController {
 public:
  std::string NegativeName;
  std::string PositiveName;
  bool Invert = false;
  float Sensitivity = 1;

  MechanicalAxisController();
  void Process() override;
  static void Reflect(engine::TypeBuilder<MechanicalAxisController>& t);
};

/// Two axes read as a direction.
class MechanicalDirection2DController : public InputComponentController {
 public:
  std::string HorizontalNegativeName;
  std::string HorizontalPositiveName;
  bool HorizontalInvert = false;
  float HorizontalSensitivity = 1;
  std::string VerticalNegativeName;
  std::string VerticalPositiveName;
  bool VerticalInvert = false;
  float VerticalSensitivity = 1;

  MechanicalDirection2DController();
  void Process() override;
  static void Reflect(engine::TypeBuilder<MechanicalDirection2DController>& t);
};

}  // namespace game
