/*
 * Drives one hub per physics step and copies its value to a named input on the camera's avatar,
 * limiting the magnitude if asked. While any instance is alive it also keeps touch-to-mouse
 * simulation off, through a count shared by all instances. Awake must run first, since it finds
 * the hub and camera.
 */
#include "game/controls/input_postprocess_controller.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/player_camera_controller.h"

namespace game {

using namespace engine;

AvatarOverallInput* InputPostprocessController::input() const {
  return playerCamera ? playerCamera->ControllableAvatar.Get() : nullptr;
}

namespace {

// Post-processors alive with the switch held off, and the value found before the first of them.
struct TouchSwitchHold {
  int holders = 0;
  bool before = true;
};

TouchSwitchHold& touchSwitch() {
  static TouchSwitchHold hold;
  return hold;
}

}  // namespace

void InputPostprocessController::Awake() {
  if (!hub) hub = GetComponent<InputHubController>();
  if (!playerCamera) playerCamera = GetComponentInParent<PlayerCameraController>();
  // Touch devices read the fingers themselves; simulated mouse clicks would feed the mouse devices too.
  TouchSwitchHold& hold = touchSwitch();
  // Only the first holder saves the old value. If A and B wake with the switch on, A saves true;
  // destroying A leaves the count at 1, and destroying B restores true.
  if (hold.holders++ == 0) hold.before = engine::Input::simulateMouseWithTouches();
  holdsTouchSwitch_ = true;
  engine::Input::SetSimulateMouseWithTouches(false);
}

void InputPostprocessController::OnDestroy() {
  // Keeps the shared count balanced when this instance never took a hold.
  if (!holdsTouchSwitch_) return;
  holdsTouchSwitch_ = false;
  TouchSwitchHold& hold = touchSwitch();
  if (--hold.holders == 0) engine::Input::SetSimulateMouseWithTouches(hold.before);
}

void InputPostprocessController::Report(const std::string& problem) {
  // Only a repeat of the last text is dropped; a different problem is logged at once.
  if (problem == reported_) return;
  reported_ = problem;
  Log::Warning("InputPostprocessController on {}: {}", gameObject()->name(), problem);
}

void InputPostprocessController::FixedUpdate() {
  if (!hub) return Report("no input hub on this object");
  // Runs before the remaining checks, so devices and mode stay current even with no avatar to
  // write to.
  hub->Process();
  if (!playerCamera) return Report("no player camera above this object");
  AvatarOverallInput* avatar = input();
  if (!avatar) return Report("the player camera drives no avatar");
  const auto& inputs = avatar->inputs();
  auto it = inputs.find(AvatarInputName);
  if (it == inputs.end())
    return Report(fmt::format("avatar {} has no input '{}'", avatar->gameObject()->name(), AvatarInputName));
  // Everything was found, so the same problem will be logged again if it comes back.
  reported_.clear();

  const AvatarOverallInput::VirtualInputComponent& from = hub->Input();
  AvatarOverallInput::VirtualInputComponent& to = *it->second;
  // The target's type decides which value is copied; its other values are left alone.
  switch (to.Type) {
    case AvatarOverallInput::InputType::Button:
      to.SetIsPressed(from.isPressed());
      break;
    case AvatarOverallInput::InputType::Direction: {
      Vector2 d = from.Direction;
      // Shortens but never lengthens: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) passes
      // unchanged.
      if (NormalizeMagnitude && d.sqrMagnitude() > 1.0f) d = d.normalized();
      to.Direction = d;
      break;
    }
    case AvatarOverallInput::InputType::Axis:
      to.Axis = NormalizeMagnitude ? MathF::Clamp(from.Axis, -1.0f, 1.0f) : from.Axis;
      break;
  }
}

void InputPostprocessController::Reflect(TypeBuilder<InputPostprocessController>& t) {
  using P = InputPostprocessController;
  t.Field("AvatarInputName", &P::AvatarInputName)
      .Field("NormalizeMagnitude", &P::NormalizeMagnitude)
      .Field("playerCamera", &P::playerCamera)
      .Field("hub", &P::hub);
}

}  // namespace game
