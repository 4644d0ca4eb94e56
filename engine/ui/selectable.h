#pragma once

#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace engine {

/// Base of the controls the player presses: an interactable flag, honoured together with the
/// CanvasGroups above, and the pressed state.
class Selectable : public ToggleableComponent, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  /// Own flag, and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
  /// The graphic that shows the control's state.
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
  /// Whether a pointer is held down on the control.
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> targetGraphic_;
};

/// The click event of a button: calls stored in content, then code listeners.
class ButtonClickedEvent : public ContentEvent {
 public:
  /// Adds a code listener; `owner` silences it once destroyed. Returns a token for RemoveListener.
  int AddListener(std::function<void()> fn, const Object* owner = nullptr);
  bool RemoveListener(int token);
  /// Removes every code listener (stored calls stay).
  void RemoveAllListeners();

 private:
  std::vector<int> tokens_;
};

/// A pressable button; a click (press and release on it) raises onClick.
class Button : public Selectable, public IPointerClickHandler {
 public:
  ButtonClickedEvent onClick;

  /// Raises onClick as a click would, if the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
};

class ToggleGroup;

/// An on/off switch (tabs, settings); a click flips it.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Raised with the new state when it changes.
  UiEvent<bool> onValueChanged;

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

  void OnPointerClick(PointerEventData& eventData) override;
  void OnDestroy() override;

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

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

/// A value between min and max set by pressing or dragging along the rect.
class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  /// Raised with the new value when it changes.
  UiEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  /// Values are rounded to integers.
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  float value() const { return value_; }
  /// Clamps (and rounds for whole numbers), then raises onValueChanged if it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// Value as 0..1 between min and max.
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  /// Rect stretched from the start to the value (its anchors are set).
  RectTransform* fillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* r);
  /// Rect placed at the value (its anchors are set).
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(const PointerEventData& eventData);
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

  float minValue_ = 0.0f, maxValue_ = 1.0f, value_ = 0.0f;
  bool wholeNumbers_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fillRect_, handleRect_;
};

}  // namespace engine
