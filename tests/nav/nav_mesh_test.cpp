// Baking navigation data and querying it: paths, sampling, raycasts, edges and area masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "tests/support/nav_scene.h"

using namespace engine;

namespace {

// Keeps the baked data next to the registered instance, because one test removes the instance and
// registers the same data again.
class NavMeshQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    data = NavMeshBuilder::Build(scene.vertices, scene.indices);
    ASSERT_NE(data, nullptr);
    instance = NavMesh::AddNavMeshData(data);
    ASSERT_TRUE(instance.valid());
  }
  World world;
  navtest::WallScene scene;
  std::shared_ptr<NavMeshData> data;
  NavMeshDataInstance instance;
};

TEST_F(NavMeshQueries, PathThroughTheGapKeepsClearOfTheWall) {
  NavMeshPath path;
  // Both points lie at x = -3 with the wall between them, so the route has to bend towards the gap
  // and back.
  const Vector3 from{-3, 0, -5}, to{-3, 0, 5};
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);
  const auto& c = path.corners();
  ASSERT_GE(c.size(), 3u) << "a straight line would go through the wall";
  EXPECT_NEAR(Vector3::Distance(c.front(), from), 0, 0.2f);
  EXPECT_NEAR(Vector3::Distance(c.back(), to), 0, 0.2f);
  float length = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    // Corners must keep 0.25 m of clearance. The segments are tested separately, since two clear
    // corners can still be joined by a line through the wall.
    EXPECT_FALSE(scene.InWall(c[i], 0.25f)) << "corner " << i << " at " << c[i].x << "," << c[i].z;
    EXPECT_NEAR(c[i].y, 0, 0.2f);
    if (i > 0) {
      EXPECT_FALSE(scene.CrossesWall(c[i - 1], c[i])) << "segment " << i;
      length += Vector3::Distance(c[i - 1], c[i]);
    }
  }
  // Around the gap's near post: about 2 * |(5.3, 4.5)| plus the post's clearance.
  EXPECT_GT(length, 13.0f);
  // sqrt(5.3² + 4.5²) is about 6.95, so both legs come to about 13.9 m. The lower bound catches a
  // shortcut through the wall, this one a needless detour.
  EXPECT_LT(length, 15.5f);
}

TEST_F(NavMeshQueries, PathEndsOffTheMesh) {
  struct Case {
    const char* what;
    Vector3 target;
    bool found;
    NavMeshPathStatus status;
    Vector3 end;  // expected last corner (ignored when not found)
  };
  // A target 1.3 m past the edge still counts as Complete, because the snapped point is reached.
  // The island has mesh of its own, so the target stays there and the route is only Partial.
  const Case cases[] = {
      {"beyond the floor edge is snapped to it", {3, 0, 11}, true, NavMeshPathStatus::Complete, {3, 0, 9.7f}},
      {"above the floor is snapped down", {3, 1.5f, 5}, true, NavMeshPathStatus::Complete, {3, 0, 5}},
      {"on the unconnected island stops at the nearest edge", {0, 0, 14}, true, NavMeshPathStatus::Partial,
       {0, 0, 9.7f}},
      {"far from any mesh", {0, 0, 60}, false, NavMeshPathStatus::Invalid, {}},
      {"far below the floor, inside its outline", {3, -1000, 5}, false, NavMeshPathStatus::Invalid, {}},
      {"far above the floor, inside its outline", {3, 40, 5}, false, NavMeshPathStatus::Invalid, {}},
      {"just beyond the search box", {12.5f, 0, 3}, false, NavMeshPathStatus::Invalid, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NavMeshPath path;
    EXPECT_EQ(NavMesh::CalculatePath({3, 0, 3}, k.target, NavMesh::AllAreas, path), k.found);
    // The status has to agree with the return value: Invalid goes with false, while Partial is
    // still a success.
    EXPECT_EQ(path.status(), k.status);
    if (!k.found) {
      // A failed query must leave no corners behind that a caller could walk.
      EXPECT_TRUE(path.corners().empty());
      continue;
    }
    ASSERT_FALSE(path.corners().empty());
    EXPECT_LT(Vector3::Distance(path.corners().back(), k.end), 0.3f);
  }
  NavMeshPath path;
  // The same far point as in the table, now as the source: both ends have to be on or near the
  // mesh.
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 60}, {3, 0, 3}, NavMesh::AllAreas, path)) << "source off the mesh";
}

TEST_F(NavMeshQueries, SamplePositionFindsTheNearestPointWithinReach) {
  struct Case {
    const char* what;
    Vector3 source;
    float maxDistance;
    bool found;
    Vector3 expected;
  };
  // The first two pairs use one source with two reaches, on either side of the real distance: 0.5
  // m down to the floor, and 0.4 m from z = -0.1 to the eroded border at z = -0.5. From z = 11 the
  // floor's edge is 1.3 m away, within the 1.5 m allowed.
  const Case cases[] = {
      {"above the floor", {5, 0.5f, 5}, 1.0f, true, {5, 0, 5}},
      {"above the floor, out of reach", {5, 0.5f, 5}, 0.3f, false, {}},
      {"inside the wall goes to its eroded side", {-4, 0, -0.1f}, 1.0f, true, {-4, 0, -0.5f}},
      {"inside the wall, out of reach", {-4, 0, -0.1f}, 0.3f, false, {}},
      {"between floor and island", {0, 0, 11}, 1.5f, true, {0, 0, 9.7f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NavMeshHit hit;
    EXPECT_EQ(NavMesh::SamplePosition(k.source, hit, k.maxDistance), k.found);
    EXPECT_EQ(hit.hit, k.found);
    if (!k.found) {
      // A miss reports an infinite distance, so it cannot be mistaken for a hit at distance 0.
      EXPECT_TRUE(std::isinf(hit.distance));
      continue;
    }
    EXPECT_LT(Vector3::Distance(hit.position, k.expected), 0.15f);
    // The distance runs from the source to the point found, height included, so 0.5 m above the
    // floor gives about 0.5.
    EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, k.source), 1e-4f);
    EXPECT_LE(hit.distance, k.maxDistance);
    EXPECT_GT(hit.normal.y, 0.99f);
    // The mask has the one bit of the area that was hit, here area 0, which triangles get when no
    // areas are passed to Build.
    EXPECT_EQ(hit.mask, 1 << 0);
  }
}

TEST_F(NavMeshQueries, RaycastStopsAtTheWallButPassesTheGap) {
  struct Case {
    const char* what;
    Vector3 from, to;
    bool blocked;
    Vector3 at;  // hit point when blocked
  };
  const Case cases[] = {
      {"across the wall", {-3, 0, -3}, {-3, 0, 3}, true, {-3, 0, -0.5f}},
      {"through the gap", {3, 0, -3}, {3, 0, 3}, false, {3, 0, 3}},
      {"along the floor", {-3, 0, -3}, {5, 0, -3}, false, {5, 0, -3}},
      {"out over the floor edge", {0, 0, 5}, {0, 0, 12}, true, {0, 0, 9.7f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NavMeshHit hit;
    // Raycast returns true when the way is blocked, so here true is the bad news, unlike in
    // SamplePosition.
    EXPECT_EQ(NavMesh::Raycast(k.from, k.to, hit), k.blocked);
    EXPECT_EQ(hit.hit, k.blocked);
    // When nothing is in the way, the hit position is the end of the ray, so the clear rows are
    // checked here as well.
    EXPECT_LT(Vector3::Distance(hit.position, k.at), 0.15f);
    // The start is lifted to the height of the hit, so the surface's small height error does not
    // count. For the ray across the wall this is 3 - 0.5 = 2.5 m.
    EXPECT_NEAR(hit.distance, Vector3::Distance(Vector3(k.from.x, hit.position.y, k.from.z), hit.position), 0.1f);
    if (k.blocked) {
      // A dot product below -0.9 keeps the normal within about 26 degrees of pointing straight
      // back along the ray.
      EXPECT_LT(Vector3::Dot(hit.normal, (k.to - k.from).normalized()), -0.9f) << "normal faces the ray";
    }
  }
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::Raycast({0, 0, 60}, {0, 0, 70}, hit)) << "a source off the mesh is blocked";
}

TEST_F(NavMeshQueries, ClosestEdgeIsTheWallSide) {
  NavMeshHit hit;
  // The wall's border at z = -0.5 is 2.5 m from the source at z = -3, and the nearest point on it
  // has the source's own x.
  ASSERT_TRUE(NavMesh::FindClosestEdge({-4, 0, -3}, hit));
  EXPECT_NEAR(hit.position.z, -0.5f, 0.1f);
  EXPECT_NEAR(hit.position.x, -4, 0.1f);
  EXPECT_NEAR(hit.distance, 2.5f, 0.1f);
  EXPECT_LT(hit.normal.z, -0.9f) << "points from the edge towards the source";
}

TEST_F(NavMeshQueries, RemovedDataAnswersNoMore) {
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({5, 0, 5}, hit, 1));
  NavMesh::RemoveNavMeshData(instance);
  // The handle itself shows that its data is gone, so a kept handle can be tested before use.
  EXPECT_FALSE(instance.valid());
  EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 1));
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({5, 0, 5}, {5, 0, -5}, NavMesh::AllAreas, path));

  // The same data can be added again (each instance keeps its own copy).
  const NavMeshDataInstance again = NavMesh::AddNavMeshData(data);
  const NavMeshDataInstance twice = NavMesh::AddNavMeshData(data);
  EXPECT_TRUE(again.valid() && twice.valid());
  // Two instances now cover the same ground. Removing one must leave the other answering, as the
  // path query below shows.
  NavMesh::RemoveNavMeshData(again);
  EXPECT_TRUE(NavMesh::CalculatePath({5, 0, 5}, {5, 0, -5}, NavMesh::AllAreas, path));
}

// A 20 x 20 floor of area 0 with a 4 x 12 patch of area 5 laid flush on top across the straight route.
TEST(NavMeshAreas, MasksExcludeAndCostsSteer) {
  World world;
  std::vector<Vector3> v;
  std::vector<int> idx, areas;
  NavMeshBuilder::AddBox(v, idx, {0, -0.1f, 0}, {20, 0.2f, 20});
  // There is one area per triangle, and resize fills only the new entries. Called after each box,
  // it gives the floor's triangles area 0 and the patch's area 5; with the order changed, the
  // areas would land on the wrong triangles.
  areas.resize(idx.size() / 3, 0);
  NavMeshBuilder::AddBox(v, idx, {0, -0.1f, 0}, {4, 0.2f, 12});
  areas.resize(idx.size() / 3, 5);
  NavMesh::AddNavMeshData(NavMeshBuilder::Build(v, idx, {}, areas));
  // The patch's outline seen from above: 4 wide in x and 12 long in z, centred on the origin.
  const navtest::Footprint patch{-2, 2, -6, 6};

  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f));
  // Both boxes have their top at y = 0, so this shows that the patch's area wins where they
  // overlap.
  EXPECT_EQ(hit.mask, 1 << 5);
  // With the patch masked out, the nearest floor of area 0 is 2 m away, well past the 0.5 m reach.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, 1 << 0)) << "patch masked out";

  // Compares each corner with the one before it, so a path of fewer than two corners crosses
  // nothing.
  const auto crossesPatch = [&](const NavMeshPath& p) {
    for (size_t i = 1; i < p.corners().size(); ++i)
      if (patch.Crosses(p.corners()[i - 1], p.corners()[i])) return true;
    return false;
  };
  struct Case {
    const char* what;
    float patchCost;
    int mask;
    bool straight;
  };
  // Straight ahead is 16 m, of which 12 m lie on the patch. At cost 10 that counts as 4 + 120 =
  // 124, while the way round its corners is only about 17.7 m. In the last row the mask closes the
  // patch, whatever its cost.
  const Case cases[] = {
      {"equal costs go straight over the patch", 1, NavMesh::AllAreas, true},
      {"a dear patch is walked around", 10, NavMesh::AllAreas, false},
      {"a masked patch is walked around", 1, 1 << 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cost is set through a static call and outlasts a query, so each row sets its own and
    // does not rely on the row before.
    NavMesh::SetAreaCost(5, k.patchCost);
    EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(5), k.patchCost);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, k.mask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);
    // Two corners are just the start and the end, that is, a straight line.
    EXPECT_EQ(path.corners().size() == 2, k.straight);
    EXPECT_EQ(crossesPatch(path), k.straight);
  }
}

TEST(NavMeshBuild, BadInputLogsAndGivesNull) {
  World world;
  std::vector<Vector3> box;
  std::vector<int> boxIndices;
  NavMeshBuilder::AddBox(box, boxIndices, {0, 0, 0}, {10, 1, 10});
  const std::vector<Vector3> wall{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  // The quad stands upright in the plane z = 0. Both windings are listed, so the failure comes
  // from the steepness and not from triangles facing the wrong way.
  const std::vector<int> wallIndices{0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  std::vector<int> ragged = boxIndices;
  // One index short, so the last triangle is incomplete.
  ragged.pop_back();
  std::vector<int> outOfRange = boxIndices;
  // The first index past the box's eight corners, numbered 0 to 7.
  outOfRange[4] = 8;
  NavMeshBuildSettings tinyCells;
  tinyCells.cellSize = 0;

  struct Case {
    const char* what;
    // The rows only refer to their vertices and indices, so the vectors declared around the table
    // have to outlive it.
    const std::vector<Vector3>& vertices;
    const std::vector<int>& indices;
    NavMeshBuildSettings settings;
    const char* message;
  };
  const std::vector<Vector3> none;
  const std::vector<int> noIndices;
  const Case cases[] = {
      {"nothing at all", none, noIndices, {}, "no triangles"},
      {"vertices but no triangles", box, noIndices, {}, "no triangles"},
      {"a ragged index list", box, ragged, {}, "multiple of three"},
      {"an index past the vertices", box, outOfRange, {}, "out of range"},
      {"a zero cell size", box, boxIndices, tinyCells, "positive"},
      {"only a vertical quad, both windings", wall, wallIndices, {}, "walkable"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new capture for each row, so that an earlier row's message cannot satisfy this one.
    LogCapture cap;
    EXPECT_EQ(NavMeshBuilder::Build(k.vertices, k.indices, k.settings), nullptr);
    EXPECT_GE(cap.Count(LogLevel::Error, k.message), 1);
  }
  LogCapture cap;
  const auto good = NavMeshBuilder::Build(box, boxIndices);
  ASSERT_NE(good, nullptr);
  EXPECT_GT(good->polygonCount(), 0);
  // Good input must bake without logging an error, which shows that the messages above come from
  // the bad input.
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

}  // namespace
