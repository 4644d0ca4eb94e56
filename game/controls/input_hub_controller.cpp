/*
 * Merges up to four devices into one virtual input. Awake fills empty device slots from child
 * objects; Process then polls the devices, picks a mode and points inputDevice at the matching
 * one. Input() hands out that device's own value by reference, not a copy, so callers see whatever
 * its latest poll wrote.
 */
#include "game/controls/input_hub_controller.h"

#include <utility>

#include "engine/reflect/type_builder.h"
#include "game/controls/input_component_controller.h"

namespace game {

using namespace engine;

AvatarOverallInput::VirtualInputComponent& InputHubController::Input() {
  return inputDevice ? inputDevice->VirtualInput : defaultInput;
}

const AvatarOverallInput::VirtualInputComponent& InputHubController::Input() const {
  return inputDevice ? inputDevice->VirtualInput : defaultInput;
}

namespace {

// A device slot left unset in the content takes the device on the direct child of that name.
void TakeFromChild(Transform* self, Ref<InputComponentController>& slot, const char* childName) {
  if (slot) return;
  if (Transform* child = self->Find(childName)) slot = child->GetComponent<InputComponentController>();
}

}  // namespace

void InputHubController::Awake() {
  TakeFromChild(transform(), Keyboard, "Keyboard");
  TakeFromChild(transform(), Mouse, "Mouse");
  TakeFromChild(transform(), Gamepad, "Gamepad");
  TakeFromChild(transform(), Touchscreen, "Touchscreen");
}

void InputHubController::Process() {
  // Highest priority first; the order also decides which device polls first.
  const std::pair<Ref<InputComponentController>*, Mode> byPriority[] = {
      {&Touchscreen, Mode::Touchscreen}, {&Gamepad, Mode::Gamepad}, {&Mouse, Mode::Mouse}, {&Keyboard, Mode::Keyboard}};
  // Every device is polled before any is judged, so the choice below rests on fresh values even
  // for those that lose.
  for (const auto& [device, mode] : byPriority)
    if (InputComponentController* d = device->Get()) d->Process();

  // With nothing active the last mode stays: after a gamepad stick is released, the mode is still
  // Gamepad until another device becomes active.
  Mode next = InputMode;
  for (const auto& [device, mode] : byPriority) {
    InputComponentController* d = device->Get();
    if (d && d->IsActive()) {
      next = mode;
      break;
    }
  }
  if (next != InputMode) {
    InputMode = next;
    OnInputModeChanged.Invoke();
  }

  // Done on every pass, not only on a change, because InputMode can come from stored content while
  // inputDevice is not stored. Mode None matches no entry.
  for (const auto& [device, mode] : byPriority)
    if (mode == InputMode) inputDevice = *device;
}

void InputHubController::Reflect(TypeBuilder<InputHubController>& t) {
  using H = InputHubController;
  t.Field("InputMode", &H::InputMode)
      .Field("OnInputModeChanged", &H::OnInputModeChanged)
      .Field("Keyboard", &H::Keyboard)
      .Field("Mouse", &H::Mouse)
      .Field("Gamepad", &H::Gamepad)
      .Field("Touchscreen", &H::Touchscreen);
}

}  // namespace game
