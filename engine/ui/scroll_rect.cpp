/*
 * Moves a content rect behind a viewport and reports how far it has scrolled. GetBounds measures
 * both rects in viewport space, and MoveContent turns a vector in that space into a change of the
 * content's anchored position. A drag runs begin, move, end: lastPointer_ carries the previous
 * pointer position from one event to the next, and OnDrag does nothing until OnBeginDrag has set
 * dragging_.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return RectTransform::Of(gameObject());
}

bool ScrollRect::GetBounds(Bounds& view, Bounds& content) const {
  RectTransform* c = content_.Get();
  RectTransform* v = viewport();
  if (!c || !v) return false;
  const Rect vr = v->rect();
  view = {vr.min(), vr.max()};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  // The box starts inverted, at infinity, so the first corner sets both ends. Taking the min and
  // max of all four corners also gives a covering box when the content is rotated against the
  // viewport.
  content = {Vector2(MathF::Infinity, MathF::Infinity), Vector2(MathF::NegativeInfinity, MathF::NegativeInfinity)};
  for (const Vector3& w : corners) {
    const Vector2 p(v->transform()->InverseTransformPoint(w));
    content.min = Vector2::Min(content.min, p);
    content.max = Vector2::Max(content.max, p);
  }
  return true;
}

Vector2 ScrollRect::normalizedPosition() const {
  Bounds view, content;
  if (!GetBounds(view, content)) return Vector2::zero;
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    const float range = content.size()[a] - view.size()[a];
    // With a view of 0..100 and content of -50..250, the range is 200 and the result (0 + 50) /
    // 200 = 0.25. An axis with nothing to scroll reads 0, which also avoids a division by zero.
    out[a] = range > 0.0f ? (view.min[a] - content.min[a]) / range : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  Bounds view, content;
  if (!GetBounds(view, content)) return;
  Vector2 delta;
  for (int a = 0; a < 2; ++a) {
    const float range = content.size()[a] - view.size()[a];
    if (range <= 0.0f) continue;
    // The normalizedPosition formula solved for content.min, less where content.min is now. v is
    // not limited to 0..1 here.
    delta[a] = (view.min[a] - v[a] * range) - content.min[a];
  }
  if (delta.sqrMagnitude() == 0.0f) return;
  MoveContent(delta);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

void ScrollRect::MoveContent(Vector2 viewportDelta) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Vector2 local = viewportDelta;
  // The anchored position moves in the space of the content's parent. Under any parent but the
  // viewport, the vector has to go through world space first, or differing scale or rotation would
  // skew the move.
  if (Transform* parent = c->transform()->parent(); parent && parent != viewport()->transform()) {
    const Vector3 world = viewport()->transform()->TransformVector(Vector3(viewportDelta.x, viewportDelta.y, 0.0f));
    local = Vector2(parent->InverseTransformVector(world));
  }
  c->SetAnchoredPosition(c->anchoredPosition() + local);
}

void ScrollRect::Clamp() {
  if (movementType_ != MovementType::Clamped) return;
  Bounds view, content;
  if (!GetBounds(view, content)) return;
  Vector2 delta;
  for (int a = 0; a < 2; ++a) {
    if (content.size()[a] >= view.size()[a]) {
      // Content at least as large as the view must leave no gap: with a view of 0..100 and content
      // of 20..220, delta is -20.
      if (content.min[a] > view.min[a]) delta[a] = view.min[a] - content.min[a];
      else if (content.max[a] < view.max[a]) delta[a] = view.max[a] - content.max[a];
    } else {
      // Smaller content stays inside the view.
      if (content.min[a] < view.min[a]) delta[a] = view.min[a] - content.min[a];
      else if (content.max[a] > view.max[a]) delta[a] = view.max[a] - content.max[a];
    }
  }
  if (delta.sqrMagnitude() > 0.0f) MoveContent(delta);
}

bool ScrollRect::LocalPoint(const PointerEventData& eventData, Vector2& out) const {
  Canvas* canvas = nullptr;
  for (Transform* t = transform(); t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<Canvas>();
  return RectTransformUtility::ScreenPointToLocalPointInRectangle(viewport(), eventData.position,
                                                                  canvas ? canvas->eventCamera() : nullptr, out);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !content_.Get()) return;
  // Start from where the press was, so the distance that started the drag is not lost.
  PointerEventData start = eventData;
  // OnDrag below then applies the whole distance from the press to the current position.
  start.position = eventData.pressPosition;
  if (!LocalPoint(start, lastPointer_)) return;
  dragging_ = true;
  OnDrag(eventData);
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != PointerButton::Left || !isActiveAndEnabled()) return;
  Vector2 now;
  if (!LocalPoint(eventData, now)) return;
  Vector2 delta = now - lastPointer_;
  lastPointer_ = now;
  if (!horizontal_) delta.x = 0.0f;
  if (!vertical_) delta.y = 0.0f;
  const Vector2 before = normalizedPosition();
  if (delta.sqrMagnitude() > 0.0f) MoveContent(delta);
  Clamp();
  const Vector2 after = normalizedPosition();
  // A drag that Clamp cancels completely leaves the position equal, so listeners are not called.
  if (after != before) onValueChanged.Invoke(after);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  dragging_ = false;
}

}  // namespace engine
