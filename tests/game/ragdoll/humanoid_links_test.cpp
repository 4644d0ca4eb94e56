// The ragdoll link of the shipped character: one link per shared bone, switching between animated and
// simulated, and cutting off a limb.
#include <set>

#include "game/kit/character_ragdoll_physics.h"
#include "tests/support/humanoid_fixture.h"

using namespace engine;
using namespace ragdoll_test;
using game::CharacterRagdollPhysics;
using game::RagdollLink;

namespace {

/// The character template in a world of its own, without an avatar.
struct Character {
  // As a member, the world is constructed before the constructor body runs, so it is there when
  // Spawn creates the character.
  World world;
  GameObject* root = nullptr;
  CharacterRagdollPhysics* ragdoll = nullptr;

  Character() {
    PrepareContent();
    root = Spawn(kCharacter);
    // Null both when the template fails to spawn and when the component is missing, so the tests
    // need to check only ragdoll before going on.
    ragdoll = root ? root->GetComponent<CharacterRagdollPhysics>() : nullptr;
  }

  // Needs a non-null ragdoll. The names keep the order of the links, so comparing two lists also
  // compares their order.
  std::vector<std::string> LinkNames() const {
    std::vector<std::string> names;
    for (const RagdollLink& l : ragdoll->links) names.push_back(l.RagdollBone->name());
    return names;
  }
};

}  // namespace

TEST(HumanoidLinks, OneLinkPerSharedBoneInDepthFirstOrder) {
  Character c;
  ASSERT_NE(c.ragdoll, nullptr);
  GameObject* instance = c.ragdoll->ragdollInstance.Get();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->transform()->parent(), c.root->transform()) << "made under the character";
  // There are two skeletons with equal bone names: the simulated one below the ragdoll instance
  // and the animated one below "Humanoid". Each hips bone is therefore looked up from its own
  // side.
  Transform* ragdollHips = instance->transform()->Find(c.ragdoll->RagdollRootBonePath);
  Transform* animatedHips = c.ragdoll->AnimatorRootBone.Get();
  ASSERT_NE(ragdollHips, nullptr);
  ASSERT_NE(animatedHips, nullptr);
  EXPECT_EQ(animatedHips, c.root->transform()->Find("Humanoid/Hips"));

  // The set only answers whether the animated side has a name; the order expected of the links
  // comes from the walk over the ragdoll bones.
  std::set<std::string> animatedNames;
  for (Transform* t : DepthFirst(animatedHips)) animatedNames.insert(t->name());
  std::vector<std::string> shared;
  for (Transform* t : DepthFirst(ragdollHips))
    if (animatedNames.count(t->name())) shared.push_back(t->name());
  EXPECT_EQ(shared.size(), 17u);
  EXPECT_EQ(c.LinkNames(), shared);

  for (const RagdollLink& l : c.ragdoll->links) {
    SCOPED_TRACE(l.RagdollBone->name());
    ASSERT_TRUE(l.AnimatorBone);
    EXPECT_EQ(l.AnimatorBone->name(), l.RagdollBone->name());
    // Equal names cannot tell the two skeletons apart, so each end of the link is also checked to
    // lie below the right hips.
    EXPECT_TRUE(l.AnimatorBone->IsChildOf(animatedHips));
    EXPECT_TRUE(l.RagdollBone->IsChildOf(ragdollHips));
    EXPECT_EQ(l.Rigidbody.Get(), l.RagdollBone->gameObject()->GetComponent<Rigidbody>());
    EXPECT_EQ(l.Collider.Get(), l.RagdollBone->gameObject()->GetComponent<Collider>());
    const std::string& name = l.RagdollBone->name();
    // Matches Neck and both sides of Hand and Foot, five of the 17 bones, which leaves the 12
    // bodies counted in the next test.
    const bool bodyless = name == "Neck" || name.find("Hand") != std::string::npos || name.find("Foot") != std::string::npos;
    EXPECT_EQ(bool(l.Rigidbody), !bodyless) << "hands and feet ride on the forearm and shin bodies";
  }
}

TEST(HumanoidLinks, EnableRagdollSwitchesEveryLinkedBody) {
  // Colliders are off in just one combination, when the ragdoll is disabled and the flag asks for
  // it; in the other three rows they stay on.
  const struct {
    bool enable;
    bool disableCollidersWhenKinematic;
    bool collidersEnabled;
  } cases[] = {
      {true, true, true},
      {true, false, true},
      {false, true, false},
      {false, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "enable " << k.enable << ", disable when kinematic "
                                    << k.disableCollidersWhenKinematic);
    Character c;
    ASSERT_NE(c.ragdoll, nullptr);
    c.ragdoll->DisableCollidersWhenKinematic = k.disableCollidersWhenKinematic;
    // Moving bodies first, so the switch has a velocity to reset.
    c.ragdoll->EnableRagdoll(true);
    for (const RagdollLink& l : c.ragdoll->links)
      if (l.Rigidbody) l.Rigidbody->SetVelocity({1, 2, 3});
    c.world.RunFrame(0.02f);

    // In the rows with enable set this is a second enable in a row, and it has to bring the
    // velocities back to zero all the same.
    c.ragdoll->EnableRagdoll(k.enable);
    int bodies = 0;
    for (const RagdollLink& l : c.ragdoll->links) {
      if (!l.Rigidbody) continue;
      SCOPED_TRACE(l.RagdollBone->name());
      ++bodies;
      EXPECT_EQ(l.Rigidbody->isKinematic(), !k.enable);
      EXPECT_EQ(l.Rigidbody->velocity(), Vector3::zero) << "no avatar: the ragdoll starts at rest";
      EXPECT_EQ(l.Collider->enabled(), k.collidersEnabled);
    }
    // Without the count, links that had lost their bodies would be skipped above and the case
    // would still pass.
    EXPECT_EQ(bodies, 12);
  }
}

TEST(HumanoidLinks, DetachingTheLeftUpperArmDropsItsLimbAndSimulatesTheRest) {
  Character c;
  ASSERT_NE(c.ragdoll, nullptr);
  // Starting from the kinematic state shows that the detaching itself, not an earlier call, makes
  // the bodies dynamic.
  c.ragdoll->EnableRagdoll(false);  // animated: kinematic, colliders off
  Transform* arm = c.ragdoll->ragdollInstance->transform()->Find("Hips/Spine/Chest/LeftUpperArm");
  ASSERT_NE(arm, nullptr);
  Collider* armCollider = arm->gameObject()->GetComponent<Collider>();
  ASSERT_NE(armCollider, nullptr);

  c.ragdoll->DetachCollider(armCollider);
  const std::vector<std::string> afterFirst = c.LinkNames();
  // 17 links minus the upper arm, lower arm and hand leave 14.
  EXPECT_EQ(afterFirst.size(), 14u);
  for (const char* gone : {"LeftUpperArm", "LeftLowerArm", "LeftHand"})
    EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), gone), 0) << gone;
  // The limb has no links any more, so its bodies are gathered from the arm bone itself, which is
  // included in the search.
  for (Rigidbody* rb : arm->gameObject()->GetComponentsInChildren<Rigidbody>()) {
    SCOPED_TRACE(rb->name());
    EXPECT_FALSE(rb->isKinematic()) << "the limb falls";
    EXPECT_TRUE(rb->gameObject()->GetComponent<Collider>()->enabled());
  }
  for (const RagdollLink& l : c.ragdoll->links) {
    if (!l.Rigidbody) continue;
    SCOPED_TRACE(l.RagdollBone->name());
    EXPECT_FALSE(l.Rigidbody->isKinematic()) << "the rest goes limp";
    EXPECT_TRUE(l.Collider->enabled());
  }

  // The collider no longer belongs to a link, so a second call must leave the remaining list as it
  // was.
  c.ragdoll->DetachCollider(armCollider);
  EXPECT_EQ(c.LinkNames(), afterFirst) << "a limb comes off once";
}
