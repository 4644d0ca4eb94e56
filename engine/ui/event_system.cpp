/*
 * Turns each pointer's position and button state into hover, press, click and drag calls on scene
 * objects. Process chooses the pointers to handle this frame and passes each to ProcessPointer,
 * which hit-tests with RaycastAll, takes the front hit and sends events through ExecuteEvents.
 * RaycastAll orders the canvases and walks each with one shared depth counter, so draw order
 * across them becomes a single number. State kept between frames lives in pointers_, keyed by
 * finger id or -1 for the mouse. Handlers can destroy objects mid-event, so targets are read again
 * from their Ref after a dispatch.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_module.h"

namespace engine {

namespace {

constexpr float kDoubleClickSeconds = 0.3f;

struct CanvasWalk {
  Vector2 point;
  const Camera* camera;
  Canvas* canvas;
  int* depth;
  std::vector<RaycastResult>* results;
};

// Visits the subtree in draw order (parents first, later siblings above earlier ones).
void Walk(Transform* t, bool blocked, const CanvasWalk& w) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // The canvas being walked is exempt from this check. Without that, a canvas that overrides
  // sorting would stop its own walk at the first step.
  if (t != w.canvas->transform()) {
    for (Canvas* c : go->GetComponents<Canvas>())
      if (c->isActiveAndEnabled() && c->overrideSorting()) return;  // sorted and walked on its own
  }
  // The flag is passed by value, so a group affects its own subtree and not its siblings. If a
  // group above blocks, one here that ignores parents and has blocksRaycasts off still gives true,
  // while with it on the flag resets to false.
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->isActiveAndEnabled()) continue;
    blocked = g->ignoreParentGroups() ? !g->blocksRaycasts() : (blocked || !g->blocksRaycasts());
  }
  for (Graphic* g : go->GetComponents<Graphic>()) {
    // A number is used up even by graphics that are then skipped, so depth is the draw position
    // and not a count of hits. If the second of three graphics is not a target, the others still
    // get 0 and 2.
    const int depth = (*w.depth)++;
    if (blocked || !g->isActiveAndEnabled() || !g->raycastTarget()) continue;
    if (!g->Raycast(w.point, w.camera)) continue;
    RaycastResult r;
    r.gameObject = go;
    r.graphic = g;
    r.canvas = w.canvas;
    r.sortingOrder = w.canvas->sortingOrder();
    r.depth = depth;
    r.screenPosition = w.point;
    RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), w.point, w.camera, r.worldPosition);
    if (w.camera) r.distance = Vector3::Distance(w.camera->transform()->position(), r.worldPosition);
    w.results->push_back(r);
  }
  for (Transform* child : t->children()) Walk(child, blocked, w);
}

}  // namespace

EventSystem* EventSystem::current() {
  UiModule* m = UiModule::Find();
  return m ? m->currentEventSystem() : nullptr;
}

// A press or drag left over from before the last disable must not resume, so the pointers start
// empty.
void EventSystem::OnEnable() {
  pointers_.clear();
  UiModule::Get().AddEventSystem(this);
}

void EventSystem::OnDisable() {
  // Pointer state is dropped at the next enable, not here: a handler may disable us mid-event.
  if (UiModule* m = UiModule::Find()) m->RemoveEventSystem(this);
}

// A finger lifted this frame still counts, because its entry stays until the next Process. An
// object destroyed since the hit test reads as null and does not.
bool EventSystem::IsPointerOverGameObject() const {
  for (const auto& [id, state] : pointers_)
    if (state.data.pointerEnter.Get()) return true;
  return false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  return data && data->pointerEnter.Get();
}

// The result points into the map and is valid only until that entry is erased by Process or
// cleared by OnEnable.
const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  UiModule* module = UiModule::Find();
  if (!module) return;

  // Canvases that sort on their own, in draw order: camera and world canvases under overlay ones,
  // then by sorting order, then farther first, then in the order they were enabled.
  struct Entry {
    Canvas* canvas;
    bool overlay;
    int order;
    float distance;
    size_t index;
  };
  std::vector<Entry> sorted;
  const std::vector<Canvas*>& all = module->canvases();
  for (size_t i = 0; i < all.size(); ++i) {
    Canvas* c = all[i];
    // A canvas that sorts with another one is reached while that other canvas is walked, so
    // listing it here would hit its graphics twice.
    if (!c->isActiveAndEnabled() || c->sortingCanvas() != c) continue;
    Camera* cam = c->eventCamera();
    // A canvas without an event camera is treated as overlay, and is then walked with a null
    // camera.
    const bool overlay = c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay || !cam;
    const float distance = cam ? Vector3::Distance(cam->transform()->position(), c->transform()->position()) : 0.0f;
    sorted.push_back({c, overlay, c->sortingOrder(), distance, i});
  }
  // The overlay test comes first: a world canvas with order 50 still sorts below an overlay canvas
  // with order 0.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.index < b.index;
  });

  int depth = 0;
  for (const Entry& e : sorted) {
    const Transform* parent = e.canvas->transform()->parent();
    // Walk sees groups only from the canvas downwards, so those above it are consulted here.
    const bool blocked = parent && !CanvasGroup::AllowsRaycasts(parent->gameObject());
    CanvasWalk walk{eventData.position, e.overlay ? nullptr : e.canvas->eventCamera(), e.canvas, &depth, &results};
    Walk(e.canvas->transform(), blocked, walk);
  }
  // Depths ascend in draw order, so sorting them downwards puts the topmost hit at the front,
  // where ProcessPointer takes it.
  std::stable_sort(results.begin(), results.end(),
                   [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
}

void EventSystem::Process() {
  // Fingers that ended last frame are forgotten now.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (it->second.endedLastFrame) it = pointers_.erase(it);
    else ++it;
  }
  const int touches = Input::touchCount();
  for (int i = 0; i < touches; ++i) {
    const Touch t = Input::GetTouch(i);
    // A cancelled touch takes the same release path as an ended one, so its press and drag state
    // is cleared too.
    const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    ProcessPointer(t.fingerId, t.position, t.phase == TouchPhase::Began, ended);
    lastTouchPosition_ = t.position;
    touchSeen_ = true;
  }
  if (touches > 0) {
    // The mouse only mirrors the first finger then.
    pointers_.erase(-1);
    return;
  }
  const Vector3 m = Input::mousePosition();
  const Vector2 mouse(m.x, m.y);
  const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  // A mouse left where the last finger lifted is the touch mirror, not a real pointer.
  if (touchSeen_ && !down && !up && mouse.x == lastTouchPosition_.x && mouse.y == lastTouchPosition_.y) return;
  touchSeen_ = false;
  // A mouse that neither moved nor changed its button has nothing new to find under it.
  const auto known = pointers_.find(-1);
  if (known != pointers_.end() && !down && !up && !Input::GetMouseButton(0) &&
      known->second.data.position == mouse)
    return;
  ProcessPointer(-1, mouse, down, up);
}

// The steps run in the order hit test, press, drag, release. A pointer pressed and released in the
// same frame therefore gets its down, up and click within one call.
void EventSystem::ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released) {
  auto [it, isNew] = pointers_.try_emplace(pointerId);
  PointerEventData& data = it->second.data;
  // Starting from the current position makes the first delta zero instead of a jump from the
  // origin.
  if (isNew) {
    data.pointerId = pointerId;
    data.position = position;
  }
  data.delta = position - data.position;
  data.position = position;

  std::vector<RaycastResult> hits;
  RaycastAll(data, hits);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* hit = data.pointerCurrentRaycast.gameObject;
  data.pointerEnter = hit;

  if (pressed) {
    data.delta = Vector2::zero;
    data.pressPosition = position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.eligibleForClick = true;
    data.dragging = false;
    data.used = false;
    // The nearest down handler takes the press. If there is none, the nearest click handler does,
    // so an object that handles only clicks can still be clicked.
    Ref<GameObject> press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, data, &IPointerDownHandler::OnPointerDown);
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    const float now = Time::unscaledTime();
    if (press.Get() && press == data.pointerPress.Get() && now - data.clickTime < kDoubleClickSeconds)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = press;
    data.rawPointerPress = hit;
    // The drag target is looked up separately from the pressed object, so a button can take the
    // press while a scroll view above it receives the drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
  }

  GameObject* drag = data.pointerDrag.Get();
  if (drag) {  // set only while the pointer is held
    // Squared lengths are compared, measured from the press and not from the last frame, so slow
    // movement adds up. With the default threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and
    // starts the drag.
    if (!data.dragging && (position - data.pressPosition).sqrMagnitude() >= dragThreshold_ * dragThreshold_) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
      data.dragging = true;
      // Read after OnBeginDrag, which may have destroyed the pressed object. When the same object
      // takes both press and drag, it stays eligible for a click.
      GameObject* press = data.pointerPress.Get();
      if (press && press != drag) {
        // The drag takes the pointer: the pressed object is released without a click.
        ExecuteEvents::Execute<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
      }
    }
    if (data.dragging && data.IsPointerMoving())
      if (GameObject* d = data.pointerDrag.Get()) ExecuteEvents::Execute<IDragHandler>(d, data, &IDragHandler::OnDrag);
  }

  if (released) {
    if (GameObject* press = data.pointerPress.Get()) {
      ExecuteEvents::Execute<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
      // The click needs the pointer to end over the object that took the press. Pressing one
      // button and releasing over another sends the first an up event and neither a click.
      GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(data.pointerEnter.Get());
      if (data.eligibleForClick && clickTarget && clickTarget == data.pointerPress.Get())
        ExecuteEvents::Execute<IPointerClickHandler>(clickTarget, data, &IPointerClickHandler::OnPointerClick);
    }
    // The dragging flag is set only after a begin event, so a press that never passed the
    // threshold gets no end event.
    if (GameObject* d = data.pointerDrag.Get(); d && data.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(d, data, &IEndDragHandler::OnEndDrag);
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
    // The mouse entry is kept for hovering, while a finger's is marked for removal at the next
    // Process.
    if (pointerId >= 0) it->second.endedLastFrame = true;
  }
}

}  // namespace engine
