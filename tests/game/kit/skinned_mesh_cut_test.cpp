#include "game/kit/skinned_mesh_cutter.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/gltf_model.h"
#include "engine/render/model_instance.h"
#include "engine/render/skinning.h"
#include "engine/routine/worker_pool.h"
#include "game/kit/mesh_extensions.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Ref;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;
using Mode = SkinnedMeshCutter::SelectionMode;
using Status = SkinnedMeshCutter::SelectionStatus;
using Rebind = SkinnedMeshCutter::BindposeReplacementMode;
using Triangle = std::array<uint32_t, 3>;

const std::string kHumanoidPath = std::string(SANDBOX_CONTENT_DIR) + "/Models/Humanoid.gltf";

/// Every triangle of a mesh, sub-mesh by sub-mesh, with its vertex indices.
std::vector<std::vector<Triangle>> Triangles(const Mesh& mesh) {
  std::vector<std::vector<Triangle>> out;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const std::vector<uint32_t> idx = mesh.GetIndices(s);
    auto& list = out.emplace_back();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) list.push_back({idx[t], idx[t + 1], idx[t + 2]});
  }
  return out;
}

Vector3 Centroid(const Mesh& mesh, const Triangle& t) {
  return (mesh.vertices[t[0]] + mesh.vertices[t[1]] + mesh.vertices[t[2]]) / 3.0f;
}

void ExpectNear(Vector3 got, Vector3 want, float tolerance, const std::string& what) {
  EXPECT_LT(Vector3::Distance(got, want), tolerance) << what;
}

/// A world with one cutter and a way to run a cut to its end.
class CutFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cutterObject = GameObject::Create("Visual");
    cutter = cutterObject->AddComponent<SkinnedMeshCutter>();
  }

  /// Starts the cut and runs frames (waiting for the workers at each boundary) until it has ended.
  std::shared_ptr<SkinnedMeshCutter::CutResult> Cut(SkinnedMeshRenderer* renderer, BodyFragment& fragment,
                                                     int maxFrames = 20) {
    auto result = std::make_shared<SkinnedMeshCutter::CutResult>();
    cutter->StartCoroutine(cutter->CutSkinnedMesh(renderer, fragment, result));
    for (int f = 0; f < maxFrames && !result->finished; ++f) {
      engine::WorkerPool::Shared().WaitIdle();
      world.RunFrame(1.0f / 60.0f);
    }
    return result;
  }

  engine::World world;
  GameObject* cutterObject = nullptr;
  SkinnedMeshCutter* cutter = nullptr;
};

// ------------------------------------------------------------------------------------------------------------
// A bare chain root > upper arm > forearm > hand with one renderer, small enough to read every number.

class ChainCutTest : public CutFixture {
 protected:
  void SetUp() override {
    CutFixture::SetUp();
    root = GameObject::Create("Root")->transform();
    upper = GameObject::Create("UpperArm", root)->transform();
    fore = GameObject::Create("Forearm", upper)->transform();
    hand = GameObject::Create("Hand", fore)->transform();
    upper->SetLocalPosition({1, 0, 0});
    fore->SetLocalPosition({1, 0, 0});
    hand->SetLocalPosition({1, 0, 0});
    renderer = GameObject::Create("Skin")->AddComponent<SkinnedMeshRenderer>();
    mesh = std::make_shared<Mesh>();
    mesh->name = "chain";
    for (Transform* b : {root, upper, fore, hand}) mesh->bindposes.push_back(b->worldToLocalMatrix());
    renderer->SetSharedMesh(mesh);
    renderer->SetBones({root, upper, fore, hand});
  }

  /// Adds a small triangle around `centre` (mesh space), weighted fully to `bone`, to sub-mesh `sub`.
  void AddTriangle(Vector3 centre, int bone, int sub = 0) {
    const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (Vector3 corner : {Vector3(-0.01f, -0.01f, 0), Vector3(0, 0.02f, 0), Vector3(0.01f, -0.01f, 0)}) {
      mesh->vertices.push_back(centre + corner);
      engine::BoneWeight w;
      w.boneIndex0 = bone;
      w.weight0 = 1;
      mesh->boneWeights.push_back(w);
    }
    std::vector<uint32_t> idx = mesh->GetIndices(sub);
    idx.insert(idx.end(), {base, base + 1, base + 2});
    ASSERT_TRUE(mesh->SetIndices(idx, sub));
  }

  /// A unit box in the forearm's bind space, placed by the given centre.
  BodyFragment Box(Transform* bone, Vector3 centre, Vector3 size = Vector3::one) {
    BodyFragment f;
    f.Name = bone->name();
    f.bone = bone;
    f.Position = centre;
    f.Size = size;
    return f;
  }

  Transform *root = nullptr, *upper = nullptr, *fore = nullptr, *hand = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
  std::shared_ptr<Mesh> mesh;
};

TEST_F(ChainCutTest, BoxSelectsTrianglesWhoseCentroidIsStrictlyInside) {
  // Forearm bind space is mesh space shifted by 2 along x; the box is the unit cube around its origin
  // unless a case places it otherwise.
  const struct {
    const char* what;
    Vector3 centroid;  // in the forearm's space
    Vector3 boxCentre, boxRotation, boxSize;
    bool selected;
  } cases[] = {
      {"just inside along x", {0.49f, 0, 0}, {}, {}, Vector3::one, true},
      {"on the face", {0.5f, 0, 0}, {}, {}, Vector3::one, false},
      {"just inside along -z", {0, 0, -0.49f}, {}, {}, Vector3::one, true},
      {"box moved away", {0, 0, 0}, {0, 2, 0}, {}, Vector3::one, false},
      {"box moved onto it", {0, 2, 0}, {0, 2, 0}, {}, Vector3::one, true},
      {"box stretched along y reaches it", {0, 1.4f, 0}, {}, {}, {1, 3, 1}, true},
      {"turned a quarter about z, the long edge now lies along x", {1.4f, 0, 0}, {}, {0, 0, 90}, {1, 3, 1}, true},
      {"turned a quarter about z, no longer long along y", {0, 1.4f, 0}, {}, {0, 0, 90}, {1, 3, 1}, false},
      {"a zero edge selects nothing", {0, 0, 0}, {}, {}, {1, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mesh->vertices.clear();
    mesh->boneWeights.clear();
    mesh->subMeshes.clear();
    AddTriangle(c.centroid + Vector3(2, 0, 0), 2);
    BodyFragment f = Box(fore, c.boxCentre, c.boxSize);
    f.Rotation = c.boxRotation;
    cutter->SelectionMask.assign(3, true);  // Replace clears whatever was there
    cutter->GetSelection(renderer, f, Mode::Replace);
    ASSERT_EQ(cutter->SelectionMaskLength, 3);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(cutter->SelectionMask[size_t(v)], c.selected) << "vertex " << v;
  }
}

TEST_F(ChainCutTest, AddExtendsTheSelectionAndUnusedBonesSelectNothing) {
  AddTriangle({2, 0, 0}, 2);   // in the forearm's box
  AddTriangle({3, 0, 0}, 3);   // in the hand's box
  AddTriangle({10, 0, 0}, 3);  // in neither
  cutter->GetSelection(renderer, Box(fore, {}), Mode::Replace);
  cutter->GetSelection(renderer, Box(hand, {}), Mode::Add);
  EXPECT_EQ(cutter->SelectionMask, (std::vector<bool>{true, true, true, true, true, true, false, false, false}));
  EXPECT_EQ(cutter->GetSelectionStatus(), Status::Mixed);

  // A bone the renderer does not use, or no bone, adds nothing; Replace still clears.
  Transform* stranger = GameObject::Create("Stranger")->transform();
  cutter->GetSelection(renderer, Box(stranger, {}), Mode::Add);
  EXPECT_EQ(std::count(cutter->SelectionMask.begin(), cutter->SelectionMask.end(), true), 6);
  BodyFragment boneless = Box(fore, {});
  boneless.bone = nullptr;
  cutter->GetSelection(renderer, boneless, Mode::Replace);
  EXPECT_EQ(cutter->GetSelectionStatus(), Status::Empty);

  // The mask grows to a bigger mesh and never shrinks for a smaller one; only valid entries count.
  cutter->SelectionMask.assign(20, true);
  cutter->GetSelection(renderer, Box(fore, {}), Mode::Replace);
  EXPECT_EQ(cutter->SelectionMask.size(), 20u);
  EXPECT_EQ(cutter->SelectionMaskLength, 9);
  EXPECT_EQ(cutter->GetSelectionStatus(), Status::Mixed);
}

TEST_F(ChainCutTest, StatusReadsOnlyTheValidEntries) {
  const struct {
    const char* what;
    std::vector<bool> mask;
    int length;
    Status status;
  } cases[] = {
      {"all false", {false, false, false}, 3, Status::Empty},
      {"all true", {true, true, true}, 3, Status::Full},
      {"false at index 0 only", {false, true, true}, 3, Status::Mixed},
      {"one true entry", {true}, 1, Status::Full},
      {"no entries", {true, true}, 0, Status::Empty},
      {"stale entries past the length", {true, true, false, false}, 2, Status::Full},
  };
  for (const auto& c : cases) {
    cutter->SelectionMask = c.mask;
    cutter->SelectionMaskLength = c.length;
    EXPECT_EQ(cutter->GetSelectionStatus(), c.status) << c.what;
  }
}

TEST_F(ChainCutTest, ReplaceBindposesInBothModes) {
  const std::vector<Matrix4x4> poses = mesh->bindposes;
  const struct {
    const char* what;
    Rebind mode;
    std::array<Transform*, 4> bones;
    std::array<int, 4> pose;  // whose bind pose each slot ends with
  } cases[] = {
      {"children of the forearm follow the upper arm", Rebind::ReplaceChildren, {root, upper, upper, upper}, {0, 1, 1, 1}},
      {"everything outside the forearm follows it", Rebind::ReplaceParents, {fore, fore, fore, hand}, {2, 2, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mesh->bindposes = poses;
    renderer->SetBones({root, upper, fore, hand});
    ASSERT_TRUE(cutter->ReplaceBindposes(renderer, fore, c.mode));
    ASSERT_EQ(renderer->bones().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(renderer->bones()[i].Get(), c.bones[i]) << "bone " << i;
      EXPECT_EQ(mesh->bindposes[i], poses[size_t(c.pose[i])]) << "bind pose " << i;
    }
  }
}

TEST_F(ChainCutTest, ReplaceBindposesWithoutItsTargetChangesNothing) {
  const std::vector<Matrix4x4> poses = mesh->bindposes;
  const struct {
    const char* what;
    std::vector<Ref<Transform>> bones;
    Rebind mode;
  } cases[] = {
      {"the cut bone is not a bone of the renderer", {root, upper, hand, hand}, Rebind::ReplaceParents},
      {"the cut bone's parent is not a bone of the renderer", {root, root, fore, hand}, Rebind::ReplaceChildren},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mesh->bindposes = poses;
    renderer->SetBones(c.bones);
    engine::LogCapture cap;
    EXPECT_FALSE(cutter->ReplaceBindposes(renderer, fore, c.mode));
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning, "not among the bones of Skin"), 1);
    EXPECT_EQ(renderer->bones(), c.bones);
    EXPECT_EQ(mesh->bindposes, poses);
  }
}

TEST_F(ChainCutTest, EmptySelectionOnlyRebindsAndFullHandsTheRendererOver) {
  AddTriangle({2, 0, 0}, 2);
  AddTriangle({2.2f, 0.1f, 0}, 2);
  const std::vector<Matrix4x4> poses = mesh->bindposes;

  // Empty: the box is off the mesh. Nothing is copied; the stump's bones follow the upper arm.
  BodyFragment away = Box(fore, {0, 5, 0});
  auto empty = Cut(renderer, away);
  ASSERT_TRUE(empty->finished);
  EXPECT_TRUE(empty->error.empty()) << empty->error;
  EXPECT_EQ(empty->status, Status::Empty);
  EXPECT_FALSE(empty->handedOver);
  EXPECT_FALSE(away.SkinnedMeshes.has_value());
  EXPECT_EQ(fore->childCount(), 1);  // only the hand
  EXPECT_EQ(renderer->bones()[2].Get(), upper);
  EXPECT_EQ(renderer->bones()[3].Get(), upper);

  // Full: every triangle is in the box. A copy under the bone takes over, the renderer goes away.
  mesh->bindposes = poses;
  renderer->SetBones({root, upper, fore, hand});
  const Ref<SkinnedMeshRenderer> rendererRef(renderer);
  BodyFragment whole = Box(fore, {0.1f, 0, 0});
  auto full = Cut(renderer, whole);
  ASSERT_TRUE(full->finished);
  EXPECT_TRUE(full->error.empty()) << full->error;
  EXPECT_EQ(full->status, Status::Full);
  EXPECT_TRUE(full->handedOver);
  world.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(rendererRef) << "the renderer is destroyed";
  ASSERT_TRUE(whole.SkinnedMeshes.has_value());
  ASSERT_EQ(whole.SkinnedMeshes->size(), 1u);
  SkinnedMeshRenderer* piece = (*whole.SkinnedMeshes)[0].Get();
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece, full->piece.Get());
  EXPECT_EQ(piece->gameObject()->name(), "Skin");
  EXPECT_EQ(piece->transform()->parent(), fore);
  ExpectNear(piece->transform()->position(), Vector3::zero, 1e-5f, "the copy stays at the world origin");
  EXPECT_EQ(piece->rootBone(), fore);
  EXPECT_EQ(piece->sharedMesh(), mesh) << "a whole hand-over shares the mesh";
  EXPECT_EQ(piece->bones()[0].Get(), fore);
  EXPECT_EQ(piece->bones()[1].Get(), fore);
  EXPECT_EQ(mesh->bindposes[0], poses[2]);
}

TEST_F(ChainCutTest, SplitMovesOnlyWhollySelectedTriangles) {
  // Sub-mesh 0: one triangle fully selected, one with two selected corners. Sub-mesh 1: both selected.
  AddTriangle({2, 0, 0}, 2, 0);
  AddTriangle({3, 0, 0}, 3, 0);
  AddTriangle({2.1f, 0, 0}, 2, 1);
  AddTriangle({2.2f, 0, 0}, 2, 1);
  std::vector<bool> mask(mesh->vertices.size(), true);
  mask[4] = false;  // one corner of the second triangle
  const auto before = Triangles(*mesh);
  auto split = std::make_shared<MeshExtensions::SplitResult>();
  cutter->StartCoroutine(MeshExtensions::SimpleSplit(mesh, mask, split));
  for (int f = 0; f < 10 && !split->finished; ++f) {
    engine::WorkerPool::Shared().WaitIdle();
    world.RunFrame(1.0f / 60.0f);
  }
  ASSERT_TRUE(split->finished);
  ASSERT_NE(split->separated, nullptr) << split->error;
  const auto kept = Triangles(*mesh), cut = Triangles(*split->separated);
  EXPECT_EQ(kept, (std::vector<std::vector<Triangle>>{{before[0][1]}, {}}));
  EXPECT_EQ(cut, (std::vector<std::vector<Triangle>>{{before[0][0]}, {before[1][0], before[1][1]}}));
  EXPECT_EQ(split->separated->vertices, mesh->vertices) << "both halves keep every vertex";
  EXPECT_EQ(split->separated->bindposes, mesh->bindposes);
}

TEST(MeshSplitTest, IndicesPastSixteenBitsSurviveTheSplit) {
  engine::World world;
  auto* host = GameObject::Create("Host")->AddComponent<SkinnedMeshCutter>();
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "big";
  mesh->vertices.resize(70003);
  ASSERT_TRUE(mesh->SetIndices({0, 1, 2, 70000, 70001, 70002}, 0));
  std::vector<bool> mask(mesh->vertices.size(), false);
  mask[70000] = mask[70001] = mask[70002] = true;
  auto split = std::make_shared<MeshExtensions::SplitResult>();
  host->StartCoroutine(MeshExtensions::SimpleSplit(mesh, mask, split));
  for (int f = 0; f < 10 && !split->finished; ++f) {
    engine::WorkerPool::Shared().WaitIdle();
    world.RunFrame(1.0f / 60.0f);
  }
  ASSERT_NE(split->separated, nullptr) << split->error;
  EXPECT_EQ(split->separated->GetIndices(0), (std::vector<uint32_t>{70000, 70001, 70002}));
  EXPECT_EQ(split->separated->subMeshes[0].indexFormat(), engine::IndexFormat::UInt32);
  EXPECT_EQ(mesh->GetIndices(0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh->subMeshes[0].indexFormat(), engine::IndexFormat::UInt16) << "what fits goes back to 16 bits";
}

// ------------------------------------------------------------------------------------------------------------
// The generated humanoid.

class HumanoidCutTest : public CutFixture {
 protected:
  static void SetUpTestSuite() {
    auto loaded = engine::LoadGltfModel(kHumanoidPath);
    ASSERT_TRUE(loaded.has_value()) << kHumanoidPath;
    model_ = new engine::ModelData(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(model_, nullptr);
    CutFixture::SetUp();
    // Off the origin and turned, so the bones' current placement is not their bind pose.
    holder = GameObject::Create("NPC");
    holder->transform()->SetPositionAndRotation({3, 0.5f, -2}, Quaternion::Euler(0, 30, 5));
    GameObject* root = engine::InstantiateModel(*model_, holder->transform());
    ASSERT_NE(root, nullptr);
    body = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    body->SetSharedMesh(MeshExtensions::Copy(*body->sharedMesh()));  // as the visual does: never cut a shared mesh
    arm = root->transform()->Find("Hips/Spine/Chest/LeftUpperArm");
    ASSERT_NE(arm, nullptr);
    forearm = arm->Find("LeftLowerArm");
    hand = forearm->Find("LeftHand");
    ASSERT_NE(hand, nullptr);
  }

  /// The forearm's box, elbow to wrist (bones point down +y), given turned so its rotation matters.
  BodyFragment ForearmFragment() const {
    BodyFragment f;
    f.Name = "LeftLowerArm";
    f.bone = forearm;
    f.Position = {0, 0.13f, 0};
    f.Rotation = {0, 0, 90};
    f.Size = {0.26f, 0.16f, 0.16f};
    return f;
  }
  BodyFragment HandFragment() const {
    BodyFragment f;
    f.Name = "LeftHand";
    f.bone = hand;
    f.Position = {0, 0.1f, 0};
    f.Size = {0.16f, 0.2f, 0.16f};
    return f;
  }

  /// Triangles whose centroid lies on the left arm between the two distances from the body's middle,
  /// read straight off the T-pose mesh (the arm runs along -x at height 1.46).
  std::vector<Triangle> ArmSegment(float from, float to) const {
    std::vector<Triangle> out;
    for (const auto& sub : Triangles(*model_->mesh))
      for (const Triangle& t : sub) {
        const Vector3 c = Centroid(*model_->mesh, t);
        if (-c.x > from && -c.x < to && std::abs(c.y - 1.46f) < 0.08f && std::abs(c.z) < 0.08f) out.push_back(t);
      }
    std::sort(out.begin(), out.end());
    return out;
  }

  /// The vertex mask that marks the corners of `triangles`.
  std::vector<bool> CornersOf(const std::vector<Triangle>& triangles) const {
    std::vector<bool> mask(model_->mesh->vertices.size(), false);
    for (const Triangle& t : triangles)
      for (uint32_t v : t) mask[v] = true;
    return mask;
  }

  /// Triangles whose three corners are marked (those a split moves).
  std::vector<Triangle> Selected(const std::vector<bool>& mask) const {
    std::vector<Triangle> out;
    for (const auto& sub : Triangles(*model_->mesh))
      for (const Triangle& t : sub)
        if (mask[t[0]] && mask[t[1]] && mask[t[2]]) out.push_back(t);
    std::sort(out.begin(), out.end());
    return out;
  }

  static engine::ModelData* model_;
  GameObject* holder = nullptr;
  SkinnedMeshRenderer* body = nullptr;
  Transform *arm = nullptr, *forearm = nullptr, *hand = nullptr;
};
engine::ModelData* HumanoidCutTest::model_ = nullptr;

TEST_F(HumanoidCutTest, ForearmBoxSelectsExactlyTheForearmTriangles) {
  cutter->GetSelection(body, ForearmFragment(), Mode::Replace);
  ASSERT_EQ(cutter->SelectionMaskLength, int(model_->mesh->vertices.size()));
  // The elbow is 0.45 m from the middle and the wrist 0.71 m.
  const std::vector<Triangle> forearmTriangles = ArmSegment(0.45f, 0.71f);
  ASSERT_GT(forearmTriangles.size(), 100u);
  EXPECT_EQ(cutter->SelectionMask, CornersOf(forearmTriangles));
  EXPECT_EQ(cutter->GetSelectionStatus(), Status::Mixed);

  // With the hand's box added the selection runs out to the finger tips.
  cutter->GetSelection(body, HandFragment(), Mode::Add);
  EXPECT_EQ(cutter->SelectionMask, CornersOf(ArmSegment(0.45f, 0.95f)));
}

TEST_F(HumanoidCutTest, MixedCutKeepsBothHalvesWhereTheBodyWasAndThePieceLeavesWithTheBone) {
  // Posed away from the bind pose everywhere but at the cut: the arm is raised, the body leans.
  arm->SetLocalRotation(arm->localRotation() * Quaternion::Euler(0, 40, 30));
  arm->parent()->SetLocalRotation(arm->parent()->localRotation() * Quaternion::Euler(10, 0, 0));
  const std::vector<Vector3> before = engine::SkinVertices(*body);
  const auto trianglesBefore = Triangles(*body->sharedMesh());

  cutter->Fragments = {BodyFragment{}, ForearmFragment(), HandFragment()};
  cutter->Fragments[0].Name = "ROOT";
  BodyFragment& fragment = cutter->Fragments[1];
  auto result = Cut(body, fragment);
  ASSERT_TRUE(result->finished);
  ASSERT_TRUE(result->error.empty()) << result->error;
  EXPECT_EQ(result->status, Status::Mixed);
  EXPECT_FALSE(result->handedOver);
  ASSERT_TRUE(fragment.SkinnedMeshes.has_value());
  ASSERT_EQ(fragment.SkinnedMeshes->size(), 1u);
  SkinnedMeshRenderer* piece = (*fragment.SkinnedMeshes)[0].Get();
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->transform()->parent(), forearm);
  EXPECT_EQ(piece->rootBone(), forearm);
  ASSERT_NE(piece->sharedMesh(), body->sharedMesh());

  // Every triangle is in exactly one half, in its old order; the piece has the forearm and the hand.
  const auto kept = Triangles(*body->sharedMesh()), cut = Triangles(*piece->sharedMesh());
  ASSERT_EQ(kept.size(), trianglesBefore.size());
  std::vector<Triangle> cutAll;
  for (size_t s = 0; s < trianglesBefore.size(); ++s) {
    std::vector<Triangle> merged;
    std::merge(kept[s].begin(), kept[s].end(), cut[s].begin(), cut[s].end(), std::back_inserter(merged),
               [&](const Triangle& a, const Triangle& b) {
                 auto pos = [&](const Triangle& t) {
                   return std::find(trianglesBefore[s].begin(), trianglesBefore[s].end(), t) - trianglesBefore[s].begin();
                 };
                 return pos(a) < pos(b);
               });
    EXPECT_EQ(merged, trianglesBefore[s]) << "sub-mesh " << s;
    cutAll.insert(cutAll.end(), cut[s].begin(), cut[s].end());
  }
  std::sort(cutAll.begin(), cutAll.end());
  EXPECT_EQ(cutAll, Selected(CornersOf(ArmSegment(0.45f, 0.95f))));

  // Both halves skin to where the whole body was.
  auto expectWhereTheyWere = [&](SkinnedMeshRenderer* half, const char* name, const Matrix4x4& moved) {
    const std::vector<Vector3> now = engine::SkinVertices(*half);
    float worst = 0.0f;
    for (const auto& sub : Triangles(*half->sharedMesh()))
      for (const Triangle& t : sub)
        for (uint32_t v : t) worst = std::max(worst, Vector3::Distance(now[v], moved.MultiplyPoint3x4(before[v])));
    EXPECT_LT(worst, 1e-4f) << name;
  };
  expectWhereTheyWere(body, "body", Matrix4x4::identity);
  expectWhereTheyWere(piece, "piece", Matrix4x4::identity);

  // Once the forearm leaves the skeleton, the piece moves with it as one body and the stump stays.
  const Matrix4x4 was = forearm->localToWorldMatrix();
  forearm->SetParent(nullptr, true);
  forearm->SetPositionAndRotation(forearm->position() + Vector3(0.3f, -1, 0.2f),
                                  Quaternion::Euler(20, -50, 70) * forearm->rotation());
  const Matrix4x4 carried = forearm->localToWorldMatrix() * was.inverse();
  expectWhereTheyWere(body, "stump after the piece left", Matrix4x4::identity);
  expectWhereTheyWere(piece, "piece after it left", carried);
}

TEST_F(HumanoidCutTest, CutStoppedDuringTheSplitLeavesTheMeshWhole) {
  const auto before = Triangles(*body->sharedMesh());
  BodyFragment fragment = ForearmFragment();
  auto result = std::make_shared<SkinnedMeshCutter::CutResult>();
  cutter->StartCoroutine(cutter->CutSkinnedMesh(body, fragment, result));
  ASSERT_FALSE(result->finished) << "a mixed cut waits for the worker";
  engine::Object::DestroyImmediate(cutterObject);
  for (int f = 0; f < 5; ++f) {
    engine::WorkerPool::Shared().WaitIdle();
    world.RunFrame(1.0f / 60.0f);
  }
  EXPECT_FALSE(result->finished);
  EXPECT_EQ(Triangles(*body->sharedMesh()), before);
}

}  // namespace
}  // namespace game
