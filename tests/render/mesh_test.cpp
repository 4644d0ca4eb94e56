/*
 * Checks how a Mesh keeps triangles in sub-meshes and derives boxes, normals and tangents from its
 * vertices. Vertices have to be filled first, because SetTriangles and SetIndices check indices
 * against them; the Recalculate calls then derive data that is compared with values worked out by
 * hand. Tangents also need a normal and a UV per vertex. Refused input should return false, log an
 * error and leave the mesh as it was, and a LogCapture around the call makes the error countable.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// Vertex i sits at (i, 0, 0), so the x range of a box tells which indices went into it. The name
// matters too: the rejection test looks for "mesh test" in the log.
std::shared_ptr<Mesh> MeshWithVertices(int count) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "test";
  for (int i = 0; i < count; ++i) mesh->vertices.push_back({float(i), 0.0f, 0.0f});
  return mesh;
}

TEST(MeshTest, TrianglesRoundTripThroughBaseVertex) {
  auto mesh = MeshWithVertices(10);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  // Callers pass and read back absolute indices; only the stored ones are relative. With base
  // vertex 5, index 5 is stored as 0 and 9 as 4, and GetTriangles adds the 5 again.
  ASSERT_TRUE(mesh->SetTriangles({5, 6, 7, 7, 8, 9}, 1, 5));
  EXPECT_EQ(mesh->subMeshCount(), 2);
  EXPECT_EQ(mesh->subMeshes[1].baseVertex, 5);
  EXPECT_EQ(mesh->subMeshes[1].indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{5, 6, 7, 7, 8, 9}));
  EXPECT_EQ(mesh->triangleCount(), 3);
  // Reading a sub-mesh that does not exist gives an empty list.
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
  // With 70000 vertices the last valid index is 69999, so 70000 is the first bad one. Index 4
  // under base vertex 5 would be stored as -1. Sub-mesh 2 is refused while only sub-mesh 0 exists:
  // a call may add the next one, as the last line of the test does with 1, but not leave a gap.
  const Case cases[] = {
      {"past the last vertex", {0, 1, 70000}, 0, 0},
      {"negative", {-1, 0, 1}, 0, 0},
      {"below the base vertex", {4, 5, 6}, 0, 5},
      {"not whole triangles", {0, 1}, 0, 0},
      {"sub-mesh past the end", {0, 1, 2}, 2, 0},
  };
  auto mesh = MeshWithVertices(70000);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  for (const Case& c : cases) {
    // A new capture for each case keeps earlier errors out of the count.
    LogCapture cap;
    EXPECT_FALSE(mesh->SetTriangles(c.triangles, c.sub, c.baseVertex)) << c.what;
    EXPECT_EQ(cap.Count(LogLevel::Error, "mesh test"), 1) << c.what;
    EXPECT_EQ(mesh->subMeshCount(), 1) << c.what;
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2})) << c.what;
  }
  // The far end of the 16-bit window is fine.
  EXPECT_TRUE(mesh->SetTriangles({1, 2, 65536}, 1, 1));
}

TEST(MeshTest, IndicesKeepSixteenBitsOnlyWhileTheyFit) {
  // The format follows from the index minus the base vertex, not from the index itself: 69999 -
  // 69000 = 999 fits 16 bits, while 69999 - 1 = 69998 does not. 65535 is the largest offset that
  // still fits.
  const struct {
    const char* what;
    std::vector<uint32_t> indices;
    int baseVertex;
    IndexFormat format;
  } cases[] = {
      {"small", {0, 1, 2}, 0, IndexFormat::UInt16},
      {"the top of the 16-bit range", {0, 1, 65535}, 0, IndexFormat::UInt16},
      {"one past it", {0, 1, 65536}, 0, IndexFormat::UInt32},
      {"far, but near its base vertex", {69000, 69001, 69999}, 69000, IndexFormat::UInt16},
      {"far from its base vertex", {1, 2, 69999}, 1, IndexFormat::UInt32},
  };
  // One mesh and one sub-mesh serve all cases, so the format has to be chosen anew on each call:
  // after "one past it" has widened it to 32 bits, the next case must bring it back to 16.
  auto mesh = MeshWithVertices(70000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mesh->SetIndices(c.indices, 0, c.baseVertex));
    EXPECT_EQ(mesh->subMeshes[0].indexFormat(), c.format);
    EXPECT_EQ(mesh->GetIndices(0), c.indices) << "never cut to 16 bits";
    EXPECT_EQ(mesh->GetTriangles(0), std::vector<int>(c.indices.begin(), c.indices.end()));
    // The copy needs the base vertex as well as the stored offsets, or its absolute indices would
    // come out too low.
    std::shared_ptr<Mesh> copy = mesh->Clone();
    EXPECT_EQ(copy->GetIndices(0), c.indices);
    EXPECT_EQ(copy->subMeshes[0].indexFormat(), c.format);
  }
}

TEST(MeshTest, SubMeshBoundsFitTheVerticesItsTrianglesUse) {
  auto mesh = MeshWithVertices(10);  // (i, 0, 0)
  // Raised before the triangles are set, since setting them is what computes the sub-mesh box
  // here. Only sub-mesh 1 uses vertex 7, so y = 3 must show in its box and not in that of sub-mesh
  // 0.
  mesh->vertices[7].y = 3;
  ASSERT_TRUE(mesh->SetTriangles({2, 3, 4}, 0));
  ASSERT_TRUE(mesh->SetTriangles({5, 6, 7}, 1, 5));
  EXPECT_EQ(mesh->subMeshes[0].bounds.min(), Vector3(2, 0, 0));
  EXPECT_EQ(mesh->subMeshes[0].bounds.max(), Vector3(4, 0, 0));
  EXPECT_EQ(mesh->subMeshes[1].bounds.max(), Vector3(7, 3, 0));
  // Writing to vertices directly needs a RecalculateBounds afterwards, which refreshes the
  // sub-mesh boxes along with the mesh's own. Vertex 3 belongs to sub-mesh 0, so that box now
  // reaches down to y = -1.
  mesh->vertices[3] = {2, -1, 0};
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->subMeshes[0].bounds.min(), Vector3(2, -1, 0));
  EXPECT_EQ(mesh->bounds.max(), Vector3(9, 3, 0)) << "the mesh's own box still holds every vertex";
  // An empty index list is valid input and leaves a box of no size.
  ASSERT_TRUE(mesh->SetIndices({}, 0));
  EXPECT_EQ(mesh->subMeshes[0].bounds.size(), Vector3::zero);
}

// Each edit below goes into a different container of the copy, so one that was shared instead of
// copied would show up in the original.
TEST(MeshTest, CloneIsDeep) {
  auto mesh = MeshWithVertices(3);
  mesh->boneWeights.resize(3);
  mesh->bindposes.push_back(Matrix4x4::identity);
  ASSERT_TRUE(mesh->SetTriangles({0, 1, 2}, 0));
  std::shared_ptr<Mesh> copy = mesh->Clone();
  copy->vertices[0] = {9, 9, 9};
  copy->subMeshes[0].SetIndices({2, 1, 2});
  copy->bindposes[0](0, 3) = 5.0f;
  EXPECT_EQ(mesh->vertices[0], Vector3(0, 0, 0));
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh->bindposes[0], Matrix4x4::identity);
  EXPECT_EQ(copy->name, "test");
}

TEST(MeshTest, BoundsFitVertices) {
  Mesh mesh;
  // Without vertices there is nothing to fit, and the result is an empty box at the origin.
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.center, Vector3::zero);
  EXPECT_EQ(mesh.bounds.extents, Vector3::zero);

  // Each axis is fitted on its own: x runs -1..3, y 0..4 and z -2..2, so no single vertex is the
  // minimum corner.
  mesh.vertices = {{-1, 0, 2}, {3, 4, -2}, {0, 1, 0}};
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.bounds.min(), Vector3(-1, 0, -2));
  EXPECT_EQ(mesh.bounds.max(), Vector3(3, 4, 2));
  EXPECT_EQ(mesh.bounds.center, Vector3(1, 2, 0));
  // The border counts as inside: (3, 4, -2) is itself a corner of the box. The two points after
  // this loop lie 0.01 beyond a face.
  for (const Vector3& v : mesh.vertices) EXPECT_TRUE(mesh.bounds.Contains(v));
  EXPECT_FALSE(mesh.bounds.Contains({3.01f, 2, 0}));
  EXPECT_FALSE(mesh.bounds.Contains({1, 2, -2.01f}));
}

TEST(BoundsTest, EncapsulateGrowsOnlyWhereNeeded) {
  // The constructor takes a centre and a full size, so size 2 reaches from -1 to 1.
  Bounds b({0, 0, 0}, {2, 2, 2});
  b.Encapsulate(Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(1, 1, 1));
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  // This box spans y -6..-4 and only -0.5..0.5 in x and z, so nothing but the lower y side moves.
  b.Encapsulate(Bounds({0, -5, 0}, {1, 2, 1}));
  EXPECT_EQ(b.min(), Vector3(-1, -6, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  EXPECT_EQ(b.size(), Vector3(4, 7, 2));
}

TEST(MeshTest, RecalculatedNormalsFaceOutAndWeighByArea) {
  // A tent: two triangles meeting at the ridge 0-1, seen from above; the left one twice as wide.
  Mesh m;
  m.name = "tent";
  m.vertices = {{0, 1, 0}, {0, 1, 1}, {-2, 0, 0}, {1, 0, 0}, {5, 5, 5}};
  // The winding decides which way a normal points. For 0, 2, 1, Cross(b - a, c - a) = (-2, -1, 0)
  // x (0, 0, 1) = (-1, 2, 0), up and to the left; for 0, 1, 3 it is (1, 1, 0).
  ASSERT_TRUE(m.SetTriangles({0, 2, 1, 0, 1, 3}, 0));
  m.RecalculateNormals();
  ASSERT_EQ(m.normals.size(), 5u);
  // Vertices 2 and 3 belong to one triangle each and so keep that face's normal unblended.
  const Vector3 left = Vector3(-1, 2, 0).normalized(), right = Vector3(1, 1, 0).normalized();
  EXPECT_LT(Vector3::Distance(m.normals[2], left), 1e-5f);
  EXPECT_LT(Vector3::Distance(m.normals[3], right), 1e-5f);
  // On the ridge: the left face's normal weighs by its area, sqrt(5), the right one's by sqrt(2).
  const Vector3 ridge = (left * std::sqrt(5.0f) + right * std::sqrt(2.0f)).normalized();
  // The unscaled cross products already carry the area: (-1, 2, 0) + (1, 1, 0) = (0, 3, 0), so the
  // ridge normal points straight up. Averaging unit normals would tilt it.
  EXPECT_LT(Vector3::Distance(m.normals[0], ridge), 1e-5f);
  EXPECT_LT(Vector3::Distance(m.normals[1], ridge), 1e-5f);
  EXPECT_EQ(m.normals[4], Vector3::zero) << "a vertex no triangle uses";
}

// ------------------------------------------------------------------------------------------------------------
// Tangents.

void ExpectTangent(const Vector4& got, Vector3 xyz, float w) {
  EXPECT_NEAR(got.x, xyz.x, 1e-5f);
  EXPECT_NEAR(got.y, xyz.y, 1e-5f);
  EXPECT_NEAR(got.z, xyz.z, 1e-5f);
  // w is a sign, so it is compared exactly while the direction gets a tolerance.
  EXPECT_EQ(got.w, w);
}

// A unit quad in z = 0 facing -z (towards a camera looking along +z), corners (0,0) (1,0) (0,1) (1,1).
Mesh Quad(const std::array<Vector2, 4>& uv, Vector3 normal = {0, 0, -1}) {
  Mesh m;
  m.name = "quad";
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.normals.assign(4, normal.normalized());
  m.uv.assign(uv.begin(), uv.end());
  // Both triangles wind so that their cross product points along -z. EXPECT is used because ASSERT
  // can only return from a void function.
  EXPECT_TRUE(m.SetTriangles({0, 2, 1, 2, 3, 1}, 0));
  return m;
}

TEST(MeshTangentsTest, QuadTangentsFollowIncreasingUAndCarryHandedness) {
  const Vector3 x{1, 0, 0};
  // Triangle 0, 2, 1 has u along (1, 0, 0) and triangle 2, 3, 1 along (2, -1, 0). They are summed
  // before normalizing, which gives (3, -1, 0).
  const Vector3 shared = Vector3(3, -1, 0).normalized();
  // w makes Cross(normal, tangent) * w point where v grows. For normal -z and tangent x the cross
  // product is -y, so v along +y needs -1; mirroring u turns the tangent and with it the sign.
  const struct {
    const char* layout;
    std::array<Vector2, 4> uv;
    Vector3 normal;
    std::array<Vector3, 4> tangent;
    float w;
  } cases[] = {
      {"u along x, v along y", {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {0, 0, -1}, {x, x, x, x}, -1},
      {"tiled twice by three", {{{0, 0}, {2, 0}, {0, 3}, {2, 3}}}, {0, 0, -1}, {x, x, x, x}, -1},
      {"mirrored in u", {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}}, {0, 0, -1}, {-x, -x, -x, -x}, 1},
      {"turned a quarter: u along y, v along -x",
       {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}, {0, 0, -1}, {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}}, -1},
      {"normal tilted towards x: tangent bent to stay perpendicular",
       {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {0.6f, 0, -0.8f}, {{{0.8f, 0, 0.6f}, {0.8f, 0, 0.6f}, {0.8f, 0, 0.6f}, {0.8f, 0, 0.6f}}}, -1},
      // The second triangle's u runs along (2, -1); corners 1 and 2 belong to both and average them.
      {"shared corners average their triangles", {{{0, 0}, {1, 0}, {0, 1}, {0, 2}}}, {0, 0, -1},
       {x, shared, shared, Vector3(2, -1, 0).normalized()}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // The normal need not match the flat quad. For (0.6, 0, -0.8), taking the part along the
    // normal out of x leaves (0.64, 0, 0.48), which normalizes to (0.8, 0, 0.6).
    Mesh m = Quad(c.uv, c.normal);
    ASSERT_TRUE(m.RecalculateTangents());
    ASSERT_EQ(m.tangents.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ExpectTangent(m.tangents[i], c.tangent[i], c.w);
    }
  }
}

TEST(MeshTangentsTest, CubeFacesGetTheirOwnTangentsAndHandedness) {
  // Per face: normal, the directions u and v grow in, and the handedness that gives.
  const struct {
    Vector3 normal, u, v;
    float w;
  } faces[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, -1},   // front
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, -1},   // back
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, -1},    // right
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, -1},  // left
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, -1},    // top
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 1},    // bottom, laid out mirrored
  };
  Mesh cube;
  cube.name = "cube";
  std::vector<int> tris;
  for (const auto& f : faces) {
    // Taken before this face adds its four vertices, so it is the index of its first corner. Faces
    // share no vertices, which keeps tangents from being averaged across the cube's edges.
    const int base = static_cast<int>(cube.vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      // Bit 0 of the corner steps along u and bit 1 along v, so corner 2 is (0, 1).
      const float s = static_cast<float>(corner & 1), t = static_cast<float>(corner >> 1);
      cube.vertices.push_back(f.normal * 0.5f + f.u * (s - 0.5f) + f.v * (t - 0.5f));
      cube.normals.push_back(f.normal);
      cube.uv.push_back({s, t});
    }
    // Clockwise from the front: Cross(b - a, c - a) along the normal.
    const bool vu = Vector3::Dot(Vector3::Cross(f.v, f.u), f.normal) > 0;
    // Order 0, 2, 1 has b - a along v and c - a along u, so it fits when Cross(v, u) points
    // outward. For the bottom face that product is +y against a normal of -y, and the other order
    // is taken.
    for (int i : vu ? std::array{0, 2, 1, 2, 3, 1} : std::array{0, 1, 2, 2, 1, 3}) tris.push_back(base + i);
  }
  ASSERT_TRUE(cube.SetTriangles(tris, 0));
  ASSERT_TRUE(cube.RecalculateTangents());
  ASSERT_EQ(cube.tangents.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    const auto& f = faces[i / 4];
    ExpectTangent(cube.tangents[i], f.u, f.w);
    const Vector3 t(cube.tangents[i].x, cube.tangents[i].y, cube.tangents[i].z);
    // Both vectors have length 1, so a dot product of 1 means the same direction, not merely the
    // same side.
    EXPECT_NEAR(Vector3::Dot(Vector3::Cross(f.normal, t) * cube.tangents[i].w, f.v), 1, 1e-5f)
        << "the bitangent rebuilt from normal, tangent and w is the v direction";
  }
}

TEST(MeshTangentsTest, MissingDataIsRefusedAndFlatUVsStillGiveUsableTangents) {
  LogCapture cap;
  Mesh noUV = Quad({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}});
  // Three UVs for four vertices: a partly filled array is refused like an absent one. The single
  // tangent set next is a marker that would be replaced if the call wrote anything.
  noUV.uv.pop_back();
  noUV.tangents = {Vector4(0, 0, 1, 1)};
  EXPECT_FALSE(noUV.RecalculateTangents());
  EXPECT_EQ(noUV.tangents.size(), 1u) << "left as it was";
  Mesh noNormals = Quad({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}});
  noNormals.normals.clear();
  EXPECT_FALSE(noNormals.RecalculateTangents());
  EXPECT_EQ(cap.Count(LogLevel::Error, "tangents need a normal and a UV per vertex"), 2);

  // Every corner at one UV, and a vertex no triangle uses: any unit tangent across the surface will do.
  Mesh flat = Quad({{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}});
  // Normals and UVs have to grow with the vertices, or the call would be refused. The different
  // normal checks that a fallback tangent suits its own vertex.
  flat.vertices.push_back({5, 5, 0});
  flat.normals.push_back({0, 1, 0});
  flat.uv.push_back({0, 0});
  ASSERT_TRUE(flat.RecalculateTangents());
  ASSERT_EQ(flat.tangents.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const Vector3 t(flat.tangents[i].x, flat.tangents[i].y, flat.tangents[i].z);
    EXPECT_NEAR(t.magnitude(), 1, 1e-5f) << i;
    EXPECT_NEAR(Vector3::Dot(t, flat.normals[i]), 0, 1e-5f) << i;
    // With no direction for v to grow in, either sign is accepted.
    EXPECT_EQ(std::abs(flat.tangents[i].w), 1) << i;
  }
}

}  // namespace
}  // namespace engine
