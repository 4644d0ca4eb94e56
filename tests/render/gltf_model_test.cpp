/*
 * Checks the glTF loader against a committed humanoid, a tiny hand-written model and a set of
 * broken files. The humanoid tests share one model, loaded once for the suite, and judge its
 * skeleton, weights, winding and proportions. A separate test runs the generator twice and
 * compares its output with the committed files. TriangleModel writes a .gltf and .bin pair whose
 * numbers are known, so the conversion from glTF's right-handed frame can be checked value by
 * value, and its node list can be swapped to provoke errors. WorldMatrices serves both groups by
 * composing node transforms up the parent chain.
 */
#include "engine/render/gltf_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/math/matrix4x4.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::string kHumanoidPath = std::string(SANDBOX_CONTENT_DIR) + "/Models/Humanoid.gltf";

/// A fresh folder per test, so tests can run in parallel.
fs::path TestDir() {
  // Must be called from inside a running test, as there is no current test info otherwise.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / "render_tests" / (std::string(info->test_suite_name()) + "." + info->name());
  // Wiping first keeps files of an earlier run from being mistaken for new output. A second call
  // in the same test would delete what the first folder held, so callers keep the returned path.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps the bytes as they are, which the exact comparisons need. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the file is flushed before a
// loader opens it.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// World matrices of all nodes, parents first or not.
std::vector<Matrix4x4> WorldMatrices(const ModelData& model) {
  std::vector<Matrix4x4> world(model.nodes.size());
  std::vector<bool> done(model.nodes.size(), false);
  // A lambda cannot name itself, so it is handed in as self. Parents are resolved on demand and
  // remembered in done, which lets nodes come in any order. The parent links must be free of loops
  // or the recursion would not end. The returned references stay valid because world has its full
  // size from the start.
  auto resolve = [&](auto& self, int i) -> const Matrix4x4& {
    const ModelNode& n = model.nodes[size_t(i)];
    if (!done[size_t(i)]) {
      const Matrix4x4 local = Matrix4x4::TRS(n.localPosition, n.localRotation, n.localScale);
      // Parent on the left: a point goes through the node's own transform first, then up the
      // chain.
      world[size_t(i)] = n.parent < 0 ? local : self(self, n.parent) * local;
      done[size_t(i)] = true;
    }
    return world[size_t(i)];
  };
  for (size_t i = 0; i < model.nodes.size(); ++i) resolve(resolve, int(i));
  return world;
}

float MaxDifference(const Matrix4x4& a, const Matrix4x4& b) {
  float d = 0.0f;
  for (int i = 0; i < 16; ++i) d = std::max(d, std::abs(a.m[i] - b.m[i]));
  return d;
}

// Gives the first node with that name, or -1. Check the result before using it as an index.
int FindNode(const ModelData& model, const std::string& name) {
  for (size_t i = 0; i < model.nodes.size(); ++i)
    if (model.nodes[i].name == name) return int(i);
  return -1;
}

// ------------------------------------------------------------------------------------------------------------
// The committed character.

class HumanoidTest : public ::testing::Test {
 protected:
  // A failed ASSERT here only leaves this function, so model_ stays null; the check in SetUp then
  // fails the test before its body can dereference it. The tests share the model and must not
  // change it.
  static void SetUpTestSuite() {
    auto loaded = LoadGltfModel(kHumanoidPath);
    ASSERT_TRUE(loaded.has_value()) << kHumanoidPath;
    model_ = new ModelData(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(model_, nullptr); }

  // Turns a node name into a bone number, its place in skinJoints. Bone weights and bind poses use
  // this number, not the node index. Gives -1 for a node that is not a joint.
  static int BoneOf(const std::string& name) {
    const int node = FindNode(*model_, name);
    for (size_t b = 0; b < model_->skinJoints.size(); ++b)
      if (model_->skinJoints[b] == node) return int(b);
    return -1;
  }
  // The node must exist, since FindNode's -1 would turn into a huge index. All transforms are
  // composed again at each call.
  Vector3 WorldPosition(const std::string& name) const {
    return WorldMatrices(*model_)[size_t(FindNode(*model_, name))].GetPosition();
  }

  static ModelData* model_;
};
ModelData* HumanoidTest::model_ = nullptr;

TEST_F(HumanoidTest, SkeletonHasEveryBoneUnderTheRightParent) {
  const std::pair<const char*, const char*> expected[] = {
      {"Humanoid", ""},
      {"Hips", "Humanoid"},
      {"Spine", "Hips"},
      {"Chest", "Spine"},
      {"Neck", "Chest"},
      {"Head", "Neck"},
      {"LeftUpperArm", "Chest"},
      {"LeftLowerArm", "LeftUpperArm"},
      {"LeftHand", "LeftLowerArm"},
      {"RightUpperArm", "Chest"},
      {"RightLowerArm", "RightUpperArm"},
      {"RightHand", "RightLowerArm"},
      {"LeftUpperLeg", "Hips"},
      {"LeftLowerLeg", "LeftUpperLeg"},
      {"LeftFoot", "LeftLowerLeg"},
      {"RightUpperLeg", "Hips"},
      {"RightLowerLeg", "RightUpperLeg"},
      {"RightFoot", "RightLowerLeg"},
  };
  // An empty parent name stands for a root. Humanoid is a plain node above the skeleton, so it is
  // excused from being a joint.
  for (const auto& [name, parent] : expected) {
    const int node = FindNode(*model_, name);
    ASSERT_GE(node, 0) << name;
    const int p = model_->nodes[size_t(node)].parent;
    EXPECT_EQ(p < 0 ? std::string() : model_->nodes[size_t(p)].name, parent) << name;
    if (std::string(name) != "Humanoid") {
      EXPECT_GE(BoneOf(name), 0) << name << " is not a skin joint";
    }
  }
  // The table has 18 rows, less Humanoid makes 17. As the names differ, this also rules out joints
  // the table does not list.
  EXPECT_EQ(model_->skinJoints.size(), 17u);
  EXPECT_EQ(model_->nodes[size_t(model_->rootBone)].name, "Hips");
}

TEST_F(HumanoidTest, MeshHasSubMeshesOfTheRightSize) {
  const Mesh& mesh = *model_->mesh;
  EXPECT_GE(mesh.triangleCount(), 2000);
  EXPECT_LE(mesh.triangleCount(), 10000);
  ASSERT_GE(mesh.subMeshCount(), 2);
  EXPECT_EQ(model_->materials, (std::vector<std::string>{"Skin", "Clothes"}));
  // Vertex attributes are parallel arrays, so their lengths must agree, while bind poses run
  // parallel to the skin's joints.
  const size_t n = mesh.vertices.size();
  EXPECT_EQ(mesh.normals.size(), n);
  EXPECT_EQ(mesh.uv.size(), n);
  EXPECT_EQ(mesh.boneWeights.size(), n);
  EXPECT_EQ(mesh.bindposes.size(), model_->skinJoints.size());
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    EXPECT_NE(mesh.subMeshes[size_t(s)].indexCount(), 0u);
    // The cast turns a negative index into a huge one, so a single comparison covers both ends of
    // the range.
    for (int v : mesh.GetTriangles(s)) ASSERT_LT(size_t(v), n) << "sub-mesh " << s;
  }
}

TEST_F(HumanoidTest, WeightsAreNormalisedSortedAndNameRealBones) {
  const int bones = int(model_->skinJoints.size());
  const Mesh& mesh = *model_->mesh;
  for (size_t i = 0; i < mesh.boneWeights.size(); ++i) {
    const BoneWeight& w = mesh.boneWeights[i];
    const float weights[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
    const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
    ASSERT_NEAR(weights[0] + weights[1] + weights[2] + weights[3], 1.0f, 1e-5f) << "vertex " << i;
    for (int k = 0; k < 4; ++k) {
      ASSERT_GE(weights[k], 0.0f) << "vertex " << i;
      // Heaviest first, so boneIndex0 is a vertex's main bone; the foot and main-bone tests below
      // rely on that.
      if (k > 0) {
        ASSERT_GE(weights[k - 1], weights[k]) << "vertex " << i;
      }
      // Slots with zero weight are checked too: their index must still name a real bone.
      ASSERT_TRUE(index[k] >= 0 && index[k] < bones) << "vertex " << i;
    }
  }
}

TEST_F(HumanoidTest, TrianglesFaceOutwardInEngineSpace) {
  // Clockwise from the front: Cross(b - a, c - a) agrees with the vertex normals.
  const Mesh& mesh = *model_->mesh;
  int inward = 0, total = 0;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const std::vector<int> t = mesh.GetTriangles(s);
    for (size_t i = 0; i < t.size(); i += 3) {
      const Vector3 a = mesh.vertices[size_t(t[i])], b = mesh.vertices[size_t(t[i + 1])], c = mesh.vertices[size_t(t[i + 2])];
      const Vector3 face = Vector3::Cross(b - a, c - a);
      // A triangle with almost no area has a cross product too short to give a reliable direction.
      // The limit is on the squared length, so it stands for a length of 1e-7.
      if (face.sqrMagnitude() < 1e-14f) continue;
      // Only the sign of the dot product counts, so the sum of the three normals needs no scaling.
      const Vector3 n = mesh.normals[size_t(t[i])] + mesh.normals[size_t(t[i + 1])] + mesh.normals[size_t(t[i + 2])];
      ++total;
      if (Vector3::Dot(face, n) <= 0.0f) ++inward;
    }
  }
  // Keeps the test from passing because too many triangles were skipped.
  EXPECT_GT(total, 2000);
  EXPECT_EQ(inward, 0);
}

TEST_F(HumanoidTest, BindPosesInvertTheBoneWorldMatrices) {
  const std::vector<Matrix4x4> world = WorldMatrices(*model_);
  for (size_t b = 0; b < model_->skinJoints.size(); ++b) {
    // A bind pose takes mesh space to bone space and the joint's world matrix leads back, so
    // together they cancel out. The bone number b picks the bind pose, but the matrix is found
    // through the joint's node index.
    const Matrix4x4 product = model_->mesh->bindposes[b] * world[size_t(model_->skinJoints[b])];
    EXPECT_LT(MaxDifference(product, Matrix4x4::identity), 1e-4f) << model_->nodes[size_t(model_->skinJoints[b])].name;
  }
}

TEST_F(HumanoidTest, StandsUprightFacingForwardWithLeftAtMinusX) {
  const std::vector<Matrix4x4> world = WorldMatrices(*model_);
  EXPECT_NEAR(WorldPosition("Hips").y, 1.0f, 0.1f);
  EXPECT_GT(WorldPosition("Head").y, WorldPosition("Hips").y + 0.4f);
  EXPECT_GT(WorldPosition("Hips").y, WorldPosition("LeftFoot").y + 0.6f);
  for (const char* left : {"LeftUpperArm", "LeftHand", "LeftUpperLeg", "LeftFoot"}) {
    // Skipping four characters drops "Left": "LeftHand" gives "Hand" and then "RightHand".
    std::string right = std::string("Right") + (left + 4);
    EXPECT_LT(WorldPosition(left).x, -0.05f) << left;
    EXPECT_NEAR(WorldPosition(right).x, -WorldPosition(left).x, 1e-4f) << right;
  }
  // Bones point along their local +y: arms out sideways, legs down, feet to the front (+z).
  const std::pair<const char*, Vector3> along[] = {
      {"Spine", Vector3::up},           {"LeftUpperArm", Vector3::left}, {"RightLowerArm", Vector3::right},
      {"LeftLowerLeg", Vector3::down},  {"LeftFoot", Vector3::forward},  {"RightFoot", Vector3::forward},
  };
  for (const auto& [name, dir] : along) {
    // MultiplyVector leaves out the translation, giving the bone's y axis in world space. For unit
    // vectors a dot product above 0.99 allows a tilt of about 8 degrees.
    const Vector3 axis = world[size_t(FindNode(*model_, name))].MultiplyVector(Vector3::up);
    EXPECT_GT(Vector3::Dot(axis, dir), 0.99f) << name;
  }
  // The feet of the mesh reach further forward than back from the ankles.
  const Mesh& mesh = *model_->mesh;
  const int foot = BoneOf("LeftFoot");
  const float ankleZ = WorldPosition("LeftFoot").z;
  // Both start beyond any real position, so the first matching vertex replaces them. If no vertex
  // matched, front would stay at -1e9 and the check on it would fail.
  float front = -1e9f, back = 1e9f;
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    if (mesh.boneWeights[i].boneIndex0 == foot && mesh.boneWeights[i].weight0 > 0.9f) {
      front = std::max(front, mesh.vertices[i].z);
      back = std::min(back, mesh.vertices[i].z);
    }
  EXPECT_GT(front - ankleZ, 0.12f);
  EXPECT_LT(ankleZ - back, 0.1f);
}

TEST_F(HumanoidTest, VerticesSitAroundTheirMainBone) {
  // In bind space each firmly weighted vertex is close to its bone and, but for heels and end caps, on
  // the side the bone points to.
  const Mesh& mesh = *model_->mesh;
  const int hips = BoneOf("Hips");
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const BoneWeight& w = mesh.boneWeights[i];
    // Blended vertices near joints belong to no single bone, and the hips are left out altogether.
    if (w.weight0 < 0.99f || w.boneIndex0 == hips) continue;
    // The bind pose moves the vertex into its bone's own frame, where the joint is the origin and
    // the bone runs along +y. A negative y is therefore behind the joint.
    const Vector3 local = mesh.bindposes[size_t(w.boneIndex0)].MultiplyPoint3x4(mesh.vertices[i]);
    ASSERT_LT(local.magnitude(), 0.45f) << "vertex " << i;
    ASSERT_GT(local.y, -0.12f) << "vertex " << i << " behind the joint of bone " << w.boneIndex0;
  }
}

TEST_F(HumanoidTest, BoundsFitAPerson) {
  const Bounds& b = model_->mesh->bounds;
  EXPECT_GE(b.size().y, 1.6f);
  EXPECT_LE(b.size().y, 2.0f);
  EXPECT_NEAR(b.min().y, 0.0f, 0.02f);
  EXPECT_NEAR(b.center.x, 0.0f, 1e-3f);
  EXPECT_LT(b.size().z, 0.5f);
  for (const Vector3& v : model_->mesh->vertices) ASSERT_TRUE(b.Contains(v));
}

TEST(HumanoidGenTest, OutputIsDeterministicAndMatchesTheCommittedFiles) {
  const fs::path dir = TestDir();
  for (const char* run : {"a", "b"}) {
    // The quotes keep paths with spaces in one piece. The two runs write to separate folders, so
    // the second cannot overwrite the first.
    const std::string cmd = std::string("\"") + HUMANOID_GEN_PATH + "\" \"" + (dir / run).string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The size limits matter because two empty or missing files would compare as equal.
  const struct {
    const char* file;
    size_t minSize, maxSize;
  } outputs[] = {
      {"Models/Humanoid.gltf", 10000, 1000000},
      {"Templates/HumanoidRagdoll.json", 1000, 100000},
      {"Templates/HumanoidCharacter.json", 1000, 100000},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.file);
    const std::string a = ReadFile(dir / "a" / o.file);
    EXPECT_GT(a.size(), o.minSize);
    EXPECT_LT(a.size(), o.maxSize);
    // Comparing inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both files.
    EXPECT_TRUE(a == ReadFile(dir / "b" / o.file)) << "two runs differ";
    EXPECT_TRUE(a == ReadFile(fs::path(SANDBOX_CONTENT_DIR) / o.file)) << "content/" << o.file << " is stale: rerun humanoid_gen";
  }
}

// ------------------------------------------------------------------------------------------------------------
// A one-triangle model with two bones, off-axis transforms and unsorted weights.

struct TriangleModel {
  // Position and rotation repeat the Root entry in kNodes. Write computes the inverse bind
  // matrices from these fields, so the two must change together.
  Vector3 rootPosition{1, 2, 3};
  Quaternion rootRotation{0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};  // 90 degrees about +y
  float positions[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};  // counter-clockwise seen from +z
  float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // Four slots per vertex, in step with weights. Vertex 0 has its lighter bone first, vertex 1 has
  // weights that sum to 4, and vertex 2 hangs on bone 1 alone.
  uint16_t joints[12] = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  float weights[12] = {0.25f, 0.75f, 0, 0, 2, 2, 0, 0, 1, 0, 0, 0};
  // The fourth index is padding: three take 6 bytes, and 8 bytes bring the matrices to offset 152,
  // a multiple of 4.
  uint16_t indices[4] = {0, 1, 2, 0};
  // Filled by Write, so read them only after it has run.
  Matrix4x4 inverseBind[2];

  static constexpr const char* kNodes = R"([{"name":"Root","translation":[1,2,3],"rotation":[0,0.70710678,0,0.70710678],"children":[1]},
               {"name":"Child","translation":[0,1,0]},
               {"name":"Body","mesh":0,"skin":0}])";

  /// Writes name.gltf and name.bin; badJoint puts a bone index past the skin into the data, `nodes`
  /// replaces the node list.
  fs::path Write(const fs::path& dir, const std::string& name, bool badJoint = false, const char* nodes = kNodes) {
    const Matrix4x4 root = Matrix4x4::TRS(rootPosition, rootRotation, Vector3::one);
    // Repeats the Child entry of kNodes, one unit up from Root. The math here stays in the file's
    // frame, before any mirroring.
    const Matrix4x4 child = root * Matrix4x4::Translate({0, 1, 0});
    inverseBind[0] = root.inverse();
    inverseBind[1] = child.inverse();
    // Changing a copy leaves joints intact for the next Write on the same object.
    uint16_t j[12];
    std::memcpy(j, joints, sizeof j);
    // Slot 8 is the first of vertex 2 and carries its full weight. The skin has two joints, so 7
    // is out of range.
    if (badJoint) j[8] = 7;
    std::string bin;
    auto put = [&](const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); };
    // Order and sizes must match the bufferViews below: the blocks start at 0, 36, 72, 96, 144 and
    // 152 and end at 280. The index view claims 6 bytes, leaving out the padding.
    put(positions, 36);
    put(normals, 36);
    put(j, 24);
    put(weights, 48);
    put(indices, 8);
    put(inverseBind[0].m, 64);
    put(inverseBind[1].m, 64);
    WriteFile(dir / (name + ".bin"), bin);

    std::ostringstream json;
    json << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,2]}],
      "nodes":)" << nodes << R"(,
      "skins":[{"joints":[0,1],"inverseBindMatrices":5}],
      "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"JOINTS_0":2,"WEIGHTS_0":3},
                                             "indices":4,"material":0}]}],
      "materials":[{"name":"Paint"}],
      "buffers":[{"uri":")" << name << R"(.bin","byteLength":)" << bin.size() << R"(}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
                     {"buffer":0,"byteOffset":72,"byteLength":24},{"buffer":0,"byteOffset":96,"byteLength":48},
                     {"buffer":0,"byteOffset":144,"byteLength":6},{"buffer":0,"byteOffset":152,"byteLength":128}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,1],"max":[1,1,1]},
                   {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
                   {"bufferView":2,"componentType":5123,"count":3,"type":"VEC4"},
                   {"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"},
                   {"bufferView":4,"componentType":5123,"count":3,"type":"SCALAR"},
                   {"bufferView":5,"componentType":5126,"count":2,"type":"MAT4"}]})";
    const fs::path path = dir / (name + ".gltf");
    WriteFile(path, json.str());
    return path;
  }
};

TEST(GltfModelTest, ConvertsToTheLeftHandedFrame) {
  TriangleModel tri;
  const fs::path path = tri.Write(TestDir(), "tri");
  LogCapture cap;
  const std::optional<ModelData> model = LoadGltfModel(path.string());
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  ASSERT_EQ(model->nodes.size(), 3u);
  EXPECT_EQ(model->skinJoints, (std::vector<int>{0, 1}));
  EXPECT_EQ(model->rootBone, 0);
  EXPECT_EQ(model->nodes[1].parent, 0);
  EXPECT_EQ(model->materials, std::vector<std::string>{"Paint"});

  // Points mirror in z; the mirrored rotation turns the mirrored points the same way.
  const ModelNode& root = model->nodes[0];
  EXPECT_EQ(root.localPosition, Vector3(1, 2, -3));
  // In the file the quarter turn takes +z to +x and +x to -z. With z negated, that reads as back
  // to right and right to forward.
  EXPECT_LT(Vector3::Distance(root.localRotation * Vector3::back, Vector3::right), 1e-5f);
  EXPECT_LT(Vector3::Distance(root.localRotation * Vector3::right, Vector3::forward), 1e-5f);

  const Mesh& mesh = *model->mesh;
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.vertices[1], Vector3(1, 0, -1));
  EXPECT_EQ(mesh.normals[0], Vector3(0, 0, -1));
  const std::vector<int> t = mesh.GetTriangles(0);
  ASSERT_EQ(t.size(), 3u);
  // Mirroring z flips the normal to -z but leaves the cross product of the original vertex order
  // at +z, so the loader has to reverse the winding for the two to agree.
  const Vector3 face = Vector3::Cross(mesh.vertices[size_t(t[1])] - mesh.vertices[size_t(t[0])],
                                      mesh.vertices[size_t(t[2])] - mesh.vertices[size_t(t[0])]);
  EXPECT_GT(Vector3::Dot(face, mesh.normals[0]), 0.0f) << "winding not flipped";

  // Bind poses undo the converted bone matrices and map vertices as the mirrored originals.
  const std::vector<Matrix4x4> world = WorldMatrices(*model);
  for (size_t b = 0; b < 2; ++b) {
    // The joints are nodes 0 and 1, so here b serves as both bone and node index.
    EXPECT_LT(MaxDifference(mesh.bindposes[b] * world[b], Matrix4x4::identity), 1e-5f) << b;
    const float* p = tri.positions;
    // Floats 3 to 5 are vertex 1, (1, 0, 1) in the file. Mirroring before or after the bind pose
    // must lead to the same point.
    const Vector3 original = tri.inverseBind[b].MultiplyPoint3x4({p[3], p[4], p[5]});
    const Vector3 converted = mesh.bindposes[b].MultiplyPoint3x4(mesh.vertices[1]);
    EXPECT_LT(Vector3::Distance(converted, {original.x, original.y, -original.z}), 1e-5f) << b;
  }

  // Weights come back sorted, normalised, with their bones.
  const BoneWeight& w0 = mesh.boneWeights[0];
  EXPECT_EQ(w0.boneIndex0, 1);
  EXPECT_FLOAT_EQ(w0.weight0, 0.75f);
  EXPECT_EQ(w0.boneIndex1, 0);
  EXPECT_FLOAT_EQ(w0.weight1, 0.25f);
  // Equal weights of 2 and 2 are divided by their sum of 4, giving 0.5 each.
  EXPECT_FLOAT_EQ(mesh.boneWeights[1].weight0 + mesh.boneWeights[1].weight1, 1.0f);
  EXPECT_FLOAT_EQ(mesh.boneWeights[1].weight0, 0.5f);
  EXPECT_EQ(mesh.boneWeights[2].boneIndex0, 1);
  EXPECT_FLOAT_EQ(mesh.boneWeights[2].weight0, 1.0f);

  // The triangle is flat, so both corners of the box share z = -1.
  EXPECT_EQ(mesh.bounds.min(), Vector3(0, 0, -1));
  EXPECT_EQ(mesh.bounds.max(), Vector3(1, 1, -1));
}

TEST(GltfModelTest, BadFilesLogAnErrorAndGiveNoModel) {
  const fs::path dir = TestDir();
  TriangleModel tri;
  struct Case {
    const char* what;
    fs::path path;
    const char* reason;  // expected in the message besides the path
  };
  WriteFile(dir / "broken.gltf", R"({"asset": {"version": "2.0"}, "nodes": [ {"name": )");
  WriteFile(dir / "noskin.gltf", R"({"asset":{"version":"2.0"},"nodes":[{"name":"Lonely"}]})");
  // Kept in a named string because Write receives a bare pointer into it.
  const std::string deepNodes = R"([{"name":"Root","extras":)" + std::string(100000, '[') + std::string(100000, ']') +
                                R"(},{"name":"Child"},{"name":"Body","mesh":0,"skin":0}])";
  // The files share one folder, so each needs its own name. A float ends near 3.4e38 and a double
  // near 1.8e308, so 1e39 parses and fails at the narrowing, while 1e400 already fails in the
  // parser. Parent loops must be refused because walking up such a chain, as WorldMatrices does,
  // would not end.
  const Case cases[] = {
      {"missing file", dir / "nothing_here.gltf", "not found"},
      {"malformed JSON", dir / "broken.gltf", ""},
      {"no skin", dir / "noskin.gltf", "no skin"},
      {"bone index past the skin", tri.Write(dir, "badjoint", true), "bone 7"},
      // Node trees that are not trees.
      {"node its own child",
       tri.Write(dir, "selfchild", false, R"([{"name":"Root","children":[0,1]},{"name":"Child"},{"name":"Body","mesh":0,"skin":0}])"),
       "node 0 (Root) is its own ancestor"},
      {"two nodes each other's child",
       tri.Write(dir, "loop", false,
                 R"([{"name":"Root","children":[1]},{"name":"Child","children":[0]},{"name":"Body","mesh":0,"skin":0}])"),
       "is its own ancestor"},
      {"a node with two parents",
       tri.Write(dir, "twoparents", false,
                 R"([{"name":"Root","children":[1]},{"name":"Child"},{"name":"Body","mesh":0,"skin":0,"children":[1]}])"),
       "node 1 is a child of both node 0 and node 2"},
      // Numbers a float cannot hold, numbers no double holds, nesting too deep to read.
      {"a huge translation",
       tri.Write(dir, "huge", false, R"([{"name":"Root","translation":[0,1e39,0]},{"name":"Child"},{"name":"Body","mesh":0,"skin":0}])"),
       "node 0 translation: 1e+39 is out of range for a float"},
      {"an overflowing scale",
       tri.Write(dir, "overflow", false, R"([{"name":"Root","scale":[1,1,1e400]},{"name":"Child"},{"name":"Body","mesh":0,"skin":0}])"),
       "number overflow"},
      {"deep extras",
       tri.Write(dir, "deep", false, deepNodes.c_str()), "nested deeper than 256 levels"},
      {"a missing child",
       tri.Write(dir, "missingchild", false, R"([{"name":"Root","children":[1, 9]},{"name":"Child"},{"name":"Body","mesh":0,"skin":0}])"),
       "node 0 has a missing child 9"},
  };
  for (const Case& c : cases) {
    // A new capture per case, so errors from earlier files are not counted.
    LogCapture cap;
    EXPECT_FALSE(LoadGltfModel(c.path.string()).has_value()) << c.what;
    // Exactly one message may name the file, so a failure must not set off a string of follow-up
    // errors.
    EXPECT_EQ(cap.Count(LogLevel::Error, c.path.string()), 1) << c.what;
    EXPECT_EQ(cap.Count(LogLevel::Error, c.reason), 1) << c.what;
  }
}

}  // namespace
}  // namespace engine
