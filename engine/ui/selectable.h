#pragma once

#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Base of the controls the player presses: an interactable flag, honoured together with the
/// CanvasGroups above, and the pressed state.
class Selectable : public ToggleableComponent, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  /// Own flag, and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
  /// The graphic that shows the control's state.
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
  /// Whether a pointer is held down on the control.
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override { pressed_ = false; }
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Selectable>& t);

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> targetGraphic_;
};

}  // namespace engine
