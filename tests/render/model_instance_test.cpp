/*
 * Builds GameObject trees from loaded or hand-made ModelData and checks the skinned renderer that
 * comes with them. InstantiateModel turns nodes into transforms and links bones, mesh and
 * materials; the tests then move bones and compare three views of the result: BakeMesh in renderer
 * space, SkinVertices in world space and the renderer's world bounds. The humanoid is loaded once
 * and shared by its suite, so tests change only their own instance and not the model. Small models
 * made in code cover several top nodes and broken input.
 */
#include "engine/render/model_instance.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/gltf_model.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/skinning.h"

namespace engine {
namespace {

const std::string kHumanoidPath = std::string(SANDBOX_CONTENT_DIR) + "/Models/Humanoid.gltf";

float MaxDistance(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  EXPECT_EQ(a.size(), b.size());
  float d = 0.0f;
  // A size mismatch is reported above, and the loop then stays within the shorter list instead of
  // reading past its end.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, Vector3::Distance(a[i], b[i]));
  return d;
}

class HumanoidInstanceTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. Instances point at the same mesh as model_, so a test that
  // edited that mesh would change the starting point of later ones.
  static void SetUpTestSuite() {
    auto loaded = LoadGltfModel(kHumanoidPath);
    ASSERT_TRUE(loaded.has_value()) << kHumanoidPath;
    model_ = new ModelData(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  void SetUp() override {
    // An ASSERT in SetUpTestSuite does not stop the tests from running, so a failed load is caught
    // here. A fatal failure in SetUp skips the test body, which may therefore use the pointers
    // freely.
    ASSERT_NE(model_, nullptr);
    // Placed off the origin and turned, so renderer space differs from world space.
    holder = GameObject::Create("holder");
    holder->transform()->SetPositionAndRotation({3, 0.5f, -2}, Quaternion::Euler(0, 30, 5));
    root = InstantiateModel(*model_, holder->transform());
    ASSERT_NE(root, nullptr);
    renderer = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
  }

  // The result is a place in bones(), the same numbering that the mesh's bone weights use. It is
  // -1 when no bone has the name.
  int BoneIndex(const std::string& name) const {
    for (size_t b = 0; b < renderer->bones().size(); ++b)
      if (renderer->bones()[b]->name() == name) return int(b);
    return -1;
  }

  static ModelData* model_;
  // A new world for each test, built before SetUp creates objects. The pointers below only refer
  // to those objects; the fixture does not delete them.
  World world;
  GameObject* holder = nullptr;
  GameObject* root = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
};
ModelData* HumanoidInstanceTest::model_ = nullptr;

TEST_F(HumanoidInstanceTest, BuildsTheNodeTreeWithRendererBonesAndMaterials) {
  EXPECT_EQ(root->name(), "Humanoid");
  EXPECT_EQ(root->transform()->parent(), holder->transform());
  EXPECT_EQ(renderer->gameObject()->name(), "HumanoidBody");
  EXPECT_EQ(renderer->sharedMesh(), model_->mesh);

  // Every node is there under its parent with its local pose.
  int nodes = 0;
  // The count includes the root itself. Equal numbers therefore also show that no extra holder was
  // put above the model's own top node.
  root->transform()->VisitDepthFirst([&](Transform*) { ++nodes; });
  EXPECT_EQ(nodes, int(model_->nodes.size()));
  Transform* hand = root->transform()->Find("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand");
  ASSERT_NE(hand, nullptr);
  for (const ModelNode& n : model_->nodes) {
    if (n.name != "LeftUpperArm" && n.name != "LeftHand") continue;
    // The path to the hand runs through the lower arm, so two parents up is the upper arm.
    Transform* t = n.name == "LeftHand" ? hand : hand->parent()->parent();
    EXPECT_EQ(t->localPosition(), n.localPosition) << n.name;
    EXPECT_EQ(t->localRotation(), n.localRotation) << n.name;
  }

  // Order matters, not just membership: weights name bones by index, so bone b has to be joint b
  // of the skin.
  ASSERT_EQ(renderer->bones().size(), model_->skinJoints.size());
  for (size_t b = 0; b < model_->skinJoints.size(); ++b)
    EXPECT_EQ(renderer->bones()[b]->name(), model_->nodes[size_t(model_->skinJoints[b])].name) << b;
  ASSERT_NE(renderer->rootBone(), nullptr);
  EXPECT_EQ(renderer->rootBone()->name(), "Hips");

  const auto& mats = renderer->sharedMaterials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0]->name, "Skin");
  EXPECT_EQ(mats[1]->name, "Clothes");
  EXPECT_NE(mats[0], mats[1]);

  // Two instances do not share materials.
  GameObject* other = InstantiateModel(*model_);
  EXPECT_NE(other->GetComponentInChildren<SkinnedMeshRenderer>()->sharedMaterials()[0], mats[0]);
}

TEST_F(HumanoidInstanceTest, BakedBindPoseIsTheMeshItself) {
  Mesh baked;
  // In the bind pose each bone's matrix cancels its bind matrix, and the holder's position and
  // turn cancel as well because baking works in renderer space. What is left is the original mesh.
  renderer->BakeMesh(baked);
  EXPECT_LT(MaxDistance(baked.vertices, model_->mesh->vertices), 1e-4f);
  EXPECT_LT(MaxDistance(baked.normals, model_->mesh->normals), 1e-4f);
  EXPECT_EQ(baked.subMeshCount(), model_->mesh->subMeshCount());
  EXPECT_EQ(baked.GetTriangles(1), model_->mesh->GetTriangles(1));
  // The pose is already in the vertices, so the baked mesh has nothing left to skin.
  EXPECT_TRUE(baked.boneWeights.empty());
  EXPECT_TRUE(baked.bindposes.empty());

  // World bounds hold the posed body and follow the root bone.
  const Transform* space = renderer->transform();
  Bounds box = renderer->bounds();
  // A little slack, since vertices on the border can land just outside through rounding. It
  // changes the local copy only.
  box.extents += Vector3::one * 1e-4f;
  for (const Vector3& v : baked.vertices) ASSERT_TRUE(box.Contains(space->TransformPoint(v)));
  const Vector3 centre = renderer->bounds().center;
  // Everything hangs below the root bone, so a pure shift of it must move the centre by the same
  // amount and leave nothing to blend.
  renderer->rootBone()->SetPosition(renderer->rootBone()->position() + Vector3(0, 0, 5));
  EXPECT_LT(Vector3::Distance(renderer->bounds().center, centre + Vector3(0, 0, 5)), 1e-4f);
}

TEST_F(HumanoidInstanceTest, BakingFollowsABentElbow) {
  const int lower = BoneIndex("LeftLowerArm"), hand = BoneIndex("LeftHand"), head = BoneIndex("Head");
  ASSERT_GE(lower, 0);
  Transform* elbow = renderer->bones()[size_t(lower)].Get();
  const Transform* space = renderer->transform();
  const Vector3 worldAxis = Vector3(0.3f, 1, 0.2f).normalized();
  // The axis is given in world space, while baked vertices are in renderer space. The expected
  // turn below is therefore built from the same axis and pivot carried over into the renderer's
  // space.
  elbow->Rotate(worldAxis, 90, Space::World);

  // Seen from the renderer: points of the forearm and hand turn 90 degrees about the elbow.
  const Vector3 pivot = space->InverseTransformPoint(elbow->position());
  const Quaternion turn = Quaternion::AngleAxis(90, space->InverseTransformDirection(worldAxis));
  Mesh baked;
  renderer->BakeMesh(baked);
  const Mesh& mesh = *model_->mesh;
  int forearm = 0, still = 0;
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const BoneWeight& w = mesh.boneWeights[i];
    // Nearly full weight on one bone means the vertex moves rigidly with it. The hand counts too,
    // being a child of the forearm that turns along with it.
    if (w.weight0 > 0.999f && (w.boneIndex0 == lower || w.boneIndex0 == hand)) {
      ++forearm;
      ASSERT_LT(Vector3::Distance(baked.vertices[i], pivot + turn * (mesh.vertices[i] - pivot)), 1e-4f) << i;
      ASSERT_LT(Vector3::Distance(baked.normals[i], turn * mesh.normals[i]), 1e-4f) << i;
    }
    // An index counts only with a weight above zero, because unused slots hold an index as well.
    const bool touchesArm = (w.weight0 > 0 && (w.boneIndex0 == lower || w.boneIndex0 == hand)) ||
                            (w.weight1 > 0 && (w.boneIndex1 == lower || w.boneIndex1 == hand)) ||
                            (w.weight2 > 0 && (w.boneIndex2 == lower || w.boneIndex2 == hand)) ||
                            (w.weight3 > 0 && (w.boneIndex3 == lower || w.boneIndex3 == hand));
    // Vertices blended between the arm and another bone fall in neither group and are not
    // compared.
    if (!touchesArm) {
      ASSERT_LT(Vector3::Distance(baked.vertices[i], mesh.vertices[i]), 1e-4f) << i;
      if (w.boneIndex0 == head) ++still;
    }
  }
  // Without these counts the loop would also pass if no vertex had matched either condition.
  EXPECT_GT(forearm, 20);
  EXPECT_GT(still, 20);

  // A destroyed bone leaves its share of the skin where the mesh has it.
  Object::DestroyImmediate(elbow->gameObject());
  renderer->BakeMesh(baked);
  // The hand goes with its parent, and no other bone was moved, so the whole body is back to the
  // mesh's own shape.
  EXPECT_LT(MaxDistance(baked.vertices, mesh.vertices), 1e-4f);
}

TEST_F(HumanoidInstanceTest, SkinningReferenceGivesTheBakedBodyInWorldSpace) {
  Transform* elbow = renderer->bones()[size_t(BoneIndex("LeftLowerArm"))].Get();
  elbow->Rotate(Vector3(0.3f, 1, 0.2f), 70, Space::World);
  // A shift on top of the turned elbow, so that bone translation is covered as well as rotation.
  renderer->bones()[size_t(BoneIndex("Head"))]->SetLocalPosition({0.1f, 0.2f, 0});
  auto expectBaked = [&](const char* what) {
    Mesh baked;
    renderer->BakeMesh(baked);
    std::vector<Vector3> world;
    // BakeMesh answers in renderer space and SkinVertices in world space, so the baked points are
    // carried over before comparing.
    for (const Vector3& v : baked.vertices) world.push_back(renderer->transform()->TransformPoint(v));
    EXPECT_LT(MaxDistance(SkinVertices(*renderer), world), 1e-4f) << what;
  };
  expectBaked("posed");
  // A destroyed bone's share stays where the mesh has it, carried by the renderer's transform.
  Object::DestroyImmediate(elbow->gameObject());
  expectBaked("without the forearm");
}

TEST_F(HumanoidInstanceTest, BoundsFollowARootBoneOrBonesChangedAtRunTime) {
  auto expectHoldsTheBody = [&](const char* what) {
    Bounds box = renderer->bounds();
    box.extents += Vector3::one * 1e-4f;
    // ASSERT in a lambda leaves only the lambda; the rest of the test still runs.
    for (const Vector3& v : SkinVertices(*renderer)) ASSERT_TRUE(box.Contains(v)) << what;
  };
  Transform* hand = renderer->bones()[size_t(BoneIndex("LeftHand"))].Get();
  renderer->SetRootBone(hand);  // the box is now kept in the hand's space
  expectHoldsTheBody("root bone moved to the hand");

  // Every bone replaced by the hand: the whole skin follows it rigidly, and the box with it.
  std::vector<Ref<Transform>> bones(renderer->bones().size(), hand);
  // The list keeps its length, because weights and bind matrices refer to bones by position.
  renderer->SetBones(bones);
  // Moved after the bones were assigned, so the box has to follow the hand's present pose and not
  // the one it had at assignment.
  hand->SetPositionAndRotation(hand->position() + Vector3(0, 2, 0), Quaternion::Euler(0, 40, 10) * hand->rotation());
  expectHoldsTheBody("all bones replaced");
}

/// Two nodes and a one-triangle mesh, for the cases the committed model does not show.
ModelData TinyModel() {
  ModelData model;
  // A parent of -1 marks a top node, and here both nodes are one.
  model.nodes = {{"Bone", -1, {0, 1, 0}, Quaternion::identity, Vector3::one},
                 {"Body", -1, {}, Quaternion::identity, Vector3::one}};
  model.mesh = std::make_shared<Mesh>();
  model.mesh->name = "Tiny";
  model.mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  model.mesh->boneWeights.assign(3, BoneWeight{0, 0, 0, 0, 1, 0, 0, 0});
  // Undoes the bone's own position (0, 1, 0), so the mesh rests unchanged in the bind pose.
  model.mesh->bindposes = {Matrix4x4::Translate({0, -1, 0})};
  model.mesh->SetTriangles({0, 1, 2}, 0);
  model.mesh->RecalculateBounds();
  // Both this list and rootBone hold indices into nodes, not into the bones.
  model.skinJoints = {0};
  model.rootBone = 0;
  return model;
}

TEST(ModelInstanceTest, SeveralTopNodesShareAHolderAndNoMeshNodeMeansTheRoot) {
  World world;
  const GameObject* root = InstantiateModel(TinyModel());
  ASSERT_NE(root, nullptr);
  // With two top nodes a common parent is needed, and it takes the mesh's name. No node is marked
  // as carrying the mesh, so the renderer goes on that parent.
  EXPECT_EQ(root->name(), "Tiny");
  EXPECT_EQ(root->transform()->childCount(), 2);
  const auto* r = root->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  // The model lists no materials, yet its one sub-mesh gets a default one.
  ASSERT_EQ(r->sharedMaterials().size(), 1u);
  EXPECT_EQ(r->sharedMaterials()[0]->name, "Default");
  EXPECT_EQ(r->rootBone()->name(), "Bone");
  // Bounds relative to the root bone, from its bind pose.
  EXPECT_EQ(r->localBounds().min(), Vector3(0, -1, 0));
}

TEST(ModelInstanceTest, BrokenModelsLogAnErrorAndCreateNothing) {
  World world;
  struct Case {
    const char* what;
    ModelData model;
    const char* reason;
  };
  // Each broken model starts as the working tiny one and has a single thing changed, so the logged
  // reason can only come from that.
  ModelData noNodes = TinyModel();
  noNodes.nodes.clear();
  ModelData cycle = TinyModel();
  // Each node is the other's parent, so neither is a top node and following parents would not end.
  cycle.nodes[0].parent = 1;
  cycle.nodes[1].parent = 0;
  ModelData missing = TinyModel();
  missing.nodes[1].parent = 7;
  const Case cases[] = {
      {"no nodes", noNodes, "no nodes"},
      {"parent cycle", cycle, "cycle"},
      {"missing parent", missing, "missing parent 7"},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    EXPECT_EQ(InstantiateModel(c.model), nullptr) << c.what;
    EXPECT_EQ(cap.Count(LogLevel::Error, c.reason), 1) << c.what;
    // A refused model leaves no half-built tree behind. The world is shared by the cases, so a
    // leftover would fail the later ones too.
    EXPECT_TRUE(world.activeScene().GetRootGameObjects().empty()) << c.what;
  }
}

}  // namespace
}  // namespace engine
