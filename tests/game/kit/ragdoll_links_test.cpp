// Ragdoll links: pairing bones by name, switching kinematic and simulated, detaching a limb.
#include <gtest/gtest.h>

#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/controls/avatar_overall_input.h"
#include "game/kit/character_ragdoll_physics.h"

using namespace engine;
using game::AvatarOverallInput;
using game::CharacterRagdollPhysics;

namespace {

// A character: animated skeleton Root/Hips/{Arm/Hand, Leg, Spine/Arm(duplicate deeper)}, and a
// ragdoll instance Rag/Hips/{Arm/Hand, Leg, Tail} with a body and a collider on every bone.
struct Character : ::testing::Test {
  World world;
  GameObject* avatarGo = nullptr;
  GameObject* go = nullptr;
  CharacterRagdollPhysics* ragdoll = nullptr;
  Transform* animHips = nullptr;
  Transform* animArm = nullptr;

  // Serves both skeletons: animated bones are bare transforms, while ragdoll bones carry the body
  // and collider their link refers to. Gravity is off so that velocity checks see only what was
  // set.
  GameObject* Bone(const char* name, Transform* parent, bool physics) {
    GameObject* b = GameObject::Create(name, parent);
    if (physics) {
      b->AddComponent<Rigidbody>()->SetUseGravity(false);
      b->AddComponent<SphereCollider>()->SetRadius(0.05f);
    }
    return b;
  }

  // Makes a whole new hierarchy and overwrites the fixture's pointers, so a test that builds
  // repeatedly must destroy the old avatar first. Without an avatar input and body on the parent,
  // RootRigidbody stays null.
  void Build(bool withAvatar, bool disableWhenKinematic = true) {
    avatarGo = GameObject::Create("Avatar");
    if (withAvatar) {
      avatarGo->AddComponent<AvatarOverallInput>();
      auto* body = avatarGo->AddComponent<Rigidbody>();
      body->SetUseGravity(false);
      body->SetVelocity({1, 0, 2});
    }
    // Created inactive so that adding the ragdoll component does not start its set-up before the
    // fields it reads have been filled in.
    go = GameObject::Create("Character", avatarGo->transform(), false);
    Transform* root = Bone("Root", go->transform(), false)->transform();
    animHips = Bone("Hips", root, false)->transform();
    animArm = Bone("Arm", animHips, false)->transform();
    Bone("Hand", animArm, false);
    Bone("Leg", animHips, false);
    // Added after the Arm directly under Hips, so a depth-first search by name meets that one
    // first; a search that kept the last match would pair with this bone instead.
    Bone("Arm", Bone("Spine", animHips, false)->transform(), false);  // same name, deeper

    GameObject* rag = Bone("Rag", go->transform(), false);
    Transform* hips = Bone("Hips", rag->transform(), true)->transform();
    Transform* arm = Bone("Arm", hips, true)->transform();
    Bone("Hand", arm, true);
    Bone("Leg", hips, true);
    Bone("Tail", hips, true);  // no animated counterpart

    ragdoll = go->AddComponent<CharacterRagdollPhysics>();
    ragdoll->ragdollInstance = rag;
    // The path is relative to the ragdoll instance, so it leaves out "Rag" itself.
    ragdoll->RagdollRootBonePath = "Hips";
    // Root lies one level above the animated Hips, so Hips is found by name among its descendants
    // like the other bones.
    ragdoll->AnimatorRootBone = root;
    ragdoll->DisableCollidersWhenKinematic = disableWhenKinematic;
    go->SetActive(true);  // set-up runs here
  }

  // Keeps link order, so comparing the result checks order and count as well as names. Other tests
  // depend on that order when they use links[1] as Arm and links[2] as Hand.
  std::vector<std::string> LinkNames() const {
    std::vector<std::string> names;
    for (const auto& l : ragdoll->links) names.push_back(l.RagdollBone->name());
    return names;
  }
};

}  // namespace

TEST_F(Character, BonesPairByNameInDepthFirstOrder) {
  Build(false);
  EXPECT_EQ(LinkNames(), (std::vector<std::string>{"Hips", "Arm", "Hand", "Leg"})) << "Tail has no animated bone";
  EXPECT_EQ(ragdoll->links[1].AnimatorBone.Get(), animArm) << "the first Arm met depth first";
  for (const auto& l : ragdoll->links) {
    EXPECT_TRUE(l.Rigidbody);
    EXPECT_TRUE(l.Collider);
  }
  EXPECT_EQ(ragdoll->RootRigidbody, nullptr);
}

TEST_F(Character, EnableRagdollTakesTheAvatarsVelocityAndSwitchesColliders) {
  struct Case {
    bool avatar;
    bool disableWhenKinematic;
    Vector3 velocity;
  };
  // Without an avatar the bodies start at rest; with one, every link takes its (1, 0, 2), not just
  // the hips. The last case keeps the colliders on while kinematic.
  for (Case c : {Case{false, true, Vector3::zero}, Case{true, true, {1, 0, 2}}, Case{true, false, {1, 0, 2}}}) {
    Build(c.avatar, c.disableWhenKinematic);
    ragdoll->EnableRagdoll(true);
    for (const auto& l : ragdoll->links) {
      EXPECT_FALSE(l.Rigidbody->isKinematic());
      EXPECT_EQ(l.Rigidbody->velocity(), c.velocity);
      EXPECT_TRUE(l.Collider->enabled());
    }
    ragdoll->EnableRagdoll(false);
    for (const auto& l : ragdoll->links) {
      EXPECT_TRUE(l.Rigidbody->isKinematic());
      EXPECT_EQ(l.Collider->enabled(), !c.disableWhenKinematic);
    }
    // The character is a child of the avatar, so this removes both skeletons before the next case
    // builds its own.
    Object::DestroyImmediate(avatarGo);
  }
}

TEST_F(Character, DetachingALimbDropsItsLinksAndSimulatesTheRest) {
  Build(false);
  // Starting from kinematic makes the switch to simulated, caused by the detach alone, visible
  // below.
  ragdoll->EnableRagdoll(false);
  // Taken before the detach, because the links they are read from are dropped by it. The objects
  // themselves live on and are used again afterwards.
  Collider* armCollider = ragdoll->links[1].Collider.Get();
  Rigidbody* handBody = ragdoll->links[2].Rigidbody.Get();
  ragdoll->DetachCollider(armCollider);
  // Hand goes along with Arm because it hangs below it; Leg is a sibling and stays.
  EXPECT_EQ(LinkNames(), (std::vector<std::string>{"Hips", "Leg"}));
  for (const auto& l : ragdoll->links) EXPECT_FALSE(l.Rigidbody->isKinematic());
  EXPECT_FALSE(handBody->isKinematic()) << "the detached part falls freely";
  // This character has no avatar, so there is no velocity for the limb to inherit.
  EXPECT_EQ(handBody->velocity(), Vector3::zero);
  ragdoll->DetachCollider(armCollider);
  EXPECT_EQ(ragdoll->links.size(), 2u) << "nothing more to detach";
}

TEST_F(Character, UpdatePositionCopiesTheAnimatedPose) {
  Build(false);
  // Set and compared in world space, since the two arms sit under different parents.
  animArm->SetPositionAndRotation({3, 4, 5}, Quaternion::Euler(0, 90, 0));
  ragdoll->UpdatePosition();
  EXPECT_EQ(ragdoll->links[1].RagdollBone->position(), Vector3(3, 4, 5));
  EXPECT_LT(Quaternion::Angle(ragdoll->links[1].RagdollBone->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST(RagdollSetUp, InstanceIsMadeOnceAndABadPathLeavesNoLinks) {
  World world;
  auto tmpl = Template::Parse(R"({ "name": "Rag", "children": [ { "name": "Hips" } ] })", "test ragdoll");
  ASSERT_TRUE(tmpl);
  GameObject* go = GameObject::Create("Character", nullptr, false);
  auto* ragdoll = go->AddComponent<CharacterRagdollPhysics>();
  // No ragdollInstance is assigned here, so the component has to make its own from the template.
  ragdoll->RagdollPrefab = AssetRef<Template>(tmpl, "Templates/Rag");
  // The template's only child is Hips, so this path cannot resolve; set-up then reports it once
  // and makes no links.
  ragdoll->RagdollRootBonePath = "Missing";
  // Has to be in place before activation, which is when set-up runs and logs.
  LogCapture log;
  go->SetActive(true);
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing"), 1);
  EXPECT_TRUE(ragdoll->links.empty());
  ragdoll->CreateRagdollInstance();
  ragdoll->CreateRagdollInstance();
  EXPECT_EQ(go->transform()->childCount(), 1) << "one instance";
  ragdoll->EnableRagdoll(true);  // acts on no links
  ragdoll->ResetRagdoll();
  // The count is read only after a frame, so that an old instance whose destruction waits for the
  // end of the frame is gone by then.
  world.RunFrame(0.016f);
  EXPECT_EQ(go->transform()->childCount(), 1) << "the old instance is replaced";
}
