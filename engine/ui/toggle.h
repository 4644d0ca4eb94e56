#pragma once

#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

class ToggleGroup;

/// An on/off switch (tabs, settings); a click flips it.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Raised with the new state when it changes.
  ContentEventOf<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Changes the state and raises onValueChanged if it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  /// Shown while on (its enabled flag follows the state).
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  /// Joins a group (null leaves it); joining while on turns the group's other toggles off.
  void SetGroup(ToggleGroup* g);

  /// Joins the stored group and shows the stored state.
  void Awake() override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDestroy() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Toggle>& t);

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  bool isOn_ = true;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
};

/// Keeps at most one of its toggles on.
class ToggleGroup : public ToggleableComponent {
 public:
  /// Whether clicking the toggle that is on may turn it off.
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool v) { allowSwitchOff_ = v; }
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  /// Turns every other toggle off.
  void NotifyToggleOn(Toggle* toggle, bool notify = true);
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<ToggleGroup>& t);

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
