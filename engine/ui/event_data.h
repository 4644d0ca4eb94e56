#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {

class Canvas;
class Graphic;

/// Pointer events the event system sends.
enum class PointerEventKind { Down, Up, Click, BeginDrag, Drag, EndDrag };

/// One graphic under a pointer.
struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  /// The canvas the graphic sorts with.
  Canvas* canvas = nullptr;
  int sortingOrder = 0;
  /// Draw order over all canvases; higher is on top.
  int depth = 0;
  /// Distance along the pointer ray (0 for overlay canvases).
  float distance = 0.0f;
  Vector2 screenPosition;
  Vector3 worldPosition;
  bool isValid() const { return gameObject != nullptr; }
};

/// Mouse button (or the finger, which counts as Left).
enum class PointerButton { Left, Right, Middle };

/// What a pointer is doing, passed to the handlers; one per mouse button or finger.
class PointerEventData {
 public:
  /// -1 for the left mouse button, the finger id for touches.
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  /// Pixels, bottom-left origin.
  Vector2 position;
  /// Movement since the last frame.
  Vector2 delta;
  /// Where the press began.
  Vector2 pressPosition;
  /// Presses on the same object in quick succession.
  int clickCount = 0;
  float clickTime = 0.0f;
  bool dragging = false;
  /// False once a drag took the pointer away from the pressed object.
  bool eligibleForClick = false;
  /// Topmost object under the pointer now, and what the hit was.
  Ref<GameObject> pointerEnter;
  RaycastResult pointerCurrentRaycast;
  /// Object that took the press (a down or click handler).
  Ref<GameObject> pointerPress;
  /// Object that was hit when the press began.
  Ref<GameObject> rawPointerPress;
  RaycastResult pointerPressRaycast;
  /// Object that receives drag events.
  Ref<GameObject> pointerDrag;
  bool used = false;

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

/// Base of the handler interfaces; a handler may decline some kinds (an event trigger with no entry for it).
class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
  virtual bool AcceptsEvent(PointerEventKind) const { return true; }
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

/// Finds handlers and sends them events.
class ExecuteEvents {
 public:
  /// Kind of event an interface handles.
  template <class H> static constexpr PointerEventKind KindOf() {
    if constexpr (std::is_same_v<H, IPointerDownHandler>) return PointerEventKind::Down;
    else if constexpr (std::is_same_v<H, IPointerUpHandler>) return PointerEventKind::Up;
    else if constexpr (std::is_same_v<H, IPointerClickHandler>) return PointerEventKind::Click;
    else if constexpr (std::is_same_v<H, IBeginDragHandler>) return PointerEventKind::BeginDrag;
    else if constexpr (std::is_same_v<H, IDragHandler>) return PointerEventKind::Drag;
    else return PointerEventKind::EndDrag;
  }

  /// Whether the object has an enabled component that handles H.
  template <class H>
  static bool CanHandle(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    for (const auto& c : go->components()) {
      auto* h = dynamic_cast<H*>(c.get());
      if (h && c->isActiveAndEnabled() && h->AcceptsEvent(KindOf<H>())) return true;
    }
    return false;
  }

  /// The object or its nearest ancestor that handles H, or null.
  template <class H>
  static GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
      if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
  }

  /// Sends the event to every enabled H on the object; false when there was none.
  template <class H>
  static bool Execute(GameObject* go, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    if (!go || !go->activeInHierarchy()) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components()) {
      auto* h = dynamic_cast<H*>(c.get());
      if (h && c->isActiveAndEnabled() && h->AcceptsEvent(KindOf<H>())) targets.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : targets) {
      Component* c = ref.Get();
      if (!c || !c->isActiveAndEnabled()) continue;
      (dynamic_cast<H*>(c)->*method)(data);
    }
    return !targets.empty();
  }

  /// Sends the event to the nearest handler at or above the object; returns the object that took it
  /// (none if there was no handler, or the handler destroyed it).
  template <class H>
  static Ref<GameObject> ExecuteHierarchy(GameObject* go, PointerEventData& data,
                                          void (H::*method)(PointerEventData&)) {
    Ref<GameObject> target = GetEventHandler<H>(go);
    if (GameObject* t = target.Get()) Execute<H>(t, data, method);
    return target;
  }
};

}  // namespace engine
