/*
 * Switches toggles on and off and keeps each group down to a single lit member. A change runs
 * through Set in a fixed order: flag, graphic, group, listeners. The group answers a switch-on by
 * calling Set(false) on the others, and as switching off never reports back to the group, the
 * exchange stops there.
 */
#include "engine/ui/toggle.h"

#include <vector>

namespace engine {

void Toggle::Set(bool on, bool notify) {
  // Unchanged toggles stop here, so a group switching off members that are already off raises no
  // events for them.
  if (on == isOn_) return;
  isOn_ = on;
  if (Graphic* g = graphic_.Get()) g->SetEnabled(on);
  if (on)
    if (ToggleGroup* grp = group_.Get()) grp->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::Awake() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
  if (ToggleGroup* g = group_.Get()) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, false);
  }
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
  // Entries whose reference has gone null are swept out along with t.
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
  // Listeners run inside Set and may join or leave the group, so the loop walks a copy of the
  // list.
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* t = r.Get()) t->Set(false, notify);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* t = r.Get(); t && t != toggle) t->Set(false, notify);
}

}  // namespace engine
