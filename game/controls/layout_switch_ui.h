#pragma once

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class InputHubController;

/// Follows the input hubs below it and says which kind of device the player now uses, so an
/// on-screen layout can switch between its touch, gamepad and keyboard-and-mouse forms.
class LayoutSwitchUI : public engine::Behaviour {
 public:
  engine::ContentEvent OnKeyboardMouseInput;
  engine::ContentEvent OnGamepadInput;
  engine::ContentEvent OnTouchscreenInput;

  /// Raises the event of the hub's current mode (None raises nothing).
  void OnHubModeChanged(const InputHubController& hub);

  /// Starts in touch form, then listens to every active hub below it at that moment.
  void Start() override;
  static void Reflect(engine::TypeBuilder<LayoutSwitchUI>& t);
};

}  // namespace game
