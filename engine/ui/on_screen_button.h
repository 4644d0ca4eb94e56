#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

template <class T>
class TypeBuilder;

/// An on-screen button: its virtual control reads 1 while a pointer holds it and 0 otherwise.
class OnScreenButton : public ToggleableComponent, public IPointerDownHandler, public IPointerUpHandler {
 public:
  /// Virtual control written, "<OnScreen>/<name>".
  const std::string& controlPath() const { return controlPath_; }
  void SetControlPath(std::string path);
  bool pressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<OnScreenButton>& t);

 private:
  void Write(bool pressed);

  std::string controlPath_ = "<OnScreen>/button";
  bool pressed_ = false;
};

}  // namespace engine
