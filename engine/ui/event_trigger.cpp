#include "engine/ui/event_trigger.h"

namespace engine {

namespace {
EventTriggerType TypeOf(PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::Down: return EventTriggerType::PointerDown;
    case PointerEventKind::Up: return EventTriggerType::PointerUp;
    case PointerEventKind::Click: return EventTriggerType::PointerClick;
    case PointerEventKind::BeginDrag: return EventTriggerType::BeginDrag;
    case PointerEventKind::Drag: return EventTriggerType::Drag;
    case PointerEventKind::EndDrag: return EventTriggerType::EndDrag;
  }
  return EventTriggerType::PointerClick;
}
}  // namespace

int EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
  for (Entry& e : triggers)
    if (e.eventID == type) return e.callback.AddListener(std::move(fn));
  triggers.emplace_back();
  triggers.back().eventID = type;
  return triggers.back().callback.AddListener(std::move(fn));
}

bool EventTrigger::AcceptsEvent(PointerEventKind kind) const {
  const EventTriggerType type = TypeOf(kind);
  for (const Entry& e : triggers)
    if (e.eventID == type) return true;
  // Drags come as a set: an entry for any drag kind takes them all, so begin and end stay paired.
  if (kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || kind == PointerEventKind::EndDrag)
    for (const Entry& e : triggers)
      if (e.eventID == EventTriggerType::BeginDrag || e.eventID == EventTriggerType::Drag ||
          e.eventID == EventTriggerType::EndDrag)
        return true;
  return false;
}

void EventTrigger::Raise(EventTriggerType type, PointerEventData& e) {
  // Entries may be added by a callback; walk by index.
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    triggers[i].callback.Invoke(e);
  }
}

}  // namespace engine
