/*
 * Checks where layout groups put their children and how a content size fitter resizes its own
 * rect. Expected positions are written from the parent's top-left corner with y down, and
 * PlacementOf converts the engine's pivot-based, y-up values to that form. The layout group tests
 * call LayoutPass::RebuildNow on a rect without a canvas, whereas the fitter test puts its content
 * under a canvas and relies on Frame() to run the layout after each change.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ui_fixture.h"

namespace engine::test {
namespace {

// Edges of a child in its parent's space, measured from the parent's top-left corner (y down).
struct Placed {
  float left, top, width, height;
};

// The local position locates the child's pivot and its rect is measured from that pivot, so their
// sum gives edges in the parent's space. With the parent's top at 250 and the child's top edge at
// 220, top is 30. The child must have a parent rect, since it is used without a check.
Placed PlacementOf(RectTransform* child) {
  const Rect parent = child->parentRect()->rect();
  const Vector3 p = child->transform()->localPosition();
  const Rect r = child->rect();
  return {p.x + r.xMin() - parent.xMin(), parent.yMax() - (p.y + r.yMax()), r.width, r.height};
}

void ExpectPlaced(RectTransform* child, Placed e) {
  const Placed got = PlacementOf(child);
  EXPECT_NEAR(got.left, e.left, 1e-3f) << child->name();
  EXPECT_NEAR(got.top, e.top, 1e-3f) << child->name();
  EXPECT_NEAR(got.width, e.width, 1e-3f) << child->name();
  EXPECT_NEAR(got.height, e.height, 1e-3f) << child->name();
}

// Only a preferred height is given, so the width is left to the group. The 40 x 40 size shows
// through wherever a layout does not control the child.
RectTransform* Child(RectTransform* parent, const char* name, float preferredHeight) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->SetSizeDelta({40, 40});
  rt->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(preferredHeight);
  return rt;
}

TEST_F(UiTest, VerticalLayoutStacksChildrenWithSpacingAndPadding) {
  RectTransform* list = RectTransform::Create("List");
  list->SetSizeDelta({300, 500});
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom. Children are 300 - 10 - 20 = 270 wide, and their tops
  // fall at 30, then 30 + 50 + 5 = 85, then 85 + 70 + 5 = 160.
  group->SetPadding({10, 20, 30, 40});
  group->SetSpacing(5);
  // With expansion on, the spare height would be shared out and the children would not keep their
  // preferred heights.
  group->SetChildForceExpandHeight(false);
  RectTransform* a = Child(list, "A", 50);
  RectTransform* b = Child(list, "B", 70);
  // Ignored and inactive children take neither height nor spacing; a height of 999 would push C
  // far down if either were counted.
  RectTransform* skipped = Child(list, "Skipped", 999);
  skipped->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  RectTransform* hidden = Child(list, "Hidden", 999);
  hidden->gameObject()->SetActive(false);
  RectTransform* c = Child(list, "C", 20);

  LayoutPass::RebuildNow(list);
  ExpectPlaced(a, {10, 30, 270, 50});
  ExpectPlaced(b, {10, 85, 270, 70});
  ExpectPlaced(c, {10, 160, 270, 20});
  EXPECT_EQ(skipped->rect().size(), Vector2(40, 40));
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(list), 30 + 50 + 5 + 70 + 5 + 20 + 40);

  // Not controlling sizes: children keep theirs and are aligned in the spare space.
  group->SetChildControlWidth(false);
  group->SetChildControlHeight(false);
  group->SetChildAlignment(TextAnchor::LowerCenter);
  // The first pass changed these sizes, so they are reset before the group is asked to leave them
  // alone.
  for (RectTransform* rt : {a, b, c}) rt->SetSizeDelta({40, 40});
  LayoutPass::RebuildNow(list);
  // Three 40-high children and two gaps take 130 of the 430 inside the padding.
  ExpectPlaced(a, {10 + 115, 30 + 300, 40, 40});
  // Centred, a 40-wide child has (270 - 40) / 2 = 115 on its left. C lies two steps of 40 + 5
  // below A.
  ExpectPlaced(c, {10 + 115, 30 + 300 + 90, 40, 40});
}

TEST_F(UiTest, HorizontalLayoutSharesSpareWidthByFlexibility) {
  RectTransform* bar = RectTransform::Create("QuickBar");
  bar->SetSizeDelta({620, 100});
  auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetSpacing(10);
  group->SetChildForceExpandWidth(false);
  std::vector<RectTransform*> slots;
  for (float flex : {0.0f, 1.0f, 3.0f}) {
    RectTransform* rt = RectTransform::Create("Slot", bar);
    auto* e = rt->gameObject()->AddComponent<LayoutElement>();
    e->SetPreferredWidth(100);
    e->SetFlexibleWidth(flex);
    slots.push_back(rt);
  }
  LayoutPass::RebuildNow(bar);
  // 620 - 300 preferred - 20 spacing leaves 300: one quarter to the second slot, three to the third.
  ExpectPlaced(slots[0], {0, 0, 100, 100});
  // Widths are 100 + 75 = 175 and 100 + 225 = 325. The third slot starts at 110 + 175 + 10 = 295
  // and ends exactly at 620.
  ExpectPlaced(slots[1], {110, 0, 175, 100});
  ExpectPlaced(slots[2], {295, 0, 325, 100});
}

TEST_F(UiTest, GridLayoutFillsRows) {
  struct Case {
    const char* name;
    GridLayoutGroup::Constraint constraint;
    int count;
    GridLayoutGroup::StartAxis axis;
    std::vector<std::pair<int, int>> cells;  // column, row of each child
  };
  const Case cases[] = {
      {"two columns", GridLayoutGroup::Constraint::FixedColumnCount, 2, GridLayoutGroup::StartAxis::Horizontal,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
      {"as many columns as fit", GridLayoutGroup::Constraint::Flexible, 0, GridLayoutGroup::StartAxis::Horizontal,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {"two rows, filled down", GridLayoutGroup::Constraint::FixedRowCount, 2, GridLayoutGroup::StartAxis::Vertical,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* inventory = RectTransform::Create("Inventory");
    // The left padding leaves 330, and three cells with two gaps need 320; a fourth would need
    // 430.
    inventory->SetSizeDelta({335, 400});  // room for three 100-wide cells with 10 spacing
    auto* grid = inventory->gameObject()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 20});
    grid->SetPadding({5, 0, 7, 0});
    grid->SetConstraint(c.constraint);
    // The flexible row has no count to set.
    if (c.count > 0) grid->SetConstraintCount(c.count);
    grid->SetStartAxis(c.axis);
    std::vector<RectTransform*> items;
    for (size_t i = 0; i < c.cells.size(); ++i) items.push_back(RectTransform::Create("Item", inventory));
    LayoutPass::RebuildNow(inventory);
    // One step is a cell plus its spacing, 110 across and 70 down, after padding of 5 and 7. Cell
    // (1, 1) is thus at (115, 77).
    for (size_t i = 0; i < items.size(); ++i)
      ExpectPlaced(items[i], {5 + 110.0f * c.cells[i].first, 7 + 70.0f * c.cells[i].second, 100, 50});
    Object::DestroyImmediate(inventory->gameObject());
  }
}

TEST_F(UiTest, ContentSizeFitterFollowsChildrenOnTheNextFrame) {
  Canvas* canvas = MakeCanvas();
  RectTransform* content = RectTransform::Create("Content", canvas->rectTransform());
  // The width stretches with the canvas, while the fitter drives the height from the group's
  // preferred height. The top pivot makes the content grow downwards.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->SetSpacing(10);
  group->SetPadding({0, 0, 5, 5});
  group->SetChildForceExpandHeight(false);
  content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);

  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(Child(content, "Row", 100));
  Frame();
  EXPECT_FLOAT_EQ(content->rect().height, 5 + 3 * 100 + 2 * 10 + 5);
  EXPECT_FLOAT_EQ(content->rect().width, 1080);

  rows.push_back(Child(content, "Row", 100));
  Frame();
  EXPECT_FLOAT_EQ(content->rect().height, 5 + 4 * 100 + 3 * 10 + 5);
  // Three rows of 100 + 10 precede it, below the top padding of 5.
  ExpectPlaced(rows[3], {0, 5 + 330, 1080, 100});

  // Hiding the first row and shrinking the second in the same frame must both show after one
  // layout: the second row moves to the top and two gaps remain.
  rows[0]->gameObject()->SetActive(false);
  rows[1]->GetComponent<LayoutElement>()->SetPreferredHeight(40);
  Frame();
  EXPECT_FLOAT_EQ(content->rect().height, 5 + 40 + 2 * 100 + 2 * 10 + 5);
  ExpectPlaced(rows[1], {0, 5, 1080, 40});

  // A fitted text label grows with its text.
  RectTransform* label = RectTransform::Create("Money", canvas->rectTransform());
  auto* text = label->gameObject()->AddComponent<Text>();
  text->SetFontSize(40);
  auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  text->SetText("1,000");
  Frame();
  const float shortWidth = label->rect().width;
  text->SetText("1,000,000");
  Frame();
  EXPECT_GT(shortWidth, 0.0f);
  // The texts have 5 and 9 characters, and the expected ratio relies on every character, comma
  // included, taking the same width.
  EXPECT_NEAR(label->rect().width, shortWidth * 9.0f / 5.0f, 1e-3f);
  fitter->SetEnabled(false);
  text->SetText("1");
  Frame();
  EXPECT_NEAR(label->rect().width, shortWidth * 9.0f / 5.0f, 1e-3f) << "a disabled fitter leaves the size alone";
}

}  // namespace
}  // namespace engine::test
