#pragma once

#include "engine/content/content_event.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

/// A value between min and max set by pressing or dragging along the rect.
class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  /// Raised with the new value when it changes.
  ContentEventOf<float> onValueChanged;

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

  /// Places the fill and handle rects for the stored value.
  void Awake() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Slider>& t);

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
