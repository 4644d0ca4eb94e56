#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

template <class T>
class TypeBuilder;

/// An on-screen stick: dragging its knob (this rect) within movementRange writes a -1..1 vector to its
/// virtual control; letting go puts the knob back and the value to zero. Needs a raycast-target graphic.
class OnScreenStick : public ToggleableComponent, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  /// Virtual control written, "<OnScreen>/<name>".
  const std::string& controlPath() const { return controlPath_; }
  void SetControlPath(std::string path);
  /// Distance in canvas units the knob travels from its rest position for a full value.
  float movementRange() const { return movementRange_; }
  void SetMovementRange(float range) { movementRange_ = range > 0.0f ? range : 1.0f; }
  /// Value written last.
  Vector2 value() const { return value_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<OnScreenStick>& t);

 private:
  void Write(Vector2 value);
  void Release();
  float CanvasScale() const;

  std::string controlPath_ = "<OnScreen>/stick";
  float movementRange_ = 50.0f;
  Vector2 rest_;
  Vector2 value_;
  bool held_ = false;
};

}  // namespace engine
