// The generated humanoid templates: they load cleanly, carry the model's skeleton in its bind pose, and
// build a ragdoll whose bodies, colliders and joints fit the mesh and bend the way a body does.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/render/gltf_model.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/support/humanoid_fixture.h"

using namespace engine;
using namespace ragdoll_test;

namespace {

// The model file is the reference for these tests: the spawned templates are compared with its
// nodes, weights and vertices. It is loaded once for the suite and only read afterwards, while
// each test gets its own world_.
class HumanoidTemplates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { model_ = LoadGltfModel(kContent + "/Models/Humanoid.gltf"); }
  void SetUp() override {
    PrepareContent();
    // A failed load leaves model_ empty. A fatal failure in SetUp keeps the test body from
    // running, so the tests and helpers can dereference model_ without checking it again.
    ASSERT_TRUE(model_.has_value());
  }

  /// Path of a model node below the top node ("Hips/Spine").
  static std::string NodePath(int node) {
    std::string path;
    // Climbs from the node to the top and puts each name in front, stopping at the node without a
    // parent so that its name is left out. For the chest the path grows from "Chest" to
    // "Spine/Chest" to "Hips/Spine/Chest".
    for (int n = node; model_->nodes[size_t(n)].parent >= 0; n = model_->nodes[size_t(n)].parent)
      path = path.empty() ? model_->nodes[size_t(n)].name : model_->nodes[size_t(n)].name + "/" + path;
    return path;
  }

  /// Box around the bind-pose vertices that follow `bone` by a quarter or more (the mesh node sits at the origin).
  static Bounds VerticesOf(int bone) {
    const Mesh& mesh = *model_->mesh;
    // Stays empty until the first matching vertex seeds it, so no point outside the set can
    // stretch the box. If nothing matches, the result is a default Bounds.
    std::optional<Bounds> box;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const BoneWeight& w = mesh.boneWeights[i];
      // The bone number counts within the skin's joint list, not the node list. A vertex can
      // belong to several bones: with weights 0.5, 0.3 and 0.2 it counts for the first two and not
      // the third, so the boxes of neighbouring bones overlap around their joint.
      const bool influenced = (w.boneIndex0 == bone && w.weight0 >= 0.25f) || (w.boneIndex1 == bone && w.weight1 >= 0.25f) ||
                              (w.boneIndex2 == bone && w.weight2 >= 0.25f) || (w.boneIndex3 == bone && w.weight3 >= 0.25f);
      if (!influenced) continue;
      if (!box) box = Bounds(mesh.vertices[i], Vector3::zero);
      box->Encapsulate(mesh.vertices[i]);
    }
    return box.value_or(Bounds());
  }

  // Gives the position in skinJoints, the numbering that the vertex weights use, or -1 for a name
  // that is not a skin joint. Callers have to check for -1 before passing it on to VerticesOf.
  static int BoneIndex(const std::string& name) {
    for (size_t b = 0; b < model_->skinJoints.size(); ++b)
      if (model_->nodes[size_t(model_->skinJoints[b])].name == name) return int(b);
    return -1;
  }

  World world_;
  static std::optional<ModelData> model_;
};

std::optional<ModelData> HumanoidTemplates::model_;

// Starts at the parent, so the bone's own body is never returned, and climbs past bones without a
// body: from Head over the bodyless Neck to Chest. Returns null when nothing above carries a body,
// as for Hips.
Rigidbody* BodyAbove(Transform* t) {
  for (Transform* p = t->parent(); p; p = p->parent())
    if (auto* rb = p->gameObject()->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace

TEST_F(HumanoidTemplates, LoadAndInstantiateWithoutWarningsOrErrors) {
  for (const char* path : {kRagdoll, kCharacter}) {
    SCOPED_TRACE(path);
    Resources::ClearCache();  // read the files again, under the capture
    LogCapture cap;
    GameObject* go = Spawn(path);
    ASSERT_NE(go, nullptr);
    // A few frames run under the capture, so complaints raised while the object updates count as
    // well as those from loading.
    for (int i = 0; i < 3; ++i) world_.RunFrame(1.0f / 60);
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << Lines(cap);
    // Removed at once, so the next template is not simulated together with this one.
    Object::DestroyImmediate(go);
  }
}

TEST_F(HumanoidTemplates, BothCarryTheModelSkeletonInItsBindPose) {
  const struct {
    const char* path;
    const char* holder;  // object holding Hips, from the root
  } cases[] = {{kRagdoll, ""}, {kCharacter, "Humanoid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    GameObject* go = Spawn(c.path);
    ASSERT_NE(go, nullptr);
    // Looks at the first character only: when the row names no child, the root itself is the
    // holder.
    Transform* holder = *c.holder ? go->transform()->Find(c.holder) : go->transform();
    ASSERT_NE(holder, nullptr);
    Transform* hips = holder->Find("Hips");
    ASSERT_NE(hips, nullptr);
    // An equal count, together with finding each model joint by its path below, rules out both
    // missing and extra bones.
    EXPECT_EQ(DepthFirst(hips).size(), model_->skinJoints.size()) << "no bones beyond the model's";
    for (int joint : model_->skinJoints) {
      const ModelNode& node = model_->nodes[size_t(joint)];
      // Searching by the full path checks the parents too; a bone with the right name under the
      // wrong parent is not found.
      Transform* bone = holder->Find(NodePath(joint));
      ASSERT_NE(bone, nullptr) << NodePath(joint);
      EXPECT_LT(Vector3::Distance(bone->localPosition(), node.localPosition), 2e-6f) << node.name;
      // A quaternion and its negative describe the same rotation, so the dot product may come out
      // near 1 or near -1. The absolute value accepts both.
      EXPECT_GT(std::abs(Quaternion::Dot(bone->localRotation(), node.localRotation)), 1.0f - 1e-6f) << node.name;
    }
  }
}

TEST_F(HumanoidTemplates, CharacterSkinsTheModelMeshWithAnAnimatedSkeletonFreeOfPhysics) {
  GameObject* go = Spawn(kCharacter);
  ASSERT_NE(go, nullptr);
  Transform* top = go->transform()->Find("Humanoid");
  ASSERT_NE(top, nullptr);
  Transform* body = top->Find("HumanoidBody");
  ASSERT_NE(body, nullptr);
  auto* skin = body->gameObject()->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);

  EXPECT_EQ(skin->sharedMesh(), Resources::Load<Mesh>("Models/Humanoid")) << "the cached asset, shared";
  ASSERT_NE(skin->sharedMesh(), nullptr);
  EXPECT_EQ(skin->sharedMesh()->vertices.size(), model_->mesh->vertices.size());
  EXPECT_EQ(skin->rootBone(), top->Find("Hips"));
  // Has to be fatal, because the loop uses the same index for skinJoints.
  ASSERT_EQ(skin->bones().size(), model_->skinJoints.size());
  for (size_t b = 0; b < skin->bones().size(); ++b) {
    Transform* bone = skin->bones()[b].Get();
    ASSERT_NE(bone, nullptr) << b;
    // The vertex weights refer to bones by their position in this list, so two swapped entries
    // would make parts of the mesh follow the wrong bones.
    EXPECT_EQ(bone, top->Find(NodePath(model_->skinJoints[b]))) << "bone " << b << " in the skin's joint order";
  }
  // Skinned in the bind pose, the mesh is where the model has it.
  Mesh baked;
  // No frame has run, so the bones still stand in the bind pose, where skinning should move
  // nothing. A wrong bone or bind pose matrix shows up as displaced vertices.
  skin->BakeMesh(baked);
  float worst = 0;
  for (size_t i = 0; i < baked.vertices.size(); ++i)
    worst = std::max(worst, Vector3::Distance(baked.vertices[i], model_->mesh->vertices[i]));
  EXPECT_LT(worst, 1e-4f);

  // Searches below the animated skeleton's top object and not the whole character, since the
  // ragdoll instance hangs under the character's root and does have bodies.
  EXPECT_TRUE(top->gameObject()->GetComponentsInChildren<Rigidbody>(true).empty());
  EXPECT_TRUE(top->gameObject()->GetComponentsInChildren<Collider>(true).empty());
  EXPECT_TRUE(top->gameObject()->GetComponentsInChildren<Joint>(true).empty());
}

TEST_F(HumanoidTemplates, RagdollBodiesHavePlausibleMassesAndJointToTheirParentsBody) {
  GameObject* go = Spawn(kRagdoll);
  ASSERT_NE(go, nullptr);
  // Bones that must carry a body, with the mass range of that part of a 70 kg adult (a forearm or shin
  // body may carry the hand or foot).
  const std::map<std::string, std::pair<float, float>> required = {
      {"Hips", {8, 14}},          {"Spine", {5, 11}},          {"Chest", {10, 18}},       {"Head", {3.5f, 7}},
      {"LeftUpperArm", {1.5f, 3.5f}}, {"RightUpperArm", {1.5f, 3.5f}}, {"LeftLowerArm", {1, 2.5f}},
      {"RightLowerArm", {1, 2.5f}},   {"LeftUpperLeg", {6, 10}},       {"RightUpperLeg", {6, 10}},
      {"LeftLowerLeg", {3, 6}},       {"RightLowerLeg", {3, 6}},
  };
  float total = 0;
  // The loop visits only the bodies it finds, so a required bone without one would go unnoticed if
  // the matches were not counted.
  int requiredSeen = 0;
  for (Transform* t : DepthFirst(go->transform())) {
    auto* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (!rb) continue;
    SCOPED_TRACE(t->name());
    total += rb->mass();
    if (auto it = required.find(t->name()); it != required.end()) {
      ++requiredSeen;
      EXPECT_GE(rb->mass(), it->second.first);
      EXPECT_LE(rb->mass(), it->second.second);
    } else {
      EXPECT_LE(rb->mass(), 1.5f) << "a hand or foot of its own is light";
    }
    EXPECT_TRUE(rb->isKinematic()) << "the ragdoll starts animated";
    auto* joint = t->gameObject()->GetComponent<CharacterJoint>();
    if (t->name() == "Hips") {
      EXPECT_EQ(joint, nullptr) << "the root body hangs on nothing";
    } else {
      ASSERT_NE(joint, nullptr);
      // The joint skips bones without a body, so the head connects to the chest and not to the
      // neck.
      EXPECT_EQ(joint->connectedBody(), BodyAbove(t));
      EXPECT_EQ(joint->anchor(), Vector3::zero) << "at the bone's own joint";
      EXPECT_LT(joint->lowTwistLimit().limit, joint->highTwistLimit().limit);
    }
    // Left and right weigh the same.
    std::string mirror = t->name();
    // A search that may match only at position 0 is a prefix test. "LeftLowerArm" becomes
    // "RightLowerArm", and the else keeps the second replacement from turning it straight back.
    // Middle bones such as Spine keep their name and are compared with themselves.
    if (mirror.rfind("Left", 0) == 0) mirror.replace(0, 4, "Right");
    else if (mirror.rfind("Right", 0) == 0) mirror.replace(0, 5, "Left");
    for (Transform* other : DepthFirst(go->transform())) {
      if (other->name() == mirror) {
        EXPECT_EQ(other->gameObject()->GetComponent<Rigidbody>()->mass(), rb->mass());
      }
    }
  }
  EXPECT_EQ(requiredSeen, int(required.size()));
  // The twelve ranges alone would allow a sum from 49.5 to 94, so the total needs its own, tighter
  // bounds around 70.
  EXPECT_GE(total, 65.0f);
  EXPECT_LE(total, 75.0f);
}

TEST_F(HumanoidTemplates, RagdollCollidersCoverTheirPartOfTheMesh) {
  GameObject* go = Spawn(kRagdoll);
  ASSERT_NE(go, nullptr);
  const int ragdollParts = LayerMask::NameToLayer("RagdollParts");
  // A negative index stands for an unknown layer name and would make the layer comparison below
  // meaningless.
  ASSERT_GE(ragdollParts, 0);
  int checked = 0;
  for (Transform* t : DepthFirst(go->transform())) {
    const auto colliders = t->gameObject()->GetComponents<Collider>();
    if (colliders.empty()) continue;
    SCOPED_TRACE(t->name());
    // Fatal on any other number, because only the first collider is examined.
    ASSERT_EQ(colliders.size(), 1u);
    Collider* c = colliders[0];
    EXPECT_EQ(t->gameObject()->layer(), ragdollParts);
    // Hands and feet may have a collider without a body of their own, so the expected body is
    // looked up from the bone itself and then upwards.
    EXPECT_EQ(c->attachedRigidbody(), t->gameObject()->GetComponentInParent<Rigidbody>()) << "part of the nearest body";
    const bool box = t->name() == "Hips" || t->name() == "Spine" || t->name() == "Chest";
    if (box) {
      EXPECT_NE(dynamic_cast<BoxCollider*>(c), nullptr);
    } else {
      auto* capsule = dynamic_cast<CapsuleCollider*>(c);
      ASSERT_NE(capsule, nullptr);
      // Direction 1 is the local y axis, the same axis that the bending test takes as pointing to
      // the bone's tip.
      EXPECT_EQ(capsule->direction(), 1) << "along the bone";
    }
    const int bone = BoneIndex(t->name());
    ASSERT_GE(bone, 0);
    const Bounds mesh = VerticesOf(bone);
    const Bounds col = c->bounds();
    // Most of the collider lies on its part of the mesh, and it fills most of that part.
    float shared = 1, colliderVolume = 1, meshVolume = 1;
    for (int k = 0; k < 3; ++k) {
      // Along one axis the shared length is the smaller maximum minus the larger minimum: 0 to 4
      // and 1 to 6 share 4 - 1 = 3. Boxes that are apart give a negative number, and without the
      // clamp two negative axes would multiply into a positive volume.
      shared *= std::max(0.0f, std::min(col.max()[k], mesh.max()[k]) - std::max(col.min()[k], mesh.min()[k]));
      colliderVolume *= col.size()[k];
      meshVolume *= mesh.size()[k];
    }
    // Both ratios are needed. A tiny collider inside its part passes the first and fails the
    // second; an oversized one does the opposite. With a shared volume of 3, a collider of 4 and a
    // mesh box of 5 they are 0.75 and 0.6.
    EXPECT_GT(shared / colliderVolume, 0.5f);
    EXPECT_GT(shared / meshVolume, 0.4f);
    ++checked;
  }
  // All 17 bones except Neck carry a collider.
  EXPECT_EQ(checked, 16);
}

TEST_F(HumanoidTemplates, RagdollBodiesNotJointedTogetherDoNotOverlapInTheBindPose) {
  GameObject* go = Spawn(kRagdoll);
  ASSERT_NE(go, nullptr);
  std::vector<Collider*> colliders = go->GetComponentsInChildren<Collider>();
  ASSERT_EQ(colliders.size(), 16u);
  // Colliders of one body, or of two bodies jointed together, may meet; no others.
  auto together = [](Collider* a, Collider* b) {
    Rigidbody* ra = a->attachedRigidbody();
    Rigidbody* rb = b->attachedRigidbody();
    // A joint sits on one of the two bodies and names the other, so the link has to be looked for
    // from both sides. The root body has no joint, hence the null checks.
    auto* ja = ra->GetComponent<Joint>();
    auto* jb = rb->GetComponent<Joint>();
    return ra == rb || (ja && ja->connectedBody() == rb) || (jb && jb->connectedBody() == ra);
  };
  int pairs = 0;
  for (size_t i = 0; i < colliders.size(); ++i) {
    // Starting after i visits each pair once and never pairs a collider with itself.
    for (size_t j = i + 1; j < colliders.size(); ++j) {
      Collider* a = colliders[i];
      Collider* b = colliders[j];
      if (together(a, b)) continue;
      ++pairs;
      Vector3 direction;
      float distance = 0;
      const bool overlap = Physics::ComputePenetration(a, a->transform()->position(), a->transform()->rotation(), b,
                                                       b->transform()->position(), b->transform()->rotation(),
                                                       direction, distance);
      EXPECT_FALSE(overlap) << a->name() << " and " << b->name() << " overlap by " << distance;
    }
  }
  // 16 colliders make 16 * 15 / 2 = 120 pairs. Requiring more than 90 of them to be tested keeps
  // the exemption above from quietly covering too much.
  EXPECT_GT(pairs, 90) << "most pairs are apart";
}

TEST_F(HumanoidTemplates, JointsBendTheWayTheBodyDoes) {
  // Turning a bone to its high twist limit moves its tip the way the joint bends.
  const struct {
    const char* bone;
    Vector3 toward;
  } cases[] = {
      {"LeftLowerArm", Vector3::forward},  {"RightLowerArm", Vector3::forward},  // elbows bend forward
      {"LeftLowerLeg", Vector3::back},     {"RightLowerLeg", Vector3::back},     // knees bend backward
      {"LeftUpperLeg", Vector3::forward},  {"RightUpperLeg", Vector3::forward},  // hips flex forward
  };
  GameObject* go = Spawn(kRagdoll);
  ASSERT_NE(go, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bone);
    Transform* bone = nullptr;
    for (Transform* t : DepthFirst(go->transform()))
      if (t->name() == c.bone) bone = t;
    ASSERT_NE(bone, nullptr);
    auto* joint = bone->gameObject()->GetComponent<CharacterJoint>();
    ASSERT_NE(joint, nullptr);
    const Quaternion bind = bone->rotation();
    // Multiplying on the right turns the bone about an axis given in its own frame, which is how
    // the joint stores it. With the factors swapped, the turn would be about a world axis.
    const Quaternion bent = bind * Quaternion::AngleAxis(joint->highTwistLimit().limit, joint->axis());
    // The bone's local up points to its tip, so the dot product tells how far the tip already
    // points the wanted way.
    const float before = Vector3::Dot(bind * Vector3::up, c.toward);
    const float after = Vector3::Dot(bent * Vector3::up, c.toward);
    // A bone hanging straight down starts at 0, and a bend of 20 degrees in the right direction
    // brings it to sin 20 = 0.34, just enough. A flipped axis moves the value down instead and
    // fails.
    EXPECT_GT(after, before + 0.3f) << "tip from " << before << " to " << after;
  }
}
