#pragma once

#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Scrolls a content rect inside a viewport by dragging; no inertia. Normalized positions go 0..1:
/// x 0 shows the content's left edge, y 0 its bottom edge (1 its top).
class ScrollRect : public ToggleableComponent, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  /// Unrestricted lets the content go anywhere; Clamped keeps the view inside the content.
  enum class MovementType { Unrestricted, Clamped };

  /// Raised with the normalized position when dragging or setting it moved the content.
  ContentEventOf<Vector2> onValueChanged;

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* r) { content_ = r; }
  /// The visible area; its own rect when unset.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* r) { viewport_ = r; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType m) { movementType_ = m; }
  /// Whether a drag is moving the content.
  bool dragging() const { return dragging_; }

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<ScrollRect>& t);

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  // Content and view bounds in viewport space; false without content.
  bool GetBounds(Bounds& view, Bounds& content) const;
  // Moves the content by a vector in viewport space.
  void MoveContent(Vector2 viewportDelta);
  void Clamp();
  bool LocalPoint(const PointerEventData& eventData, Vector2& out) const;

  Ref<RectTransform> content_, viewport_;
  bool horizontal_ = true, vertical_ = true;
  MovementType movementType_ = MovementType::Clamped;
  bool dragging_ = false;
  Vector2 lastPointer_;
};

}  // namespace engine
