#pragma once

#include <functional>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"

namespace engine {

/// The click event of a button: calls stored in content, then code listeners.
using ButtonClickedEvent = ContentEvent;

/// A pressable button; a click (press and release on it) raises onClick.
class Button : public Selectable, public IPointerClickHandler {
 public:
  ButtonClickedEvent onClick;

  /// Raises onClick as a click would, if the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
