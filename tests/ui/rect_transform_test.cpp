/*
 * Checks the geometry of rect transforms, from anchors and pivots up to canvas scaling and screen
 * point conversion. A rect is measured from its own pivot, a local position places that pivot in
 * the parent's space, and the anchored position is measured from a point between the anchors; the
 * tests set some of these and read back the others. Changes to a rect or its parent are read back
 * at once without running a frame, while the canvas tests run one after changing the screen or
 * canvas settings.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "tests/support/ui_fixture.h"

namespace engine::test {
namespace {

// Tolerances are absolute and apply to each component. Callers wrap a 3D position in Vector2 when
// only x and y matter.
void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A row gives the inputs first and the expected results from rect onwards. The size is the anchor
// span plus sizeDelta: for "left column, shifted" the anchors span 0 x 100, so {50, -40} gives 50
// x 60.
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect rect;              // expected local rect
  Vector2 bottomLeft;     // expected bottom-left corner in the parent's space
  // offsetMin runs from the lower anchor to the bottom-left corner and offsetMax from the upper
  // anchor to the top-right corner. In the left column row the top-right corner (-42, 30) less the
  // anchor at (-100, 50) gives (58, -20).
  Vector2 offsetMin, offsetMax;
};

// Parent: 200 x 100, pivot in the centre, so its rect spans (-100, -50) to (100, 50).
const AnchorCase kAnchorCases[] = {
    {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {20, 10}, {-10, -5, 20, 10}, {0, 0}, {0, 0}, {20, 10}},
    {"bottom-left point", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 20}, {0, 0, 30, 20}, {-95, -45}, {5, 5}, {35, 25}},
    {"top-right point, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-4, -6}, {40, 30}, {-40, -30, 40, 30}, {56, 14}, {-44, -36}, {-4, -6}},
    {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-100, -50, 200, 100}, {-100, -50}, {0, 0}, {0, 0}},
    {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-90, -45, 180, 90}, {-90, -45}, {10, 5}, {-10, -5}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 20}, {-100, -20, 200, 20}, {-100, 30}, {0, -20}, {0, 0}},
    {"left column, shifted", {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {50, -40}, {0, -30, 50, 60}, {-92, -30}, {8, 20}, {58, -20}},
};

// Joins the UI fixture with a table row, so each anchor case runs as a separate test on a fresh
// fixture.
class AnchorTest : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorTest, RectCornersAndOffsets) {
  const AnchorCase& c = GetParam();
  // The parent sits at (1000, 500) scaled by 2, so world corners also prove the transform is driven.
  RectTransform* parent = RectTransform::Create("Parent");
  parent->SetSizeDelta({200, 100});
  parent->transform()->SetLocalScale({2, 2, 2});
  parent->SetAnchoredPosition({1000, 500});
  RectTransform* child = RectTransform::Create("Child", parent);
  child->SetAnchors(c.anchorMin, c.anchorMax);
  child->SetPivot(c.pivot);
  child->SetSizeDelta(c.sizeDelta);
  child->SetAnchoredPosition(c.anchoredPosition);

  EXPECT_EQ(child->rect(), c.rect);
  ExpectNear(child->offsetMin(), c.offsetMin);
  ExpectNear(child->offsetMax(), c.offsetMax);

  Vector3 corners[4];
  child->GetWorldCorners(corners);
  const Vector2 size = c.rect.size();
  // The order is bottom-left, top-left, top-right, bottom-right, matching what GetWorldCorners
  // fills in.
  const Vector2 expected[4] = {c.bottomLeft, c.bottomLeft + Vector2(0, size.y), c.bottomLeft + size,
                               c.bottomLeft + Vector2(size.x, 0)};
  // The parent's scale applies before its position: the top bar's corner (-100, 30) becomes (800,
  // 560).
  for (int i = 0; i < 4; ++i) ExpectNear(corners[i], Vector3(1000 + 2 * expected[i].x, 500 + 2 * expected[i].y, 0));
}

// Test names may hold only letters, digits and underscores, so the row name is rewritten: "top
// bar" becomes top_bar. Names must still differ after this, or registration fails.
INSTANTIATE_TEST_SUITE_P(Anchors, AnchorTest, ::testing::ValuesIn(kAnchorCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // The cast to unsigned char is needed because std::isalnum is undefined
                           // for negative values other than EOF.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(UiTest, ParentResizeMovesAndStretchesChildren) {
  RectTransform* parent = RectTransform::Create("Parent");
  parent->SetSizeDelta({200, 100});
  RectTransform* fill = RectTransform::Create("Fill", parent);
  fill->SetAnchors(Vector2::zero, Vector2::one);
  // On a full stretch, a negative size delta insets the rect by half of it on each side, here 5.
  fill->SetSizeDelta({-10, -10});
  RectTransform* corner = RectTransform::Create("Corner", parent);
  corner->SetAnchors(Vector2::one, Vector2::one);
  corner->SetPivot(Vector2::one);
  corner->SetSizeDelta({20, 20});
  RectTransform* grandChild = RectTransform::Create("Inner", fill);
  grandChild->SetAnchors(Vector2::zero, Vector2::zero);
  grandChild->SetPivot(Vector2::zero);
  grandChild->SetSizeDelta({5, 5});

  // The resize comes after the whole tree is built, so the results below depend on it reaching
  // children and grandchildren. The fill becomes 400 - 10 by 300 - 10, and its bottom-left corner,
  // where the grandchild sits, moves to (-200 + 5, -150 + 5).
  parent->SetSizeDelta({400, 300});

  EXPECT_EQ(fill->rect().size(), Vector2(390, 290));
  ExpectNear(Vector2(corner->transform()->localPosition()), {200, 150});
  // The grandchild follows its parent's new bottom-left corner.
  ExpectNear(Vector2(grandChild->transform()->position()), {-195, -145});
}

TEST_F(UiTest, InsetFromEdgesAndSizeWithAnchors) {
  RectTransform* parent = RectTransform::Create("Parent");
  parent->SetSizeDelta({200, 100});  // spans (-100, -50) to (100, 50)
  RectTransform* child = RectTransform::Create("Child", parent);
  // An off-centre pivot exposes any edge calculation that assumes the middle.
  child->SetPivot({0.25f, 0.75f});

  struct Case {
    RectTransform::Edge edge;
    float inset, size;
    float expectMin, expectMax;  // edge span on the edge's axis, in the parent's space
  };
  const Case cases[] = {
      {RectTransform::Edge::Left, 10, 30, -90, -60},
      {RectTransform::Edge::Right, 10, 30, 60, 90},
      {RectTransform::Edge::Bottom, 5, 20, -45, -25},
      {RectTransform::Edge::Top, 5, 20, 25, 45},
  };
  for (const Case& c : cases) {
    // The inset is measured inwards from the named edge. Right with inset 10 and size 30 ends at
    // 100 - 10 = 90 and starts at 60.
    child->SetInsetAndSizeFromParentEdge(c.edge, c.inset, c.size);
    const int axis = (c.edge == RectTransform::Edge::Left || c.edge == RectTransform::Edge::Right) ? 0 : 1;
    const float pivotPos = child->transform()->localPosition()[axis];
    const Rect r = child->rect();
    EXPECT_NEAR(pivotPos + r.min()[axis], c.expectMin, 1e-3f) << static_cast<int>(c.edge);
    EXPECT_NEAR(pivotPos + r.max()[axis], c.expectMax, 1e-3f) << static_cast<int>(c.edge);
  }

  child->SetAnchors({0, 0}, {0.5f, 1});
  // The requested size is reached by adjusting sizeDelta around the current anchors. These span
  // 100 x 100 of the parent, so 150 x 40 needs a delta of (50, -60).
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
  EXPECT_EQ(child->rect().size(), Vector2(150, 40));
  EXPECT_EQ(child->sizeDelta(), Vector2(50, -60));

  child->SetAnchors(Vector2::zero, Vector2::one);
  // With full stretch the offsets are insets from the parent's corners: the width is 200 - 10 - 30
  // = 160 and the height 100 - 20 - 5 = 75.
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -5});
  EXPECT_EQ(child->rect().size(), Vector2(160, 75));
  const Vector2 pivotPos(child->transform()->localPosition());
  ExpectNear(pivotPos + child->rect().min(), {-90, -30});
}

TEST_F(UiTest, TransformMovesAreReadBackAndReparentingKeepsTheWorldPosition) {
  RectTransform* a = RectTransform::Create("A");
  a->SetSizeDelta({200, 200});
  RectTransform* b = RectTransform::Create("B");
  b->SetSizeDelta({100, 100});
  b->SetAnchoredPosition({500, 0});
  RectTransform* item = RectTransform::Create("Item", a);
  // Anchored to A's bottom-left corner at (-100, -100), the item's anchored position is its local
  // position minus that corner.
  item->SetAnchors(Vector2::zero, Vector2::zero);

  // A tween moving the transform shows up in anchoredPosition and survives a parent resize.
  item->transform()->SetLocalPosition({-50, -60, 0});
  ExpectNear(item->anchoredPosition(), {50, 40});
  // The corner moves to (-150, -150) while the anchored (50, 40) is kept, which gives (-100,
  // -110).
  a->SetSizeDelta({300, 300});
  ExpectNear(Vector2(item->transform()->localPosition()), {-100, -110});

  const Vector3 world = item->transform()->position();
  item->transform()->SetParent(b->transform(), true);
  ExpectNear(item->transform()->position(), world);
  // B's bottom-left corner is at (500 - 50, 0 - 50) in the world, and the new anchored position is
  // the distance from there: (-100, -110) becomes (-550, -60).
  ExpectNear(item->anchoredPosition(), Vector2(world) - Vector2(500, 0) + Vector2(50, 50));

  // Without keeping the world position the anchored position is kept instead.
  const Vector2 anchored = item->anchoredPosition();
  item->transform()->SetParent(a->transform(), false);
  ExpectNear(item->anchoredPosition(), anchored);
  ExpectNear(Vector2(item->transform()->localPosition()), Vector2(-150, -150) + anchored);
}

struct ScalerCase {
  int screenW, screenH;
  CanvasScaler::ScreenMatchMode mode;
  // Used by MatchWidthOrHeight: 0 follows the width, 1 the height.
  float match;
  float scale;
};

TEST_F(UiTest, CanvasScalerSizesTheRootForTheScreen) {
  // At 1080 x 2400 the width ratio is 1 and the height ratio 2400 / 1920 = 1.25. A match of 0.5
  // gives their geometric mean, sqrt(1.25), rather than the average 1.125. Expand takes the
  // smaller ratio and Shrink the larger.
  const ScalerCase cases[] = {
      {1080, 1920, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
      {540, 960, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.5f},
      {1440, 2560, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 4.0f / 3.0f},
      {1080, 2400, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
      {1080, 2400, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.25f},
      {1080, 2400, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.25f)},
      {1080, 2400, CanvasScaler::ScreenMatchMode::Expand, 0.0f, 1.0f},
      {1080, 2400, CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 1.25f},
  };
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  RectTransform* root = canvas->rectTransform();
  RectTransform* topBar = RectTransform::Create("TopBar", root);
  topBar->SetAnchors({0, 1}, {1, 1});
  topBar->SetPivot({0.5f, 1});
  topBar->SetSizeDelta({0, 100});

  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screenW << "x" << c.screenH << " mode " << static_cast<int>(c.mode)
                                      << " match " << c.match);
    Screen::SetResolution(c.screenW, c.screenH, 420);
    scaler->SetScreenMatchMode(c.mode);
    scaler->SetMatchWidthOrHeight(c.match);
    // The scale factor and root size are read only after a frame has run with the new resolution
    // and scaler settings.
    Frame();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // The root is sized in canvas units, so a 540-wide screen at scale 0.5 is still 1080 wide.
    ExpectNear(root->rect().size(), Vector2(c.screenW / c.scale, c.screenH / c.scale), 0.01f);
    // The root covers the screen in pixels: a bar at the top spans the screen width.
    Vector3 corners[4];
    topBar->GetWorldCorners(corners);
    ExpectNear(corners[1], Vector3(0, static_cast<float>(c.screenH), 0), 0.01f);
    // The bar is 100 units high, which is 100 * scale pixels: on the 540 x 960 screen its lower
    // edge is at 960 - 50 = 910.
    ExpectNear(corners[3], Vector3(static_cast<float>(c.screenW), c.screenH - 100 * c.scale, 0), 0.01f);
  }
}

TEST_F(UiTest, ScreenPointToLocalPointRoundTrips) {
  // A rotated, scaled wheel on an overlay canvas, and the same on a canvas in front of a perspective camera.
  auto* camObject = GameObject::Create("Camera");
  auto* camera = camObject->AddComponent<Camera>();
  // The camera stands off the origin on all axes, so a conversion that ignored its position would
  // not round-trip.
  camObject->transform()->SetPosition({3, 2, -10});

  for (bool cameraSpace : {false, true}) {
    SCOPED_TRACE(cameraSpace ? "camera canvas" : "overlay canvas");
    Canvas* canvas = MakeCanvas(cameraSpace ? "CameraCanvas" : "Overlay");
    if (cameraSpace) {
      canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
      canvas->SetWorldCamera(camera);
      canvas->SetPlaneDistance(5);
    }
    canvas->SetScaleFactor(2);
    Frame();
    RectTransform* wheel = RectTransform::Create("Wheel", canvas->rectTransform());
    wheel->SetSizeDelta({300, 300});
    wheel->SetAnchoredPosition({40, -80});
    wheel->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    wheel->transform()->SetLocalScale({1.5f, 1.5f, 1});
    const Camera* eventCamera = canvas->eventCamera();
    // An overlay canvas has no event camera, and the conversion functions below are given null for
    // it.
    EXPECT_EQ(eventCamera, cameraSpace ? camera : nullptr);

    // The points are in the wheel's local space, before its rotation and scale. The rect reaches
    // 150 from the centre, so (-149, 149) is just inside a corner and the later point at x 160 is
    // just outside.
    for (Vector2 local : {Vector2(0, 0), Vector2(100, -40), Vector2(-149, 149)}) {
      const Vector3 world = wheel->transform()->TransformPoint(Vector3(local.x, local.y, 0));
      const Vector2 screen = RectTransformUtility::WorldToScreenPoint(eventCamera, world);
      Vector2 back;
      // The assertion stops the test if the conversion fails, since the result in back is compared
      // next.
      ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(wheel, screen, eventCamera, back));
      ExpectNear(back, local, 0.01f);
      EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(wheel, screen, eventCamera));
    }
    const Vector3 outside = wheel->transform()->TransformPoint(Vector3(160, 0, 0));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(
        wheel, RectTransformUtility::WorldToScreenPoint(eventCamera, outside), eventCamera));
    // The overlay canvas is switched off before the camera canvas takes its turn.
    canvas->gameObject()->SetActive(false);
  }
}

}  // namespace
}  // namespace engine::test
