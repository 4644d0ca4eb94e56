/*
 * Checks the rectangle's edges and overlap rules, then colour arithmetic and the conversion
 * between float and 8-bit channels.
 */
#include "tests/support/test_util.h"

namespace {

using namespace engine;

TEST(Rect, Accessors) {
  const Rect r(10, 20, 30, 40);  // bottom-left at (10, 20)
  EXPECT_EQ(r.xMin(), 10.0f);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMin(), 20.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.size(), Vector2(30, 40));
  EXPECT_EQ(r.position(), Vector2(10, 20));
  EXPECT_EQ(r.min(), Vector2(10, 20));
  EXPECT_EQ(r.max(), Vector2(40, 60));
  EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
  EXPECT_EQ(Rect(Vector2(10, 20), Vector2(30, 40)), r);
  Rect c = r;
  // Moving the centre keeps the size, so the corner lands at (0 - 15, 0 - 20).
  c.SetCenter(Vector2(0, 0));
  EXPECT_EQ(c, Rect(-15, -20, 30, 40));
}

TEST(Rect, ContainsAndOverlaps) {
  const Rect r(0, 0, 10, 5);
  struct Case { Vector2 p; bool in; };
  // The minimum edges belong to the rectangle and the maximum edges do not, so a point on a border
  // shared by two adjacent rectangles is in just one of them.
  const Case cases[] = {{{0, 0}, true},    {{5, 2}, true},   {{9.99f, 4.99f}, true}, {{10, 2}, false},
                        {{5, 5}, false},   {{-0.1f, 1}, false}, {{5, -1}, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(r.Overlaps(Rect(5, 2, 10, 10)));
  EXPECT_TRUE(r.Overlaps(Rect(2, 1, 1, 1)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edge
  EXPECT_FALSE(r.Overlaps(Rect(0, 6, 5, 5)));
}

TEST(Color, ConstantsAndOps) {
  EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
  EXPECT_EQ(Color::white, Color(1, 1, 1, 1));
  EXPECT_EQ(Color::clear.a, 0.0f);
  // Operators treat alpha like the other channels and do not clamp, so two opaque colours add up
  // to an alpha of 2.
  EXPECT_EQ(Color::red + Color::green, Color(1, 1, 0, 2));
  EXPECT_EQ(Color::white - Color::red, Color(0, 1, 1, 0));
  EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color(0.5f, 1, 1, 1) * Color(1, 0.5f, 1, 1), Color(0.5f, 0.5f, 1, 1));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color::gray);
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
  EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::gray, 2.0f), Color::white);
}

TEST(Color, Color32Conversions) {
  EXPECT_EQ(Color32(Color::white), Color32(255, 255, 255, 255));
  // Channels are clamped to 0..1 before scaling, and 0.5 * 255 = 127.5 rounds up to 128.
  EXPECT_EQ(Color32(Color(2.0f, -1.0f, 0.5f, 0.0f)), Color32(255, 0, 128, 0));
  EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
  // Each 8-bit level must survive the trip through float; truncating on the way back could drop a
  // level by one.
  for (int v = 0; v < 256; ++v) {
    const Color32 c(static_cast<std::uint8_t>(v), 0, 0, 255);
    EXPECT_EQ(Color32(c.ToColor()), c);
  }
}

}  // namespace
