#pragma once

#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Turns mouse and touches into UI events. Each frame, after the input poll, it hit-tests every
/// pointer against the raycast-target graphics of all enabled canvases (topmost first) and sends
/// down, up, click and drag events to the handlers on the hit object or its ancestors.
/// The most recently enabled one is current; only the current one handles input.
class EventSystem : public ToggleableComponent {
 public:
  /// The current event system of the current world, or null.
  static EventSystem* current();

  /// Distance in pixels a pressed pointer travels before a drag begins.
  float pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(float px) { dragThreshold_ = px; }

  /// Whether the mouse, or any finger this frame, is over a UI graphic.
  bool IsPointerOverGameObject() const;
  /// Whether that pointer (-1: left mouse, else a finger id) is over a UI graphic this frame.
  bool IsPointerOverGameObject(int pointerId) const;
  /// All raycast-target graphics under the pointer, topmost first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  /// State of a pointer seen this frame, or null.
  const PointerEventData* GetPointerData(int pointerId) const;

  /// Reads Input and handles every pointer for this frame (the UI module calls it).
  void Process();
  /// Handles one pointer at a position: pressed and/or released this frame.
  void ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* go) { selected_ = go; }

  void OnEnable() override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<EventSystem>& t);

 private:
  struct PointerState {
    PointerEventData data;
    bool endedLastFrame = false;
  };
  float dragThreshold_ = 10.0f;
  std::map<int, PointerState> pointers_;
  Vector2 lastTouchPosition_;
  bool touchSeen_ = false;
  Ref<GameObject> selected_;
};

}  // namespace engine
