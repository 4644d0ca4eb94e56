/*
 * Keeps a value within two limits and shows it by moving the anchors of a fill and a handle rect.
 * Value and limit changes go through Set, which stores, redraws and then notifies; pointer input
 * is first turned into a 0..1 fraction by SetFromPointer.
 */
#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"

namespace engine {

void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (MathF::Approximately(minValue_, maxValue_)) return 0.0f;
  return MathF::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(MathF::Lerp(minValue_, maxValue_, t)); }

void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
  // std::clamp needs lo <= hi, so the limits are sorted in case min is set above max.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = MathF::Round(v);
  const bool changed = v != value_;
  value_ = v;
  // Runs even when the value is unchanged, because a moved limit shifts its fraction. Listeners
  // are called last and so see the new value and anchors.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::Awake() { UpdateVisuals(); }

// Only the anchors on the slider's axis change. At t = 0.25 the fill spans 0..0.25 and the handle
// sits at 0.25; reversed, the fill spans 0.75..1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
  const int a = axis();
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 mn = fill->anchorMin(), mx = fill->anchorMax();
    if (reversed()) {
      mn[a] = 1.0f - t;
      mx[a] = 1.0f;
    } else {
      mn[a] = 0.0f;
      mx[a] = t;
    }
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 mn = handle->anchorMin(), mx = handle->anchorMax();
    mn[a] = mx[a] = reversed() ? 1.0f - t : t;
    handle->SetAnchors(mn, mx);
  }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
  // Anchors are fractions of the parent rect, so the pointer is measured in the handle's parent,
  // then the fill's, and in the slider's own rect only when neither exists.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect_.Get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect_.Get()) area = f->parentRect();
  if (!area) area = RectTransform::Of(gameObject());
  Canvas* canvas = nullptr;
  for (Transform* t = transform(); t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<Canvas>();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position,
                                                                canvas ? canvas->eventCamera() : nullptr, local))
    return;
  const Rect r = area->rect();
  const int a = axis();
  const float extent = r.size()[a];
  if (extent <= 0.0f) return;
  // For a rect of -50..50 and a local point of 25, t is 75 / 100 = 0.75, or 0.25 when reversed.
  // Points past the ends stick to 0 or 1.
  float t = MathF::Clamp01((local[a] - r.min()[a]) / extent);
  if (reversed()) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  SetFromPointer(eventData);
}

}  // namespace engine
