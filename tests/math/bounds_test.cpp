/*
 * Checks that a box built from a centre and a full size returns a point unchanged when it lies
 * inside, and otherwise limits it to the box's span on each axis.
 */
#include "engine/math/bounds.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(BoundsTest, ClosestPointIsThePointInsideAndTheNearestSurfacePointOutside) {
  // Spans (-1, 0, 2) to (3, 2, 4).
  const Bounds box({1, 1, 3}, {4, 2, 2});
  const struct {
    const char* where;
    Vector3 point, closest;
  } cases[] = {
      {"centre", {1, 1, 3}, {1, 1, 3}},
      {"inside, off centre", {-0.5f, 1.9f, 2.1f}, {-0.5f, 1.9f, 2.1f}},
      {"on a face", {3, 1, 3}, {3, 1, 3}},
      {"beyond one face", {1, 5, 3}, {1, 2, 3}},
      {"below the floor", {0, -3, 3.5f}, {0, 0, 3.5f}},
      {"beyond an edge", {-4, 1, 9}, {-1, 1, 4}},
      {"beyond a corner", {10, -10, -10}, {3, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const Vector3 p = box.ClosestPoint(c.point);
    EXPECT_EQ(p, c.closest);
    // Closest points often lie on a face, so Contains has to count the boundary as inside.
    EXPECT_TRUE(box.Contains(p));
  }
  // With no height, y spans 0 to 0, so 3 becomes 0 while z goes from -7 to -1.
  const Bounds flat({0, 0, 0}, {2, 0, 2});
  EXPECT_EQ(flat.ClosestPoint({0.5f, 3, -7}), Vector3(0.5f, 0, -1)) << "a box without height";
}

}  // namespace
}  // namespace engine
