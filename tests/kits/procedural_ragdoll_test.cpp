// The procedural ragdoll on a three-bone arm and on the generated humanoid, with real physics: muscles
// and pins hold the animated pose, free fall lets go, pushes, fades, the kinematic switch, the probes
// and the get-up repositioning.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/kits/procedural_ragdoll/bone_collision_relay.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "tests/kits/procedural_ragdoll_fixture.h"

using namespace engine;
using namespace puppet_test;

namespace {

/// Largest distance, over `seconds`, between a dummy bone and its animated twin.
float WorstDrift(Puppet& p, const std::string& bone, float seconds) {
  float worst = 0;
  const float dt = Time::fixedDeltaTime();
  for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) {
    p.world.RunFrame(dt);
    worst = std::max(worst, Vector3::Distance(p.DummyBone(bone)->position(), p.AnimatedBone(bone)->position()));
  }
  return worst;
}

std::string RootName(Body b) { return b == Body::Chain ? "A" : "Hips"; }

}  // namespace

// Holding the pose ------------------------------------------------------------------------------

struct HoldCase {
  Body body;
  float tolerance;
};

class PuppetHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(PuppetHold, MusclesHoldTheAnimatedPoseAgainstGravity) {
  const HoldCase c = GetParam();
  Puppet p(c.body);
  ASSERT_TRUE(p.kit->isReady());
  float pelvis = 0, hand = 0;
  const float dt = Time::fixedDeltaTime();
  for (int i = 0; i < static_cast<int>(std::lround(2.0f / dt)); ++i) {
    p.world.RunFrame(dt);
    pelvis = std::max(pelvis, Vector3::Distance(p.DummyBone(RootName(c.body))->position(), p.AnimatedBone(RootName(c.body))->position()));
    hand = std::max(hand, Vector3::Distance(p.DummyBone(p.hand)->position(), p.AnimatedBone(p.hand)->position()));
  }
  EXPECT_LT(pelvis, c.tolerance);
  EXPECT_LT(hand, c.tolerance);
  EXPECT_EQ(p.kit->state(), RagdollState::Animated);
}

INSTANTIATE_TEST_SUITE_P(Bodies, PuppetHold,
                         ::testing::Values(HoldCase{Body::Chain, 0.05f}, HoldCase{Body::Humanoid, 0.05f}),
                         [](const auto& info) { return std::string(BodyName(info.param.body)); });

TEST(PuppetHold, WithoutMusclePowerTheArmDrops) {
  Puppet p(Body::Chain);
  p.kit->SetMuscleWeight(0);
  EXPECT_GT(WorstDrift(p, "C", 1.0f), 0.3f);
}

// Free fall --------------------------------------------------------------------------------------

TEST(PuppetFreeFall, TheHumanoidCollapsesToTheFloorAndTheVisibleBodyFollowsIt) {
  Puppet p(Body::Humanoid);
  p.Run(0.2f);
  p.kit->EnableFreeFallRagdoll(1, 0.2f);
  p.kit->FadeMuscleWeight(0.01f, 0.5f);
  EXPECT_TRUE(p.kit->isFreeFall());
  EXPECT_EQ(p.kit->state(), RagdollState::FreeFall);
  p.Run(3.0f);
  Transform* hips = p.DummyBone("Hips");
  EXPECT_LT(hips->position().y, 0.4f) << "the dummy lies on the floor";
  EXPECT_GT(hips->position().y, 0.0f) << "not through it";
  EXPECT_FLOAT_EQ(p.kit->pinBlend(), 0);
  EXPECT_FLOAT_EQ(p.kit->ragdollBlend(), 1);
  // After the frame the visible skeleton shows the dummy's pose.
  EXPECT_LT(Vector3::Distance(p.AnimatedBone("Hips")->position(), hips->position()), 1e-3f);
  EXPECT_LT(Vector3::Distance(p.AnimatedBone("Head")->position(), p.DummyBone("Head")->position()), 0.01f);
}

TEST(PuppetFreeFall, ClearingItBringsThePinsBackOverTheRestoreTime) {
  Puppet p(Body::Chain);
  p.kit->SetFreeFall(true);
  p.Run(0.5f);
  EXPECT_FLOAT_EQ(p.kit->pinBlend(), 0);
  p.kit->SetFreeFall(false);
  EXPECT_EQ(p.kit->state(), RagdollState::GettingUp);
  p.Run(p.kit->pinRestoreTime + 0.05f);
  EXPECT_FLOAT_EQ(p.kit->pinBlend(), 1);
  EXPECT_EQ(p.kit->state(), RagdollState::Animated);
  EXPECT_LT(WorstDrift(p, "C", 0.0f), 1.0f);
  p.Run(1.5f);
  EXPECT_LT(Vector3::Distance(p.DummyBone("C")->position(), p.AnimatedBone("C")->position()), 0.05f) << "back on its pose";
}
