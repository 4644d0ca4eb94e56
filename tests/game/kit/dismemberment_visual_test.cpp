// The dismemberment visual's queue on a bare skeleton small enough to read every triangle.
#include "game/kit/ragdoll_dismemberment_visual.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/core/log.h"
#include "engine/render/lod_group.h"
#include "engine/routine/worker_pool.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Mesh;
using engine::Ref;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;

// Runs the dismemberment visual on a five-bone body whose skin has four triangles, so the result
// of a cut can be checked by counting. The fixture builds skeleton, skin and fragments. Dismember
// queues a request, the first one also giving the renderers their own meshes, and Run then pumps
// frames until the queue is worked off. A listener on OnDismemberCompleted records what finished
// and how long the queue was. The last test needs no fixture and checks how CloneLods deals pieces
// out to levels by the last digit of their names.
int TriangleCount(const SkinnedMeshRenderer* r) {
  int n = 0;
  for (int s = 0; s < r->sharedMesh()->subMeshCount(); ++s) n += int(r->sharedMesh()->GetIndices(s).size() / 3);
  return n;
}

/// Body > Root with an arm (UpperArm > Forearm > Hand) and a Leg; one skin "Skin0" with a triangle on
/// the root, the forearm, the hand and the leg; fragments for the whole body (no bone: the visual's
/// own object), each arm bone and the leg, each a unit box around its bone.
class VisualFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* body = GameObject::Create("Body");
    visual = body->AddComponent<RagdollDismembermentVisual>();
    root = GameObject::Create("Root", body->transform())->transform();
    upper = Bone("UpperArm", root, {1, 0, 0});
    fore = Bone("Forearm", upper, {1, 0, 0});
    hand = Bone("Hand", fore, {1, 0, 0});
    leg = Bone("Leg", root, {0, -1, 0});
    skin = GameObject::Create("Skin0", body->transform())->AddComponent<SkinnedMeshRenderer>();
    mesh = std::make_shared<Mesh>();
    const std::vector<Transform*> skeleton = {root, upper, fore, hand, leg};
    // Bindposes are taken after the bones are placed, since each is the bone's inverse matrix in
    // this pose. Their order must match SetBones and the weights: 0 root, 1 upper arm, 2 forearm,
    // 3 hand, 4 leg.
    for (Transform* b : skeleton) mesh->bindposes.push_back(b->worldToLocalMatrix());
    AddTriangle({-0.3f, 0, 0}, 0);
    // Each triangle sits inside the unit box of the bone it is weighted to; the forearm is at x =
    // 1 + 1 = 2. The upper arm, index 1, gets no triangle.
    AddTriangle({2, 0, 0}, 2);
    AddTriangle({3, 0, 0}, 3);
    AddTriangle({0, -1, 0}, 4);
    skin->SetSharedMesh(mesh);
    skin->SetBones({root, upper, fore, hand, leg});
    visual->Fragments = {Fragment("ROOT", nullptr), Fragment("UpperArm", upper), Fragment("Forearm", fore),
                         Fragment("Hand", hand), Fragment("Leg", leg)};
    // The event is raised while the finished operation is still in the queue, so the last of a run
    // is recorded with 1, not 0.
    visual->OnDismemberCompleted.AddListener(
        [this](const std::string& name) { completed.emplace_back(name, int(visual->operations.size())); });
  }

  // The position is relative to the parent, so offsets add up along the arm: the hand ends at x =
  // 1 + 1 + 1 = 3.
  Transform* Bone(const char* name, Transform* parent, Vector3 local) {
    Transform* t = GameObject::Create(name, parent)->transform();
    t->SetLocalPosition(local);
    return t;
  }

  void AddTriangle(Vector3 centre, int bone) {
    // Read before the corners go in, so it is the index of the first new vertex: 0 for the first
    // triangle, 3 for the second.
    const uint32_t base = uint32_t(mesh->vertices.size());
    for (Vector3 corner : {Vector3(-0.01f, -0.01f, 0), Vector3(0, 0.02f, 0), Vector3(0.01f, -0.01f, 0)}) {
      mesh->vertices.push_back(centre + corner);
      engine::BoneWeight w;
      w.boneIndex0 = bone;
      w.weight0 = 1;
      mesh->boneWeights.push_back(w);
    }
    // Indices are set as a whole, so the old list is read back and extended; passing the new three
    // alone would drop the earlier triangles.
    std::vector<uint32_t> idx = mesh->GetIndices(0);
    idx.insert(idx.end(), {base, base + 1, base + 2});
    ASSERT_TRUE(mesh->SetIndices(idx, 0));
  }

  static BodyFragment Fragment(const char* name, Transform* bone) {
    BodyFragment f;
    f.Name = name;
    f.bone = bone;
    f.Size = Vector3::one;
    return f;
  }

  // Returns a reference into Fragments, so a test can set effects on the fragment before a cut and
  // read its SkinnedMeshes afterwards. The reference holds only while the vector is not reassigned
  // or resized. An unknown name throws, which fails the test at once.
  BodyFragment& Named(const std::string& name) {
    for (BodyFragment& f : visual->Fragments)
      if (f.Name == name) return f;
    throw std::runtime_error("no fragment " + name);
  }

  // Waiting for the shared pool before each frame means that work handed to it is finished when
  // the frame looks for it, so the number of frames needed does not depend on thread timing.
  void Run(int frames = 12) {
    for (int i = 0; i < frames; ++i) {
      engine::WorkerPool::Shared().WaitIdle();
      world.RunFrame(1.0f / 60.0f);
    }
  }

  // GameObject::Create is given no world, so one has to exist before SetUp runs; as a member it
  // does.
  engine::World world;
  RagdollDismembermentVisual* visual = nullptr;
  Transform *root = nullptr, *upper = nullptr, *fore = nullptr, *hand = nullptr, *leg = nullptr;
  SkinnedMeshRenderer* skin = nullptr;
  std::shared_ptr<Mesh> mesh;
  std::vector<std::pair<std::string, int>> completed;  // name, queue length when raised
};

TEST_F(VisualFixture, QueuedCutsRunOneAtATimeAndAHandUnderACutArmIsCutFromTheArmsPiece) {
  auto effect = engine::Template::Parse(R"({"name": "Effect"})", "effect");
  ASSERT_NE(effect, nullptr);
  Named("Forearm").BoneEffect = engine::AssetRef<engine::Template>(effect, "Templates/Effect");
  // Both effects are set so the test can tell them apart: a request made with false puts
  // BoneEffect on the piece and leaves the parent bone without one.
  Named("Forearm").BoneParentEffect = engine::AssetRef<engine::Template>(effect, "Templates/Effect");
  visual->Dismember("Forearm", false);
  // Queued before any frame has run. By the time this cut starts, the forearm's cut has taken the
  // hand along, so the hand must be found in the forearm's piece and not in the body's skin.
  visual->Dismember("Hand", false);
  EXPECT_NE(skin->sharedMesh(), mesh) << "the first request gives the renderers meshes of their own";
  // Four triangles of three indices each, as built in SetUp.
  EXPECT_EQ(mesh->GetIndices(0).size(), 12u) << "the shared mesh is never cut";
  Run();
  // Each finished with the other still waiting behind it, in order.
  EXPECT_EQ(completed, (std::vector<std::pair<std::string, int>>{{"Forearm", 2}, {"Hand", 1}}));
  EXPECT_TRUE(visual->operations.empty());
  EXPECT_EQ(fore->parent(), nullptr);
  EXPECT_EQ(hand->parent(), nullptr);
  EXPECT_TRUE(fore->gameObject()->activeSelf()) << "the parts body keeps its pieces";
  EXPECT_NE(fore->Find("Effect (Clone)"), nullptr) << "the piece bleeds";
  EXPECT_EQ(upper->childCount(), 0) << "no stump effect off the original";
  EXPECT_EQ(TriangleCount(skin), 2) << "root and leg stay on the body";
  ASSERT_TRUE(Named("Forearm").SkinnedMeshes && Named("Forearm").SkinnedMeshes->size() == 1);
  // The piece first took two triangles, forearm and hand, and the hand's cut then removed one of
  // them.
  EXPECT_EQ(TriangleCount((*Named("Forearm").SkinnedMeshes)[0].Get()), 1) << "the hand left the arm's piece";
  ASSERT_TRUE(Named("Hand").SkinnedMeshes && Named("Hand").SkinnedMeshes->size() == 1);
  EXPECT_EQ(TriangleCount((*Named("Hand").SkinnedMeshes)[0].Get()), 1);
}

TEST_F(VisualFixture, AFailedCutIsLoggedAndDroppedAndTheNextOneStillRuns) {
  // The upper arm claims a renderer that is gone, so the forearm's cut fails there.
  GameObject* gone = GameObject::Create("Gone");
  Named("UpperArm").SkinnedMeshes.emplace({Ref<SkinnedMeshRenderer>(gone->AddComponent<SkinnedMeshRenderer>())});
  engine::Object::DestroyImmediate(gone);
  // Capture starts after the set-up, so only messages from the cuts are counted.
  engine::LogCapture cap;
  visual->Dismember("Forearm", false);
  visual->Dismember("Leg", false);
  Run();
  EXPECT_EQ(cap.Count(engine::LogLevel::Error, "Forearm"), 1);
  // A failed cut raises no completion. The leg is recorded with 1 because the failed operation had
  // already left the queue.
  EXPECT_EQ(completed, (std::vector<std::pair<std::string, int>>{{"Leg", 1}}));
  EXPECT_TRUE(visual->operations.empty());
  EXPECT_EQ(fore->parent(), upper) << "the failed cut left the arm in place";
  EXPECT_EQ(leg->parent(), nullptr);
}

TEST_F(VisualFixture, TheOriginalHidesThePartAndLeavesAStumpWhileRepeatsAndUnknownNamesCutNothing) {
  auto effect = engine::Template::Parse(R"({"name": "Effect"})", "effect");
  ASSERT_NE(effect, nullptr);
  BodyFragment& forearm = Named("Forearm");
  forearm.BoneEffect = engine::AssetRef<engine::Template>(effect, "Templates/Effect");
  forearm.BoneParentEffect = engine::AssetRef<engine::Template>(effect, "Templates/Effect");
  forearm.BoneParentEffectPosition = {0.5f, 0, 0};
  forearm.BoneParentEffectSize = Vector3::one;

  visual->Dismember("Forearm", true);
  visual->Dismember("Forearm", true);
  engine::LogCapture cap;
  visual->Dismember("Nope", false);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error, "Fragment with name Nope not found!"), 1);
  EXPECT_TRUE(visual->isOriginal) << "a failed lookup keeps the flag of the last request";
  // Both requests for the forearm are queued; that the second has nothing to cut shows only when
  // it runs. The unknown name is refused at once and adds no entry.
  EXPECT_EQ(visual->operations.size(), 2u);
  Run();

  EXPECT_EQ(completed.size(), 1u) << "the repeat found nothing left to cut";
  EXPECT_FALSE(fore->gameObject()->activeSelf());
  // The stump effect is the only child left, so on the original the forearm is taken off the upper
  // arm as well as deactivated.
  ASSERT_EQ(upper->childCount(), 1);
  Transform* stump = upper->GetChild(0);
  EXPECT_EQ(stump->name(), "Effect (Clone)");
  EXPECT_LT(Vector3::Distance(stump->localPosition(), {0.5f, 0, 0}), 1e-5f);
  for (Transform* child : fore->children()) EXPECT_NE(child->name(), "Effect (Clone)") << "no piece effect on the original";
}

TEST_F(VisualFixture, APieceGetsTheLevelsOfTheBodysGroupWithItsOwnRenderers) {
  auto* source = visual->gameObject()->AddComponent<engine::LODGroup>();
  // Skin0 is on the first level and the second is left empty, so the piece's group must keep a
  // level even when it has no renderer for it.
  ASSERT_TRUE(source->SetLODs({engine::LOD(0.5f, {skin}), engine::LOD(0.1f, {})}));
  visual->Dismember("Leg", false);
  Run();
  auto* group = leg->gameObject()->GetComponent<engine::LODGroup>();
  ASSERT_NE(group, nullptr);
  const std::vector<engine::LOD> lods = group->GetLODs();
  ASSERT_EQ(lods.size(), 2u);
  EXPECT_FLOAT_EQ(lods[0].screenRelativeTransitionHeight, 0.5f);
  ASSERT_EQ(lods[0].renderers.size(), 1u) << "the piece is named after Skin0";
  EXPECT_EQ(lods[0].renderers[0].Get(), (*Named("Leg").SkinnedMeshes)[0].Get());
  EXPECT_TRUE(lods[1].renderers.empty());
}

TEST(DismemberLods, EachLevelTakesThePiecesEndingInItsDigit) {
  engine::World world;
  std::vector<Ref<SkinnedMeshRenderer>> pieces;
  for (const char* name : {"Body0", "Body1", "Body2", "Body10"})
    pieces.emplace_back(GameObject::Create(name)->AddComponent<SkinnedMeshRenderer>());
  const struct {
    int levels;
    // Only the last digit counts. Body10 ends in 0 and goes to level 0 even with eleven levels,
    // where level 10 stays empty. Within a level the pieces keep their input order.
    std::vector<std::vector<std::string>> want;
  } cases[] = {
      {3, {{"Body0", "Body10"}, {"Body1"}, {"Body2"}}},
      {11, {{"Body0", "Body10"}, {"Body1"}, {"Body2"}, {}, {}, {}, {}, {}, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    // The source levels hold no renderers, so whatever turns up in the result was put there from
    // the pieces.
    std::vector<engine::LOD> source(size_t(c.levels), engine::LOD(0.1f, {}));
    const std::vector<engine::LOD> lods = RagdollDismembermentVisual::CloneLods(source, pieces);
    ASSERT_EQ(lods.size(), size_t(c.levels));
    for (size_t i = 0; i < lods.size(); ++i) {
      std::vector<std::string> names;
      for (const auto& r : lods[i].renderers) names.push_back(r->gameObject()->name());
      EXPECT_EQ(names, c.want[i]) << "level " << i;
    }
  }
}

}  // namespace
}  // namespace game
