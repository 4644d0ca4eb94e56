#pragma once

#include <functional>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"

namespace engine {

template <class T>
class TypeBuilder;

/// The click event of a button: calls stored in content, then code listeners.
class ButtonClickedEvent : public ContentEvent {
 public:
  /// Adds a code listener; `owner` silences it once destroyed. Returns a token for RemoveListener.
  int AddListener(std::function<void()> fn, const Object* owner = nullptr);
  bool RemoveListener(int token);
  /// Removes every code listener (stored calls stay).
  void RemoveAllListeners();

  /// Stored calls, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<ButtonClickedEvent>& t);

 private:
  std::vector<int> tokens_;
};

/// A pressable button; a click (press and release on it) raises onClick.
class Button : public Selectable, public IPointerClickHandler {
 public:
  ButtonClickedEvent onClick;

  /// Raises onClick as a click would, if the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
