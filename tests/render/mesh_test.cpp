#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

std::shared_ptr<Mesh> MeshWithVertices(int count) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "test";
  for (int i = 0; i < count; ++i) mesh->vertices.push_back({float(i), 0.0f, 0.0f});
  return mesh;
}

TEST(MeshTest, TrianglesRoundTripThroughBaseVertex) {
  auto mesh = MeshWithVertices(10);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  ASSERT_TRUE(mesh->SetTriangles({5, 6, 7, 7, 8, 9}, 1, 5));
  EXPECT_EQ(mesh->subMeshCount(), 2);
  EXPECT_EQ(mesh->subMeshes[1].baseVertex, 5);
  EXPECT_EQ(mesh->subMeshes[1].indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{5, 6, 7, 7, 8, 9}));
  EXPECT_EQ(mesh->triangleCount(), 3);
  EXPECT_TRUE(mesh->GetTriangles(2).empty());

  // Replacing one sub-mesh leaves the other alone.
  ASSERT_TRUE(mesh->SetTriangles({3, 4, 5}, 0));
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{5, 6, 7, 7, 8, 9}));
}

TEST(MeshTest, SetTrianglesRejectsBadInputAndKeepsTheMesh) {
  struct Case {
    const char* what;
    std::vector<int> triangles;
    int sub;
    int baseVertex;
  };
  const Case cases[] = {
      {"past the last vertex", {0, 1, 70000}, 0, 0},
      {"negative", {-1, 0, 1}, 0, 0},
      {"below the base vertex", {4, 5, 6}, 0, 5},
      {"beyond 16 bits from the base", {0, 1, 65536}, 0, 0},
      {"not whole triangles", {0, 1}, 0, 0},
      {"sub-mesh past the end", {0, 1, 2}, 2, 0},
  };
  auto mesh = MeshWithVertices(70000);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  for (const Case& c : cases) {
    LogCapture cap;
    EXPECT_FALSE(mesh->SetTriangles(c.triangles, c.sub, c.baseVertex)) << c.what;
    EXPECT_EQ(cap.Count(LogLevel::Error, "mesh test"), 1) << c.what;
    EXPECT_EQ(mesh->subMeshCount(), 1) << c.what;
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2})) << c.what;
  }
  // The far end of the 16-bit window is fine.
  EXPECT_TRUE(mesh->SetTriangles({1, 2, 65536}, 1, 1));
}

TEST(MeshTest, CloneIsDeep) {
  auto mesh = MeshWithVertices(3);
  mesh->boneWeights.resize(3);
  mesh->bindposes.push_back(Matrix4x4::identity);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  std::shared_ptr<Mesh> copy = mesh->Clone();
  copy->vertices[0] = {9, 9, 9};
  copy->subMeshes[0].indices[0] = 2;
  copy->bindposes[0](0, 3) = 5.0f;
  EXPECT_EQ(mesh->vertices[0], Vector3(0, 0, 0));
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh->bindposes[0], Matrix4x4::identity);
  EXPECT_EQ(copy->name, "test");
}

TEST(MeshTest, BoundsFitVertices) {
  Mesh mesh;
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.center, Vector3::zero);
  EXPECT_EQ(mesh.bounds.extents, Vector3::zero);

  mesh.vertices = {{-1, 0, 2}, {3, 4, -2}, {0, 1, 0}};
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.min(), Vector3(-1, 0, -2));
  EXPECT_EQ(mesh.bounds.max(), Vector3(3, 4, 2));
  EXPECT_EQ(mesh.bounds.center, Vector3(1, 2, 0));
  for (const Vector3& v : mesh.vertices) EXPECT_TRUE(mesh.bounds.Contains(v));
  EXPECT_FALSE(mesh.bounds.Contains({3.01f, 2, 0}));
  EXPECT_FALSE(mesh.bounds.Contains({1, 2, -2.01f}));
}

TEST(BoundsTest, EncapsulateGrowsOnlyWhereNeeded) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  b.Encapsulate(Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(1, 1, 1));
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  b.Encapsulate(Bounds({0, -5, 0}, {1, 2, 1}));
  EXPECT_EQ(b.min(), Vector3(-1, -6, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  EXPECT_EQ(b.size(), Vector3(4, 7, 2));
}

}  // namespace
}  // namespace engine
