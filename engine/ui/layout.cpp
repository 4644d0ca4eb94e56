/*
 * Sizes and places rectangles in a UI tree from the sizes their components ask for. A change goes
 * through MarkForRebuild, which climbs to the topmost connected group and queues it in the UI
 * module. RebuildNow runs four passes: horizontal inputs from children up, horizontal placement
 * from parents down, then the same two for vertical. This order lets a height depend on a width
 * that is already final. Groups gather their children in the first pass and reuse that list and
 * their stored totals later, so the later passes rely on it having run.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_module.h"

namespace engine {

namespace {

bool IsLive(const Component* c) {
  // Components without an enabled flag (interfaces on plain components) count while their object is active.
  return c->isActiveAndEnabled();
}

// Highest-priority opinion of the layout elements on the object; `fallback` when none has one.
float Query(const RectTransform* rect, float (ILayoutElement::*size)() const, float fallback) {
  // A negative value means the element has no opinion, and it is skipped whatever its priority. If
  // priority 1 answers -1 and priority 0 answers 50, the result is 50. Between equal priorities
  // the larger value wins.
  if (!rect) return fallback;
  float best = fallback;
  int bestPriority = INT32_MIN;
  for (const auto& c : rect->gameObject()->components()) {
    auto* e = dynamic_cast<ILayoutElement*>(c.get());
    if (!e || !IsLive(c.get())) continue;
    const float v = (e->*size)();
    if (v < 0.0f) continue;
    const int p = e->layoutPriority();
    if (p > bestPriority) {
      bestPriority = p;
      best = v;
    } else if (p == bestPriority) {
      best = std::max(best, v);
    }
  }
  return best;
}

bool IgnoresLayout(const RectTransform* rt) {
  for (LayoutElement* e : rt->gameObject()->GetComponents<LayoutElement>())
    if (e->isActiveAndEnabled() && e->ignoreLayout()) return true;
  return false;
}

// MarkForRebuild uses this to decide whether there is anything to lay out, and HasGroup to decide
// how far to climb.
bool HasController(const GameObject* go) {
  for (const auto& c : go->components())
    if (dynamic_cast<ILayoutController*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

bool HasGroup(const GameObject* go) {
  for (const auto& c : go->components())
    if (dynamic_cast<ILayoutGroup*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// Parents come before their children, so reading the list backwards visits children before their
// parents. Inactive branches are left out entirely.
void CollectPreOrder(Transform* t, std::vector<Transform*>& out) {
  if (!t->gameObject()->activeInHierarchy()) return;
  out.push_back(t);
  for (Transform* c : t->children()) CollectPreOrder(c, out);
}

}  // namespace

// LayoutUtility -----------------------------------------------------------------------------------------------

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return Query(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  const float pref = Query(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0.0f);
  // The preferred size is never below the minimum: a minimum of 80 with a preferred size of 50
  // gives 80.
  return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return Query(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0.0f);
}

// LayoutPass ---------------------------------------------------------------------------------------------

void LayoutPass::RebuildNow(RectTransform* rect) {
  if (!rect) return;
  UiModule& module = UiModule::Get();
  // While the flag is set, MarkForRebuild returns at once, so size changes made by the passes do
  // not queue more work. The earlier value is put back at the end, so a nested call does not clear
  // the flag for the outer one.
  const bool wasRebuilding = module.rebuilding();
  module.SetRebuilding(true);

  std::vector<Transform*> order;
  CollectPreOrder(rect->transform(), order);
  // The elements are gathered before any is called, so a callback that adds a component does not
  // disturb the loop over the component list.
  auto elements = [](Transform* t, auto&& fn) {
    std::vector<ILayoutElement*> list;
    for (const auto& c : t->gameObject()->components())
      if (auto* e = dynamic_cast<ILayoutElement*>(c.get()); e && c->isActiveAndEnabled()) list.push_back(e);
    for (ILayoutElement* e : list) fn(e);
  };
  // Controllers of the object's own size run before the others. A group beside a size fitter then
  // arranges its children within the size just set.
  auto controllers = [](Transform* t, auto&& fn) {
    std::vector<ILayoutController*> selfs, groups;
    for (const auto& c : t->gameObject()->components()) {
      auto* ctl = dynamic_cast<ILayoutController*>(c.get());
      if (!ctl || !c->isActiveAndEnabled()) continue;
      (dynamic_cast<ILayoutSelfController*>(ctl) ? selfs : groups).push_back(ctl);
    }
    for (ILayoutController* ctl : selfs) fn(ctl);
    for (ILayoutController* ctl : groups) fn(ctl);
  };

  // Children go first because a group adds up its totals from the sizes its children report.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    elements(*it, [](ILayoutElement* e) { e->CalculateLayoutInputHorizontal(); });
  for (Transform* t : order) controllers(t, [](ILayoutController* c) { c->SetLayoutHorizontal(); });
  // Widths are final by now, which vertical inputs may depend on: a flexible grid counts its rows
  // from how many columns fit its width.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    elements(*it, [](ILayoutElement* e) { e->CalculateLayoutInputVertical(); });
  for (Transform* t : order) controllers(t, [](ILayoutController* c) { c->SetLayoutVertical(); });

  module.SetRebuilding(wasRebuilding);
}

void LayoutPass::MarkForRebuild(RectTransform* rect) {
  if (!rect || !rect->gameObject()) return;
  UiModule* module = UiModule::Find();
  if (!module) module = &UiModule::Get();
  if (module->rebuilding()) return;
  // Nothing to lay out unless the rect or its parent controls a layout.
  Transform* parent = rect->transform()->parent();
  // The direct parent counts with any enabled controller, while ancestors further up must hold a
  // group.
  const bool parentControls = parent && HasController(parent->gameObject());
  if (!parentControls && !HasController(rect->gameObject())) return;
  RectTransform* root = rect;
  // The climb ends at the first ancestor that has no RectTransform or no group. For an item in a
  // row in a column in a plain panel, it passes the row, reaches the column and stops at the
  // panel, so the column is queued.
  for (Transform* t = parent; t; t = t->parent()) {
    auto* rt = t->gameObject()->GetComponent<RectTransform>();
    if (!rt || !(HasGroup(t->gameObject()) || (t == parent && parentControls))) break;
    root = rt;
  }
  module->MarkLayout(root);
}

// LayoutElement -----------------------------------------------------------------------------------------------

void LayoutElement::Dirty() {
  // A setter may run before the component belongs to an object, and then there is nothing to
  // queue.
  if (gameObject())
    if (auto* rt = GetComponent<RectTransform>()) LayoutPass::MarkForRebuild(rt);
}
void LayoutElement::SetIgnoreLayout(bool v) { ignoreLayout_ = v, Dirty(); }
void LayoutElement::SetMinWidth(float v) { minWidth_ = v, Dirty(); }
void LayoutElement::SetPreferredWidth(float v) { preferredWidth_ = v, Dirty(); }
void LayoutElement::SetFlexibleWidth(float v) { flexibleWidth_ = v, Dirty(); }
void LayoutElement::SetMinHeight(float v) { minHeight_ = v, Dirty(); }
void LayoutElement::SetPreferredHeight(float v) { preferredHeight_ = v, Dirty(); }
void LayoutElement::SetFlexibleHeight(float v) { flexibleHeight_ = v, Dirty(); }
void LayoutElement::SetLayoutPriority(int v) { layoutPriority_ = v, Dirty(); }
void LayoutElement::OnEnable() { Dirty(); }
void LayoutElement::OnDisable() { Dirty(); }

// LayoutGroup -------------------------------------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(gameObject()); }

void LayoutGroup::SetDirty() {
  if (gameObject()) LayoutPass::MarkForRebuild(rectTransform());
}

void LayoutGroup::SetPadding(RectOffset p) { padding_ = p, SetDirty(); }
void LayoutGroup::SetChildAlignment(TextAnchor a) { childAlignment_ = a, SetDirty(); }
void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
  // The parent chain may have lost a group; lay out what remains.
  if (Transform* p = transform()->parent())
    if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) LayoutPass::MarkForRebuild(rt);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // The list is rebuilt on every horizontal input pass, in sibling order, which is also the order
  // of placement. Inactive children and those that ignore layout are left out, so the group
  // neither counts nor moves them.
  rectChildren_.clear();
  for (Transform* child : transform()->children()) {
    if (!child->gameObject()->activeInHierarchy()) continue;
    auto* rt = child->gameObject()->GetComponent<RectTransform>();
    if (rt && !IgnoresLayout(rt)) rectChildren_.push_back(rt);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalAlignment(childAlignment_) : VerticalAlignmentFromTop(childAlignment_);
}

// Space left over is split by the alignment. With a width of 300, padding of 10 on both sides and
// 200 required, 80 is left, and an alignment of 0.5 starts at 10 + 40 = 50. When the content is
// too large the surplus is negative, so the same alignment lets it overflow equally at both ends.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float available = rectTransform()->rect().size()[axis];
  const float surplus = available - (requiredSpaceWithoutPadding + padding);
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  // A negative size keeps the child's current one, for groups that position children without
  // controlling their size.
  if (size < 0.0f) size = child->rect().size()[axis];
  // Vertical positions are measured from the top edge, so a larger position is further down.
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// HorizontalOrVerticalLayoutGroup ----------------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::SetSpacing(float v) { spacing_ = v, SetDirty(); }
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool v) { childControlWidth_ = v, SetDirty(); }
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool v) { childControlHeight_ = v, SetDirty(); }
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool v) { childForceExpandWidth_ = v, SetDirty(); }
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool v) { childForceExpandHeight_ = v, SetDirty(); }

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool control, bool expand,
                                                    float& min, float& preferred, float& flexible) const {
  if (control) {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  } else {
    // A child whose size is not controlled reports its current size as both minimum and preferred,
    // so it is never counted as able to shrink.
    min = preferred = child->rect().size()[axis];
    flexible = 0.0f;
  }
  // Forced expansion gives a child at least one share of the spare space, and a larger share of
  // its own is kept.
  if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const bool control = axis == 0 ? childControlWidth_ : childControlHeight_;
  const bool expand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
  // True when the axis runs across the direction of stacking: the widths in a vertical group or
  // the heights in a horizontal one. Across it the largest child decides the total, along it the
  // children add up.
  const bool crossAxis = isVertical != (axis == 1);
  float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    if (crossAxis) {
      totalMin = std::max(totalMin, min + padding);
      totalPreferred = std::max(totalPreferred, preferred + padding);
      totalFlexible = std::max(totalFlexible, flexible);
    } else {
      // With 20 of padding, spacing of 10 and children of 50 and 70, the sum is 20 + 60 + 80 =
      // 160. Removing the last gap below gives 150.
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  // Without the check for children, an empty group would subtract a gap it never added and ask for
  // less than its padding.
  if (!crossAxis && !rectChildren_.empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = rectTransform()->rect().size()[axis];
  const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const bool control = axis == 0 ? childControlWidth_ : childControlHeight_;
  const bool expand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool crossAxis = isVertical != (axis == 1);

  if (crossAxis) {
    const float inner = size - padding;
    for (RectTransform* child : rectChildren_) {
      float min, preferred, flexible;
      GetChildSizes(child, axis, control, expand, min, preferred, flexible);
      // With a size of 100 and padding of 20, a child with minimum 30 and preferred 50 gets 50,
      // while a flexible one gets the inner 80. If the size is only 40, the inner 20 is raised to
      // the minimum 30. Both upper bounds include the minimum because std::clamp needs its upper
      // bound to be no lower than its lower one.
      const float space = std::clamp(inner, min, flexible > 0.0f ? std::max(min, size) : std::max(min, preferred));
      const float start = GetStartOffset(axis, space);
      if (control) {
        SetChildAlongAxis(child, axis, start, space);
      } else {
        // The child keeps its own size and is aligned within the space reserved for it.
        const float offsetInCell = (space - child->rect().size()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
  const float totalMin = totalMin_[axis], totalPreferred = totalPreferred_[axis], totalFlexible = totalFlexible_[axis];
  float flexMultiplier = 0.0f;
  const float surplus = size - totalPreferred;
  if (surplus > 0.0f) {
    // With no flexible child, the whole block is moved by the alignment. Padding is subtracted
    // because GetStartOffset adds it again. Otherwise the surplus is shared out: 300 available
    // with 200 preferred and 2 flexible shares gives 50 for each share.
    if (totalFlexible == 0.0f) pos = GetStartOffset(axis, totalPreferred - padding);
    else flexMultiplier = surplus / totalFlexible;
  }
  float minToPreferred = 0.0f;
  // Shows how far the group gets from minimum to preferred: a size of 150 between totals of 100
  // and 200 gives 0.5, so each child lands halfway between its own two sizes. Equal totals would
  // divide by zero, and there 0 serves as well because each child's two sizes are equal too.
  if (totalMin != totalPreferred) minToPreferred = MathF::Clamp01((size - totalMin) / (totalPreferred - totalMin));

  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    // Flexible space is added only on top of full preferred sizes, since any surplus means the
    // ratio above has reached 1 or the two sizes are equal.
    const float childSize = MathF::Lerp(min, preferred, minToPreferred) + flexible * flexMultiplier;
    if (control) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child->rect().size()[axis]) * alignment;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // The position moves on by the computed cell and not by the child's actual size, so an
    // uncontrolled child still takes up its share.
    pos += childSize + spacing_;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call must come first, as it fills the child list that the totals are computed from.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// GridLayoutGroup ---------------------------------------------------------------------------------------------

void GridLayoutGroup::SetCellSize(Vector2 v) { cellSize_ = v, SetDirty(); }
void GridLayoutGroup::SetSpacing(Vector2 v) { spacing_ = v, SetDirty(); }
void GridLayoutGroup::SetStartCorner(Corner c) { startCorner_ = c, SetDirty(); }
void GridLayoutGroup::SetStartAxis(StartAxis a) { startAxis_ = a, SetDirty(); }
void GridLayoutGroup::SetConstraint(Constraint c) { constraint_ = c, SetDirty(); }
// At least 1, because the count is used as a divisor and as the number of cells in a line.
void GridLayoutGroup::SetConstraintCount(int n) { constraintCount_ = std::max(1, n), SetDirty(); }

namespace {
// Rounds up, so 7 children in lines of 3 need (7 + 2) / 3 = 3 lines.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }
// Cells of `cell` with `spacing` that fit in `space`; at least 1.
int FitCount(float space, float cell, float spacing) {
  // A row of n cells has n - 1 gaps, so adding one gap to the space turns the count into a plain
  // division. For 320 with cells of 100 and gaps of 10, this is 330 / 110 = 3. The small addend
  // keeps such an exact fit from rounding down to 2.
  return std::max(1, static_cast<int>(std::floor((space + spacing + 0.001f) / (cell + spacing))));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(rectChildren_.size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    minColumns = preferredColumns = std::max(1, CeilDiv(n, constraintCount_));
  } else {
    // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children
    // have a root of about 3.16, so it asks for 4 columns.
    preferredColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
  }
  const float pad = static_cast<float>(padding_.horizontal());
  auto width = [&](int cols) { return pad + (cellSize_.x + spacing_.x) * static_cast<float>(cols) - spacing_.x; };
  // The flexible size of -1 states no opinion, since Query skips negative values.
  SetLayoutInputForAxis(width(minColumns), width(preferredColumns), -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(rectChildren_.size());
  int rows = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    rows = CeilDiv(n, constraintCount_);
  } else if (constraint_ == Constraint::FixedRowCount) {
    rows = constraintCount_;
  } else {
    // This reads the width set by the horizontal placement pass, so the row count matches the
    // columns that really fit.
    const float width = rectTransform()->rect().width;
    rows = CeilDiv(n, FitCount(width - static_cast<float>(padding_.horizontal()), cellSize_.x, spacing_.x));
  }
  rows = std::max(rows, 0);
  // The gap is taken off only when there are rows, so an empty grid asks for exactly its padding.
  const float h = static_cast<float>(padding_.vertical()) + (cellSize_.y + spacing_.y) * static_cast<float>(rows) -
                  (rows > 0 ? spacing_.y : 0.0f);
  SetLayoutInputForAxis(h, h, -1.0f, 1);
}

void GridLayoutGroup::SetCells() {
  const int n = static_cast<int>(rectChildren_.size());
  if (n == 0) return;
  const Rect r = rectTransform()->rect();
  int columns = 1, rows = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    columns = constraintCount_;
    rows = CeilDiv(n, columns);
  } else if (constraint_ == Constraint::FixedRowCount) {
    rows = constraintCount_;
    columns = CeilDiv(n, rows);
  } else {
    columns = FitCount(r.width - static_cast<float>(padding_.horizontal()), cellSize_.x, spacing_.x);
    rows = FitCount(r.height - static_cast<float>(padding_.vertical()), cellSize_.y, spacing_.y);
  }

  // Cells along the axis filled first, and the counts actually used.
  int perLine = 0, usedColumns = 0, usedRows = 0;
  if (startAxis_ == StartAxis::Horizontal) {
    perLine = columns;
    // Only the cells really filled count towards the block that gets aligned. Two children in a
    // grid with room for five columns use two columns and one row, and are centred as that smaller
    // block.
    usedColumns = std::clamp(columns, 1, n);
    usedRows = CeilDiv(n, perLine);
  } else {
    perLine = rows;
    usedRows = std::clamp(rows, 1, n);
    usedColumns = CeilDiv(n, perLine);
  }
  const Vector2 required(static_cast<float>(usedColumns) * cellSize_.x + static_cast<float>(usedColumns - 1) * spacing_.x,
                         static_cast<float>(usedRows) * cellSize_.y + static_cast<float>(usedRows - 1) * spacing_.y);
  const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  const bool flipX = startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight;
  const bool flipY = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;

  for (int i = 0; i < n; ++i) {
    // With 3 cells in a line, child 5 lands at column 2, row 1 when rows fill first, and at column
    // 1, row 2 when columns fill first.
    int x = startAxis_ == StartAxis::Horizontal ? i % perLine : i / perLine;
    int y = startAxis_ == StartAxis::Horizontal ? i / perLine : i % perLine;
    // Mirroring uses the filled counts and not the available ones, so the block stays where the
    // alignment put it. With 3 columns used, column 0 becomes column 2.
    if (flipX) x = usedColumns - 1 - x;
    if (flipY) y = usedRows - 1 - y;
    // Each child is given the cell size, whatever size it asks for itself.
    SetChildAlongAxis(rectChildren_[i], 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(x), cellSize_.x);
    SetChildAlongAxis(rectChildren_[i], 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(y), cellSize_.y);
  }
}

// ContentSizeFitter -------------------------------------------------------------------------------------------

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
  horizontalFit_ = m;
  // OnEnable does nothing but queue a rebuild, which is what applies the new mode.
  OnEnable();
}

void ContentSizeFitter::SetVerticalFit(FitMode m) {
  verticalFit_ = m;
  OnEnable();
}

void ContentSizeFitter::OnEnable() {
  if (gameObject()) LayoutPass::MarkForRebuild(RectTransform::Of(gameObject()));
}

void ContentSizeFitter::Fit(int axis) {
  const FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
  if (mode == FitMode::Unconstrained) return;
  RectTransform* rt = RectTransform::Of(gameObject());
  // The size comes from the layout elements on this same object, such as a group beside the
  // fitter, whose totals the input pass for this axis has already computed.
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  // The cast relies on the axis enum using the same numbering as here, with 0 for horizontal.
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace engine
