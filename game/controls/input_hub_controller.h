#pragma once

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "game/controls/avatar_overall_input.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class InputComponentController;

/// Runs the devices of one named input and picks the one in use by a fixed priority.
class InputHubController : public engine::Behaviour {
 public:
  enum class Mode { None = 0, Keyboard = 1, Mouse = 2, Gamepad = 3, Touchscreen = 4 };

  Mode InputMode = Mode::None;
  /// Raised after InputMode changes.
  engine::ContentEvent OnInputModeChanged;
  /// The devices; any may be absent. Unset ones are taken from the children of those names.
  engine::Ref<InputComponentController> Keyboard;
  engine::Ref<InputComponentController> Mouse;
  engine::Ref<InputComponentController> Gamepad;
  engine::Ref<InputComponentController> Touchscreen;

  Mode inputMode() const { return InputMode; }
  /// The virtual input of the device in use; a default holder before any device was active.
  AvatarOverallInput::VirtualInputComponent& Input();
  const AvatarOverallInput::VirtualInputComponent& Input() const;

  /// Runs the devices, then chooses the mode and Input.
  void Process();

  void Awake() override;
  static void Reflect(engine::TypeBuilder<InputHubController>& t);

 private:
  engine::Ref<InputComponentController> inputDevice;
  AvatarOverallInput::VirtualInputComponent defaultInput;
};

}  // namespace game
