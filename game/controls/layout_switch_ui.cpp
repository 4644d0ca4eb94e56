/*
 * Translates mode changes of the input hubs below this object into layout events. Start gathers
 * the hubs once and adds a listener to each; when one fires, the hub's mode is read at that moment
 * and mapped to an event, with keyboard and mouse sharing one.
 */
#include "game/controls/layout_switch_ui.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/input_hub_controller.h"

namespace game {

using namespace engine;

void LayoutSwitchUI::Start() {
  // Raised whatever mode the hubs are in; their modes count only from their next change.
  OnTouchscreenInput.Invoke();
  for (InputHubController* hub : GetComponentsInChildren<InputHubController>()) {
    if (!hub->isActiveAndEnabled()) continue;
    // A handle is captured instead of the raw pointer, so the listener can tell when its hub is
    // gone.
    Ref<InputHubController> ref(hub);
    hub->OnInputModeChanged.AddListener(
        [this, ref] {
          if (ref) OnHubModeChanged(*ref);
        },
        this);
  }
}

void LayoutSwitchUI::OnHubModeChanged(const InputHubController& hub) {
  switch (hub.inputMode()) {
    case InputHubController::Mode::Keyboard:
    case InputHubController::Mode::Mouse:
      OnKeyboardMouseInput.Invoke();
      break;
    case InputHubController::Mode::Gamepad:
      OnGamepadInput.Invoke();
      break;
    case InputHubController::Mode::Touchscreen:
      OnTouchscreenInput.Invoke();
      break;
    case InputHubController::Mode::None:
      break;
  }
}

void LayoutSwitchUI::Reflect(TypeBuilder<LayoutSwitchUI>& t) {
  using C = LayoutSwitchUI;
  t.Field("OnKeyboardMouseInput", &C::OnKeyboardMouseInput)
      .Field("OnGamepadInput", &C::OnGamepadInput)
      .Field("OnTouchscreenInput", &C::OnTouchscreenInput);
}

}  // namespace game
