/*
 * Reads physical controls by name and stores the result in each device's VirtualInput. The
 * constructors set which kind of value it holds, and Process overwrites that value on each call
 * from GetButton or GetAxis. The settings are registered by name in Reflect.
 */
#include "game/controls/mechanical_controllers.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

// The type has to agree with the member Process writes, here Axis.
MechanicalAxisController::MechanicalAxisController() { VirtualInput.Type = AvatarOverallInput::InputType::Axis; }

MechanicalDirection2DController::MechanicalDirection2DController() {
  VirtualInput.Type = AvatarOverallInput::InputType::Direction;
}

// The pressed state goes through a setter, whereas the axis and direction versions assign their
// member directly.
void MechanicalButtonController::Process() { VirtualInput.SetIsPressed(GetButton(Name, Invert, Threshold)); }

void MechanicalAxisController::Process() {
  VirtualInput.Axis = GetAxis(NegativeName, PositiveName, Invert, Sensitivity);
}

void MechanicalDirection2DController::Process() {
  // Horizontal fills x and vertical fills y, each with its own inversion and sensitivity. The pair
  // is not normalised here: two axes reading 1 give (1, 1), a length of about 1.41.
  VirtualInput.Direction =
      Vector2(GetAxis(HorizontalNegativeName, HorizontalPositiveName, HorizontalInvert, HorizontalSensitivity),
              GetAxis(VerticalNegativeName, VerticalPositiveName, VerticalInvert, VerticalSensitivity));
}

void MechanicalButtonController::Reflect(TypeBuilder<MechanicalButtonController>& t) {
  using C = MechanicalButtonController;
  // Naming the base lets code that walks the type chain reach the inherited fields as well.
  // ManagerInputController copies registered fields only, so a new setting missing from this list
  // would not be taken from a template.
  t.Base<InputComponentController>()
      .Field("Name", &C::Name)
      .Field("Threshold", &C::Threshold)
      .Field("Invert", &C::Invert);
}

void MechanicalAxisController::Reflect(TypeBuilder<MechanicalAxisController>& t) {
  using C = MechanicalAxisController;
  t.Base<InputComponentController>()
      .Field("NegativeName", &C::NegativeName)
      .Field("PositiveName", &C::PositiveName)
      .Field("Invert", &C::Invert)
      .Field("Sensitivity", &C::Sensitivity);
}

void MechanicalDirection2DController::Reflect(TypeBuilder<MechanicalDirection2DController>& t) {
  using C = MechanicalDirection2DController;
  t.Base<InputComponentController>()
      .Field("HorizontalNegativeName", &C::HorizontalNegativeName)
      .Field("HorizontalPositiveName", &C::HorizontalPositiveName)
      .Field("HorizontalInvert", &C::HorizontalInvert)
      .Field("HorizontalSensitivity", &C::HorizontalSensitivity)
      .Field("VerticalNegativeName", &C::VerticalNegativeName)
      .Field("VerticalPositiveName", &C::VerticalPositiveName)
      .Field("VerticalInvert", &C::VerticalInvert)
      .Field("VerticalSensitivity", &C::VerticalSensitivity);
}

}  // namespace game
