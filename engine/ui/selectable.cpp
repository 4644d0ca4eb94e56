#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine {

// Selectable --------------------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  pressed_ = false;
}

// Button ------------------------------------------------------------------------------------------------------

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

// Toggle ------------------------------------------------------------------------------------------------------

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  if (Graphic* g = graphic_.Get()) g->SetEnabled(on);
  if (on)
    if (ToggleGroup* grp = group_.Get()) grp->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  if (g) g->SetEnabled(isOn_);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  ToggleGroup* grp = group_.Get();
  if (isOn_ && grp && !grp->allowSwitchOff()) return;  // the group keeps one on
  SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
  for (const Ref<Toggle>& r : toggles_)
    if (r.Get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r.Get() || r.Get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* t = r.Get()) t->Set(false, notify);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* t = r.Get(); t && t != toggle) t->Set(false, notify);
}

// Slider ------------------------------------------------------------------------------------------------------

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
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = MathF::Round(v);
  const bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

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
