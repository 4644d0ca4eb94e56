/*
 * Turns a left click, or a direct Press, into onClick while the button is active and interactable,
 * and remembers which listeners code added.
 */
#include "engine/ui/button.h"

#include <vector>

namespace engine {

int ButtonClickedEvent::AddListener(std::function<void()> fn, const Object* owner) {
  const int token = ContentEvent::AddListener(std::move(fn), owner);
  tokens_.push_back(token);
  return token;
}

bool ButtonClickedEvent::RemoveListener(int token) {
  std::erase(tokens_, token);
  return ContentEvent::RemoveListener(token);
}

void ButtonClickedEvent::RemoveAllListeners() {
  // Only tokens recorded by AddListener are passed on, which keeps the calls stored in content out
  // of the removal.
  for (int token : tokens_) ContentEvent::RemoveListener(token);
  tokens_.clear();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  Press();
}

}  // namespace engine
