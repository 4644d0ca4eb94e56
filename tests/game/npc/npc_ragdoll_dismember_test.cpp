// The NPC's account of its body parts, on a small code-built body.
#include "game/npc/npc_ragdoll_dismember.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/core/random.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "game/kit/ragdoll_dismemberment_visual.h"

namespace game {
namespace {

using engine::GameObject;
using engine::HumanoidBone;
using engine::Transform;

/// An NPC root with an animated child, a "Dismember" child holding a parts body whose bones carry the
/// ten tracked names (plus the hips and a hand), and a dummy whose bones bear some of those names.
class BridgeFixture : public ::testing::Test {
 protected:
  // Builds the body top down, since a bone needs its parent's transform. The bridge is left
  // without an Init call, because the first test checks how it answers before one.
  void SetUp() override {
    // A fixed seed makes the draws of GetRandomBone repeat from run to run.
    engine::Random::InitState(5);
    GameObject* npc = GameObject::Create("Npc");
    GameObject::Create("Humanoid", npc->transform());
    GameObject* dismember = GameObject::Create("Dismember", npc->transform());
    GameObject* parts = GameObject::Create("Parts", dismember->transform());
    visual = parts->AddComponent<RagdollDismembermentVisual>();
    Transform* hips = Bone("Hips", parts->transform());
    Transform* spine = Bone("Spine", hips);
    Bone("Head", spine);
    // The innermost call runs first: upper arm, then lower arm, then hand, each returned transform
    // becoming the next one's parent.
    Bone("LeftHand", Bone("LeftLowerArm", Bone("LeftUpperArm", spine)));
    Bone("RightLowerArm", Bone("RightUpperArm", spine));
    Bone("LeftLowerLeg", Bone("LeftUpperLeg", hips));
    Bone("RightLowerLeg", Bone("RightUpperLeg", hips));
    bridge = npc->AddComponent<NPCRagdollDismember>();
  }

  // Files the bone under its name, so a second bone of the same name would replace the first in
  // `bones`. Dummy bones are therefore created without this helper.
  Transform* Bone(const char* name, Transform* parent) {
    Transform* t = GameObject::Create(name, parent)->transform();
    bones[name] = t;
    return t;
  }

  // Declared first, so it exists before SetUp creates objects and is destroyed after the other
  // members.
  engine::World world;
  RagdollDismembermentVisual* visual = nullptr;
  NPCRagdollDismember* bridge = nullptr;
  std::map<std::string, Transform*> bones;
};

// Walks one bridge through a table of losses and checks HasHands, CanGetUp and isAlive after each.
TEST_F(BridgeFixture, HandsAndGettingUpFollowTheLostParts) {
  // Before Init nothing is tracked, so nothing counts as whole.
  EXPECT_FALSE(bridge->HasHands());
  EXPECT_FALSE(bridge->CanGetUp());
  bridge->ApplyDamage(bones["Head"]);  // ignored before Init

  // Attacking needs the spine and both arms whole; getting up needs the spine, one whole arm and
  // one whole leg. Losing LeftUpperArm and RightLowerLeg leaves the right arm and left leg, so it
  // still stands; losing LeftLowerArm and RightUpperArm breaks both arms, so it does not.
  const struct {
    const char* what;
    std::vector<const char*> lost;
    bool hasHands, canGetUp;
  } cases[] = {
      {"whole", {}, true, true},
      {"the head alone does not count", {"Head"}, true, true},
      {"one lower arm: no attack, still stands", {"LeftLowerArm"}, false, true},
      {"one upper arm", {"RightUpperArm"}, false, true},
      {"one arm and one leg", {"LeftUpperArm", "RightLowerLeg"}, false, true},
      {"both arms", {"LeftLowerArm", "RightUpperArm"}, false, false},
      {"both legs", {"LeftUpperLeg", "RightLowerLeg"}, true, false},
      {"the spine", {"Spine"}, false, false},
      {"a hand is no tracked part", {"LeftHand"}, true, true},
      {"nor are the hips", {"Hips"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bridge->Init();  // every part whole again
    // Init runs again for each row, so a list that grew instead of being rebuilt would hold 20
    // entries by the second row.
    ASSERT_EQ(bridge->humanBodyBones.size(), 10u);
    // `at` throws on a misspelled name, where `[]` would quietly pass a null bone.
    for (const char* part : c.lost) bridge->ApplyDamage(bones.at(part));
    EXPECT_EQ(bridge->HasHands(), c.hasHands);
    EXPECT_EQ(bridge->CanGetUp(), c.canGetUp);
    // Life follows the getting-up rule in every row: losing the head leaves it alive, losing the
    // spine does not.
    EXPECT_EQ(bridge->isAlive(), c.canGetUp);
  }
}

TEST_F(BridgeFixture, InitFindsThePartsBodysBonesByTheirHumanoidNames) {
  bridge->Init();
  EXPECT_EQ(bridge->ragdollParts.Get(), visual);
  ASSERT_EQ(bridge->humanBodyBones.size(), 10u);
  // The two lists run in parallel, so the size check above must stop the test before an index goes
  // out of range.
  for (size_t i = 0; i < bridge->humanBones.size(); ++i) {
    const auto& entry = bridge->humanBodyBones[i];
    EXPECT_EQ(entry.humanBodyBones, bridge->humanBones[i]);
    ASSERT_NE(entry.bone.Get(), nullptr);
    EXPECT_EQ(entry.bone.Get(), bones.at(std::string(engine::HumanBoneName(entry.humanBodyBones))));
  }
}

TEST_F(BridgeFixture, DummyBoneIsTheLastMatchOfAWholePart) {
  Transform* dummy = GameObject::Create("Dummy")->transform();
  auto* marker = dummy->gameObject()->AddComponent<engine::DummyRootMarker>();
  Transform* firstHead = GameObject::Create("Head", dummy)->transform();
  Transform* chest = GameObject::Create("Chest", dummy)->transform();
  Transform* laterHead = GameObject::Create("Head", chest)->transform();
  // Created after the chest, so a depth-first walk meets firstHead, Chest, laterHead and then this
  // one.
  Transform* shin = GameObject::Create("LeftLowerLeg", dummy)->transform();
  bridge->RagdollDummyBase = dummy;
  bridge->Init();  // no dummy kit on the NPC: the given dummy stays
  EXPECT_EQ(marker->owner.Get(), nullptr) << "no controller on this NPC to register";

  EXPECT_NE(firstHead, laterHead);
  EXPECT_EQ(bridge->GetDummyBone(HumanoidBone::Head), laterHead) << "depth first, the last match wins";
  EXPECT_EQ(bridge->GetDummyBone(HumanoidBone::LeftLowerLeg), shin);
  EXPECT_EQ(bridge->GetDummyBone(HumanoidBone::RightUpperArm), nullptr) << "no dummy bone bears the name";
  // The dummy does have a bone named Chest, so the null comes from the part being untracked, not
  // from a failed name search.
  EXPECT_EQ(bridge->GetDummyBone(HumanoidBone::Chest), nullptr) << "an untracked part";
  // The damage goes to the parts body's bone; the dummy's shin still exists, yet it is no longer
  // handed out.
  bridge->ApplyDamage(bones["LeftLowerLeg"]);
  EXPECT_EQ(bridge->GetDummyBone(HumanoidBone::LeftLowerLeg), nullptr) << "a lost part";
}

TEST_F(BridgeFixture, RandomBoneDrawsOnlyWholePartsAndNoneWhenAllAreLost) {
  bridge->Init();
  // Eight of the ten tracked parts, leaving just the two of the right leg.
  std::set<std::string> lost = {"Head", "Spine", "LeftUpperArm", "LeftLowerArm", "RightUpperArm",
                                "RightLowerArm", "LeftUpperLeg", "LeftLowerLeg"};
  for (const std::string& part : lost) bridge->ApplyDamage(bones.at(part));
  std::set<std::string> drawn;
  // With two parts left at even odds, 50 draws miss one of them about twice in 2^50 runs.
  for (int i = 0; i < 50; ++i) {
    Transform* bone = bridge->GetRandomBone();
    ASSERT_NE(bone, nullptr);
    drawn.insert(bone->gameObject()->name());
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"RightUpperLeg", "RightLowerLeg"}));

  for (const char* part : {"RightUpperLeg", "RightLowerLeg"}) bridge->ApplyDamage(bones.at(part));
  EXPECT_EQ(bridge->GetRandomBone(), nullptr);
  bridge->ApplyHit(nullptr);  // nothing left to cut: no fault
}

}  // namespace
}  // namespace game
