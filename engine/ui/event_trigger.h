#pragma once

#include <deque>
#include <functional>

#include "engine/content/content_event.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_types.h"

namespace engine {

/// Kinds of event an EventTrigger can forward.
enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

/// Forwards pointer events to callbacks added at run time (joysticks, hold-to-use buttons).
/// It takes only the kinds it has entries for, so drags still reach a scroll view above it.
class EventTrigger : public ToggleableComponent,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  /// One kind of event and the callbacks for it.
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    /// Calls stored in content (dynamic ones get the pointer data), then callbacks added by code.
    ContentEventOf<PointerEventData&> callback;
  };

  /// Entries in the order added; several may share a kind. A deque, so an entry added by a
  /// callback leaves the one being raised in place.
  std::deque<Entry> triggers;

  /// Adds a callback to the entry for the kind (made if missing); returns its token.
  int AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

  bool AcceptsEvent(PointerEventKind kind) const override;
  void OnPointerDown(PointerEventData& e) override { Raise(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Raise(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Raise(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(PointerEventData& e) override { Raise(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Raise(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Raise(EventTriggerType::EndDrag, e); }

 private:
  void Raise(EventTriggerType type, PointerEventData& e);
};

}  // namespace engine
