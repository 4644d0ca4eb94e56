#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Something that reports the sizes a layout should give its object.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  /// Works out the horizontal sizes (children are done before parents).
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  /// Sizes in canvas units; a negative value means "no opinion".
  virtual float minWidth() const { return -1.0f; }
  virtual float preferredWidth() const { return -1.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return -1.0f; }
  virtual float preferredHeight() const { return -1.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  /// Among elements on one object, those with the highest priority win.
  virtual int layoutPriority() const { return 0; }
};

/// Something that sets rect sizes and positions (parents are done before children).
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

/// A controller of its children.
class ILayoutGroup : public ILayoutController {};
/// A controller of its own rect; runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

/// Sizes an object reports from every layout element on it.
class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform* rect, int axis);
  /// At least the min size.
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
  static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
  static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
  static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
  static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
  static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
};

/// Runs layouts: now, or at the next UI update for those marked.
class LayoutPass {
 public:
  /// Lays out the rect's subtree now: sizes bottom-up, then rects top-down, horizontal before vertical.
  static void RebuildNow(RectTransform* rect);
  /// Queues the layout that contains the rect (the topmost chain of layout ancestors) for the next update.
  static void MarkForRebuild(RectTransform* rect);
};

/// Overrides the sizes a layout gives its object, or takes it out of the layout.
class LayoutElement : public ToggleableComponent, public ILayoutElement {
 public:
  /// An ignored object is not placed by the parent's layout group.
  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool v);
  float minWidth() const override { return minWidth_; }
  float preferredWidth() const override { return preferredWidth_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  /// Negative values unset a size.
  void SetMinWidth(float v);
  void SetPreferredWidth(float v);
  void SetFlexibleWidth(float v);
  void SetMinHeight(float v);
  void SetPreferredHeight(float v);
  void SetFlexibleHeight(float v);
  void SetLayoutPriority(int v);

  void OnEnable() override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<LayoutElement>& t);

 private:
  void Dirty();
  bool ignoreLayout_ = false;
  float minWidth_ = -1, preferredWidth_ = -1, flexibleWidth_ = -1;
  float minHeight_ = -1, preferredHeight_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

/// Base of the layout groups: padding, child alignment and the children it places.
class LayoutGroup : public ToggleableComponent, public ILayoutElement, public ILayoutGroup {
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(RectOffset p);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a);

  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }
  void CalculateLayoutInputHorizontal() override;

  /// Active children that take part in the layout, from the last layout input pass.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  RectTransform* rectTransform() const;

  void OnEnable() override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<LayoutGroup>& t);

 protected:
  void SetDirty();
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  /// Left or top inset for content `requiredSpace` long (padding excluded), honouring the alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  /// Places a child from the left or top edge; a negative size keeps its size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1.0f);

  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  std::vector<RectTransform*> rectChildren_;
  Vector2 totalMin_, totalPreferred_, totalFlexible_;
};

/// Lays children out in a row or a column.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float v);
  /// Whether the group sets the children's widths / heights (from their layout sizes) or only places them.
  bool childControlWidth() const { return childControlWidth_; }
  bool childControlHeight() const { return childControlHeight_; }
  void SetChildControlWidth(bool v);
  void SetChildControlHeight(bool v);
  /// Whether children share the spare space (as if each were at least 1 flexible).
  bool childForceExpandWidth() const { return childForceExpandWidth_; }
  bool childForceExpandHeight() const { return childForceExpandHeight_; }
  void SetChildForceExpandWidth(bool v);
  void SetChildForceExpandHeight(bool v);
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min, float& preferred,
                     float& flexible) const;
  float spacing_ = 0.0f;
  bool childControlWidth_ = true, childControlHeight_ = true;
  bool childForceExpandWidth_ = true, childForceExpandHeight_ = true;
};

/// Children left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

/// Children top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

/// Children in a grid of equal cells.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize() const { return cellSize_; }
  void SetCellSize(Vector2 v);
  Vector2 spacing() const { return spacing_; }
  void SetSpacing(Vector2 v);
  Corner startCorner() const { return startCorner_; }
  void SetStartCorner(Corner c);
  /// Which way cells fill first.
  StartAxis startAxis() const { return startAxis_; }
  void SetStartAxis(StartAxis a);
  Constraint constraint() const { return constraint_; }
  void SetConstraint(Constraint c);
  /// Columns or rows for the fixed constraints; at least 1.
  int constraintCount() const { return constraintCount_; }
  void SetConstraintCount(int n);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCells(); }
  void SetLayoutVertical() override { SetCells(); }
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<GridLayoutGroup>& t);

 private:
  void SetCells();
  Vector2 cellSize_{100.0f, 100.0f};
  Vector2 spacing_;
  Corner startCorner_ = Corner::UpperLeft;
  StartAxis startAxis_ = StartAxis::Horizontal;
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

/// Sizes its own rect to the min or preferred size of what is on it (a layout group, a text).
class ContentSizeFitter : public ToggleableComponent, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit() const { return horizontalFit_; }
  FitMode verticalFit() const { return verticalFit_; }
  void SetHorizontalFit(FitMode m);
  void SetVerticalFit(FitMode m);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  void OnEnable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<ContentSizeFitter>& t);

 private:
  void Fit(int axis);
  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace engine
