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
  // Rounds to the nearest whole step, since a float division can land just below it and truncation
  // would lose a frame.
  for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) {
    // Each frame is one fixed step long, so the distance is sampled after every step and a brief
    // swing is not missed.
    p.world.RunFrame(dt);
    worst = std::max(worst, Vector3::Distance(p.DummyBone(bone)->position(), p.AnimatedBone(bone)->position()));
  }
  return worst;
}

// The root limb has this name in both the dummy and the animated skeleton, so one name finds the
// pair.
std::string RootName(Body b) { return b == Body::Chain ? "A" : "Hips"; }

}  // namespace

// Holding the pose ------------------------------------------------------------------------------

struct HoldCase {
  Body body;
  // Largest distance allowed between a dummy bone and its animated twin, in metres.
  float tolerance;
};

class PuppetHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(PuppetHold, MusclesHoldTheAnimatedPoseAgainstGravity) {
  const HoldCase c = GetParam();
  Puppet p(c.body);
  // Without a finished set-up the distances below would say nothing about muscles, so the test
  // stops here.
  ASSERT_TRUE(p.kit->isReady());
  float pelvis = 0, hand = 0;
  const float dt = Time::fixedDeltaTime();
  for (int i = 0; i < static_cast<int>(std::lround(2.0f / dt)); ++i) {
    p.world.RunFrame(dt);
    // Keeps the worst frame of the two seconds, not the last, so a sag that recovers still fails.
    // The root limb and the hand are tracked apart because the hand, at the end of the joints,
    // gathers the errors of the bones before it.
    pelvis = std::max(pelvis, Vector3::Distance(p.DummyBone(RootName(c.body))->position(), p.AnimatedBone(RootName(c.body))->position()));
    hand = std::max(hand, Vector3::Distance(p.DummyBone(p.hand)->position(), p.AnimatedBone(p.hand)->position()));
  }
  EXPECT_LT(pelvis, c.tolerance);
  EXPECT_LT(hand, c.tolerance);
  EXPECT_EQ(p.kit->state(), RagdollState::Animated);
}

// The last argument names each case after its body, so a failure reads Chain or Humanoid instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Bodies, PuppetHold,
                         ::testing::Values(HoldCase{Body::Chain, 0.05f}, HoldCase{Body::Humanoid, 0.05f}),
                         [](const auto& info) { return std::string(BodyName(info.param.body)); });

TEST(PuppetHold, WithoutMusclePowerTheArmDrops) {
  Puppet p(Body::Chain);
  // Only the muscles are turned off; free fall is not enabled. This shows that the pose held in
  // the test above depends on muscle power.
  p.kit->SetMuscleWeight(0);
  // 0.3 m is six times the drift that the holding test allows.
  EXPECT_GT(WorstDrift(p, "C", 1.0f), 0.3f);
}

// Free fall --------------------------------------------------------------------------------------

TEST(PuppetFreeFall, TheHumanoidCollapsesToTheFloorAndTheVisibleBodyFollowsIt) {
  Puppet p(Body::Humanoid);
  p.Run(0.2f);
  p.kit->EnableFreeFallRagdoll(1, 0.2f);
  // Takes the muscles down to almost nothing over half a second, so the body goes limp gradually.
  p.kit->FadeMuscleWeight(0.01f, 0.5f);
  // The state changes inside the call; no frame has run since.
  EXPECT_TRUE(p.kit->isFreeFall());
  EXPECT_EQ(p.kit->state(), RagdollState::FreeFall);
  // Long enough for the fades to end and the body to come to rest on the floor.
  p.Run(3.0f);
  Transform* hips = p.DummyBone("Hips");
  // The floor's top is at height 0, so the pelvis must end between 0 and 0.4 m.
  EXPECT_LT(hips->position().y, 0.4f) << "the dummy lies on the floor";
  EXPECT_GT(hips->position().y, 0.0f) << "not through it";
  // Once fallen, the pins hold nothing and the visible body is taken wholly from physics.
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
  // Clearing the flag does not return to Animated at once: the state is GettingUp until the pins
  // are back.
  EXPECT_EQ(p.kit->state(), RagdollState::GettingUp);
  // The extra 0.05 s covers the rounding of the run to whole steps.
  p.Run(p.kit->pinRestoreTime + 0.05f);
  EXPECT_FLOAT_EQ(p.kit->pinBlend(), 1);
  EXPECT_EQ(p.kit->state(), RagdollState::Animated);
  EXPECT_LT(WorstDrift(p, "C", 0.0f), 1.0f);
  // Full pin strength does not mean the arm has arrived; it gets another 1.5 s to be pulled back
  // from where it fell.
  p.Run(1.5f);
  EXPECT_LT(Vector3::Distance(p.DummyBone("C")->position(), p.AnimatedBone("C")->position()), 0.05f) << "back on its pose";
}

// Probes ----------------------------------------------------------------------------------------

struct LieCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique.
  const char* name;
  Vector3 from, to;  // the character turned so its `from` axis points along `to`
  // The same upright pose gives None for a biped but Face for a four-legged body, whose belly is
  // then towards the ground.
  RagdollBodyPlan plan;
  // Expected answers when side results are allowed and when they are not. A body on its side gives
  // None in the second case rather than the nearest of back and face.
  GetUpType withSides, withoutSides;
};

class PuppetProbe : public ::testing::TestWithParam<LieCase> {};

TEST_P(PuppetProbe, GetUpAnswersHowTheBodyLies) {
  const LieCase c = GetParam();
  Puppet p(Body::Humanoid);
  // A kinematic dummy copies the animated pose, so the body stays exactly as turned and doesn't
  // fall while it is probed.
  p.kit->SetAllKinematic(true);
  // For OnBack the forward axis is turned to point up, so the chest faces the sky; for OnLeftSide
  // the right side points up.
  p.character->transform()->SetRotation(Quaternion::FromToRotation(c.from, c.to));
  // The dummy takes the turned pose only as frames run, and probing before that would read the old
  // one.
  p.Run(0.1f);
  EXPECT_EQ(p.kit->ProbeGetUp(Vector3::up, true, true, 0.35f, c.plan), c.withSides);
  EXPECT_EQ(p.kit->ProbeGetUp(Vector3::up, true, false, 0.35f, c.plan), c.withoutSides);
  // The kit remembers the latest probe, here the one without sides, until it is reset.
  EXPECT_EQ(p.kit->lastGetUp(), c.withoutSides);
  // With None ruled out the probe must choose an answer even for a standing biped.
  EXPECT_NE(p.kit->ProbeGetUp(Vector3::up, false, false, 0.35f, c.plan), GetUpType::None) << "none not allowed";
  p.kit->ResetGetUpProbe();
  EXPECT_EQ(p.kit->lastGetUp(), GetUpType::None);
  const bool onSide = c.withSides == GetUpType::LeftSide || c.withSides == GetUpType::RightSide;
  // This probe reports sides only, so lying on the back or face counts as None.
  EXPECT_EQ(p.kit->ProbeLyingSide(Vector3::up, true, 0.35f), onSide ? c.withSides : GetUpType::None);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, PuppetProbe,
    ::testing::Values(
        LieCase{"OnBack", Vector3::forward, Vector3::up, RagdollBodyPlan::Biped, GetUpType::Back, GetUpType::Back},
        LieCase{"OnFace", Vector3::forward, Vector3::down, RagdollBodyPlan::Biped, GetUpType::Face, GetUpType::Face},
        LieCase{"OnLeftSide", Vector3::right, Vector3::up, RagdollBodyPlan::Biped, GetUpType::LeftSide, GetUpType::None},
        LieCase{"OnRightSide", Vector3::right, Vector3::down, RagdollBodyPlan::Biped, GetUpType::RightSide, GetUpType::None},
        LieCase{"Standing", Vector3::up, Vector3::up, RagdollBodyPlan::Biped, GetUpType::None, GetUpType::None},
        LieCase{"FourLeggedOnItsFeet", Vector3::up, Vector3::up, RagdollBodyPlan::FourLegged, GetUpType::Face, GetUpType::Face},
        LieCase{"FourLeggedUpsideDown", Vector3::up, Vector3::down, RagdollBodyPlan::FourLegged, GetUpType::Back, GetUpType::Back}),
    [](const auto& info) { return std::string(info.param.name); });

// Root repositioning ------------------------------------------------------------------------------

struct RepositionCase {
  const char* name;
  bool snap;
  // Whether the mask given to the call includes the layer the ground box is on.
  bool groundInMask;
  GetUpType type;
};

class PuppetReposition : public ::testing::TestWithParam<RepositionCase> {};

TEST_P(PuppetReposition, TheRootMovesUnderTheLyingBodyAndTheDummyStays) {
  const RepositionCase c = GetParam();
  // Raised above zero so that a root simply put at height 0 would fail the snapping cases.
  const float groundTop = 0.3f;
  Puppet p(Body::Humanoid, Vector3(0, groundTop, 0));
  p.character->transform()->SetPosition(Vector3(2, groundTop, 1));
  p.Run(0.1f);
  p.kit->EnableFreeFallRagdoll(1, 0.1f);
  p.kit->SetMuscleWeight(0.01f);
  p.Run(2.5f);
  Rigidbody* hips = p.kit->rootLimb();
  // Both positions are read before the call, as the root's new place and facing are judged against
  // where the body lay.
  const Vector3 hipsBefore = hips->position(), headBefore = p.DummyBone("Head")->position();
  const float rootY = p.character->transform()->position().y;
  // Bit 0 is the Default layer that holds the ground. Bit 5 stands for a layer without it, so the
  // search downwards must find no floor.
  const int mask = c.groundInMask ? 1 << 0 : 1 << 5;
  p.kit->RepositionRootForGetUp(c.type, c.snap, mask);

  const Vector3 root = p.character->transform()->position();
  // The root goes under the pelvis in the horizontal plane in each case, with or without snapping.
  EXPECT_NEAR(root.x, hipsBefore.x, 1e-4f);
  EXPECT_NEAR(root.z, hipsBefore.z, 1e-4f);
  EXPECT_NEAR(root.y, c.snap && c.groundInMask ? groundTop : rootY, 1e-3f);
  // The fixture builds the dummy under the character, so moving the root could drag it along; the
  // kit has to keep the limbs in place.
  EXPECT_LT(Vector3::Distance(hips->position(), hipsBefore), 1e-4f) << "the dummy does not move with the root";
  // Flattened and made unit length, so that only the heading counts and not the head's height.
  Vector3 toHead = Vector3::ProjectOnPlane(headBefore - hipsBefore, Vector3::up).normalized();
  // Getting up from the back faces away from the head, but only if the body really lies on its
  // back. When the fall ended otherwise, the expected heading stays towards the head.
  if (c.type == GetUpType::Back && p.kit->ProbeGetUp(Vector3::up, false, false, 0.35f, RagdollBodyPlan::Biped) == GetUpType::Back)
    toHead = -toHead;
  // A dot product of 0.99 allows about 8 degrees between the headings.
  EXPECT_GT(Vector3::Dot(p.character->transform()->forward(), toHead), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PuppetReposition,
                         ::testing::Values(RepositionCase{"SnapsToTheGround", true, true, GetUpType::Face},
                                           RepositionCase{"GroundOffTheMask", true, false, GetUpType::Face},
                                           RepositionCase{"NoSnap", false, true, GetUpType::Face},
                                           RepositionCase{"FromTheBack", true, true, GetUpType::Back}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PuppetGetUp, AfterAFallTheForcedPoseStandsTheBodyUpAgain) {
  Puppet p(Body::Humanoid);
  p.Run(0.1f);
  p.kit->EnableFreeFallRagdoll(1, 0.2f);
  p.kit->SetMuscleWeight(0.01f);
  p.Run(2.5f);
  // If the body were not down first, the height reached at the end would prove nothing.
  ASSERT_LT(p.kit->rootLimb()->position().y, 0.4f);
  // Ends routines left from the fall before the get-up starts its own. The root is then moved
  // under the body before the pose is forced, so the character stands up where it lies.
  p.kit->StopRoutines();
  p.kit->RepositionRootForGetUp(GetUpType::Face, true, 1 << 0);
  p.kit->ForceToAnimatedPose(0.75f, 0.2f);
  p.kit->SetFreeFall(false);
  // Waits 0.05 s, then raises the muscles to 0.85 over 1 s.
  p.kit->FadeMuscleWeight(0.85f, 1, 0.05f);
  // Returns the visible body to the animation over 1.25 s. The 1.5 s run below outlasts this and
  // the muscle fade.
  p.kit->FadeRagdollBlend(0, 1.25f);
  EXPECT_EQ(p.kit->state(), RagdollState::GettingUp);
  p.Run(1.5f);
  EXPECT_GT(p.kit->rootLimb()->position().y, 0.85f) << "the pelvis is back up";
  EXPECT_EQ(p.kit->state(), RagdollState::Animated);
}

// Pushes ----------------------------------------------------------------------------------------

TEST(PuppetPush, AnImpulseOnOneLimbMovesThatLimbFirst) {
  Puppet p(Body::Humanoid);
  p.Run(0.1f);
  // Pins off and muscles nearly off, so that little besides the joints resists the push.
  p.kit->SetFreeFall(true);
  p.kit->SetMuscleWeight(0.01f);
  Rigidbody* arm = p.Limb("LeftLowerArm");
  p.kit->AddLimbForce(arm, Vector3(0, 0, 3), 0.1f);
  p.Run(Time::fixedDeltaTime());
  // Joints pass part of the push to the neighbours, so they may move too, but after one step none
  // may be faster along z than the arm.
  for (Rigidbody* b : p.kit->LimbBodies())
    EXPECT_TRUE(b == arm || b->velocity().z < arm->velocity().z) << b->name();
  EXPECT_GT(arm->velocity().z, 0.5f);

  GameObject* crate = GameObject::Create("Crate");
  // Far from the puppet and above the ground, so no contact can move the crate during the step.
  crate->transform()->SetPosition(Vector3(5, 3, 0));
  crate->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  Rigidbody* outsider = crate->AddComponent<Rigidbody>();
  // Much stronger than the arm's push of 3, so a force that got through would show clearly.
  p.kit->AddLimbForce(outsider, Vector3(0, 0, 50), 0);
  p.Run(Time::fixedDeltaTime());
  // Only z is compared, because gravity does change the crate's y velocity.
  EXPECT_NEAR(outsider->velocity().z, 0, 1e-4f) << "a body that is no limb is ignored";
}

TEST(PuppetPush, StopRoutinesEndsARunningPush) {
  Puppet p(Body::Chain);
  p.kit->SetFreeFall(true);
  p.kit->SetMuscleWeight(0);
  // Set to last 1 s. It is stopped after 0.2 s, so without the stop it would still act during the
  // whole 0.5 s that follows.
  p.kit->AddAllLimbsForce(Vector3(0, 30, 0), 1.0f, ForceMode::Force);
  p.Run(0.2f);
  EXPECT_GT(p.Limb("A")->velocity().y, 0.5f) << "the push lifts every limb";
  p.kit->StopRoutines();
  p.Run(0.5f);
  EXPECT_LT(p.Limb("A")->velocity().y, 0.0f) << "and once stopped gravity wins";
}

// Fades and switches ----------------------------------------------------------------------------

TEST(PuppetFade, MuscleAndBlendFadesReachTheirTargetAtTheirTime) {
  Puppet p(Body::Chain);
  // Starts the blend at 0 to give its fade a distance to cover.
  p.kit->SetRagdollBlend(0);
  // The muscles wait until 0.25 s and arrive at 0.75 s, while the blend starts at once and arrives
  // at 0.3 s. The checks below fall at 0.2, 0.35, 0.6 and 0.8 s, so each fade is seen on its way
  // and at its end.
  p.kit->FadeMuscleWeight(0.2f, 0.5f, 0.25f);
  p.kit->FadeRagdollBlend(0.8f, 0.3f);
  p.Run(0.2f);
  EXPECT_FLOAT_EQ(p.kit->muscleWeight(), 1) << "still waiting out the delay";
  EXPECT_GT(p.kit->ragdollBlend(), 0.3f);
  EXPECT_LT(p.kit->ragdollBlend(), 0.8f);
  // Now at 0.35 s: the blend must rest exactly on its target, not run past it.
  p.Run(0.15f);
  EXPECT_FLOAT_EQ(p.kit->ragdollBlend(), 0.8f);
  p.Run(0.25f);
  EXPECT_GT(p.kit->muscleWeight(), 0.2f);
  EXPECT_LT(p.kit->muscleWeight(), 1);
  p.Run(0.2f);
  EXPECT_FLOAT_EQ(p.kit->muscleWeight(), 0.2f);

  // Climbs back from 0.2 and is stopped at half its time, so the value is caught between start and
  // target.
  p.kit->FadeMuscleWeight(1, 1);
  p.Run(0.5f);
  p.kit->StopRoutines();
  const float frozen = p.kit->muscleWeight();
  // Longer than the half second the fade had left, so one that kept running would have reached 1.
  p.Run(1.0f);
  EXPECT_FLOAT_EQ(p.kit->muscleWeight(), frozen) << "a stopped fade stays where it was";
}

TEST(PuppetFade, TheAnimatorSwitchesAfterItsDelay) {
  Puppet p(Body::Chain);
  // Added after the kit woke in the fixture, so the kit can't rely on an animator found during
  // set-up.
  Animator* animator = p.character->AddComponent<Animator>();
  // With a delay of 0.15 s the animator is still on at 0.1 s and off by 0.2 s.
  p.kit->SetAnimatorEnabled(false, 0.15f);
  p.Run(0.1f);
  EXPECT_TRUE(animator->enabled());
  p.Run(0.1f);
  EXPECT_FALSE(animator->enabled());
  // Without a delay the switch takes effect inside the call; no frame runs before the check.
  p.kit->SetAnimatorEnabled(true);
  EXPECT_TRUE(animator->enabled());
}

TEST(PuppetKinematic, AllLimbsKinematicStopsSimulationAndFollowsTheAnimation) {
  Puppet p(Body::Chain);
  // Free fall without muscles would drop the arm, so a still arm shows that the kinematic switch
  // overrides both.
  p.kit->SetFreeFall(true);
  p.kit->SetMuscleWeight(0);
  p.kit->SetAllKinematic(true);
  for (Rigidbody* b : p.kit->LimbBodies()) EXPECT_TRUE(b->isKinematic());
  p.Run(1.0f);
  EXPECT_LT(Vector3::Distance(p.DummyBone("C")->position(), p.AnimatedBone("C")->position()), 1e-3f) << "no fall";
  // Moving the root bone carries its children, so the dummy's C has to follow although C's own
  // local pose is unchanged.
  p.AnimatedBone("A")->SetPosition(Vector3(1, 1.5f, 0));
  p.Run(0.1f);
  EXPECT_LT(Vector3::Distance(p.DummyBone("C")->position(), p.AnimatedBone("C")->position()), 1e-3f) << "follows the pose";
  // Free fall was never cleared, so the arm drops as soon as simulation returns.
  p.kit->SetAllKinematic(false);
  p.Run(0.5f);
  EXPECT_GT(Vector3::Distance(p.DummyBone("C")->position(), p.AnimatedBone("C")->position()), 0.3f) << "falls again";
}

// A standing dummy is what projectiles and casts hit: after the animated body moves (the root bone
// shifted, the whole character carried, the arm turned), a ray straight down through where the
// animated hand now is finds the dummy's hand there, and the spot it left is empty.
struct KinematicPoseCase {
  const char* name;
  // A plain function pointer: the lambdas below can't capture and reach everything through the
  // puppet.
  void (*move)(Puppet&);
};

TEST(PuppetKinematic, RaysFindTheStandingDummyAtTheAnimatedPose) {
  const KinematicPoseCase cases[] = {
      {"root bone shifted", [](Puppet& p) { p.AnimatedBone("A")->SetPosition(Vector3(1, 1.5f, 0)); }},
      {"character carried", [](Puppet& p) { p.character->transform()->SetPosition(Vector3(-2, 0, 3)); }},
      {"arm turned", [](Puppet& p) { p.AnimatedBone("A")->SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Puppet p(Body::Chain);
    p.kit->SetAllKinematic(true);
    p.Run(0.2f);
    // This local point is the centre of the hand's box, which runs 0.4 m along x from the bone.
    const Vector3 before = p.AnimatedBone("C")->TransformPoint(Vector3(0.2f, 0, 0));
    c.move(p);
    const Vector3 after = p.AnimatedBone("C")->TransformPoint(Vector3(0.2f, 0, 0));
    // The box is 0.4 m long, so a move of more than 0.5 m gives the ray a new spot clear of the
    // old one.
    ASSERT_GT(Vector3::Distance(before, after), 0.5f);
    // One frame poses the dummy (late update), the next one's step carries it into the simulation.
    p.Run(2 * Time::fixedDeltaTime());
    RaycastHit hit;
    // Starts 1 m above the hand and ends 0.5 m below it, which is enough to pass through the 0.1 m
    // box.
    ASSERT_TRUE(Physics::Raycast(after + Vector3(0, 1, 0), Vector3::down, hit, 1.5f));
    EXPECT_EQ(hit.collider->transform(), p.DummyBone("C"));
    EXPECT_NEAR(hit.point.y, after.y + 0.05f, 1e-3f) << "the top of the hand's box";
    RaycastHit old;
    // Another bone may now be at the old place, so a hit is allowed as long as it is not the hand.
    const bool stale = Physics::Raycast(before + Vector3(0, 1, 0), Vector3::down, old, 1.5f);
    EXPECT_TRUE(!stale || old.collider->transform() != p.DummyBone("C")) << "nothing left where the hand was";
  }
}

// A dummy whose animated pose holds still is not posed again, so nothing tells its bodies to move and
// they can fall asleep; a change of the pose places it again.
TEST(PuppetKinematic, AStillPoseLeavesTheDummyUntouched) {
  Puppet p(Body::Chain);
  p.kit->SetAllKinematic(true);
  p.Run(0.2f);
  std::vector<Transform*> bones;
  // Keeps the order of the limb list, which the checks below rely on: index 0 is A, the root limb,
  // and index 1 is B.
  for (Rigidbody* b : p.kit->LimbBodies()) bones.push_back(b->transform());
  // Cleared by hand after the first frames have posed the dummy, so a set flag can only come from
  // a later write.
  for (Transform* t : bones) t->hasChanged = false;
  p.Run(0.5f);
  for (Transform* t : bones) EXPECT_FALSE(t->hasChanged) << t->name() << " was written with the same pose";
  // Turns B alone. A's pose is unchanged, so only the bones from B on need placing.
  p.AnimatedBone("B")->SetLocalRotation(Quaternion::Euler(0, 0, 30));
  p.Run(Time::fixedDeltaTime());
  EXPECT_FALSE(bones[0]->hasChanged) << "the root limb kept its pose";
  EXPECT_TRUE(bones[1]->hasChanged);
  EXPECT_LT(Quaternion::Angle(p.DummyBone("B")->rotation(), p.AnimatedBone("B")->rotation()), 0.1f);
}

// The dummy's marker and relays -------------------------------------------------------------------

TEST(PuppetDummy, TheMarkerLeadsFromAnyDummyColliderToThePuppetAndItsOwner) {
  Puppet p(Body::Humanoid);
  Collider* forearm = p.DummyBone("RightLowerArm")->gameObject()->GetComponent<Collider>();
  // The search climbs from the collider's bone to the marker on the dummy's root, which is how
  // code that hit a limb gets to the puppet.
  DummyRootMarker* marker = DummyRootMarker::FindFrom(forearm->transform());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->transform(), p.dummy);
  EXPECT_EQ(marker->ragdoll.Get(), p.kit);
  // Set through the marker found from the forearm and read back through a search from the head, so
  // both must reach the same marker.
  marker->owner = p.kit;
  EXPECT_EQ(DummyRootMarker::FindFrom(p.DummyBone("Head"))->owner.Get(), p.kit);
  // The animated skeleton is not under the dummy's root, so the climb finds no marker and gives
  // null.
  EXPECT_EQ(DummyRootMarker::FindFrom(p.AnimatedBone("Head")), nullptr);

  EXPECT_EQ(p.kit->DummyBoneOf(p.AnimatedBone("RightLowerArm")), p.DummyBone("RightLowerArm"));
  // The lookup goes one way, from animated bone to dummy bone; a dummy bone is not a key.
  EXPECT_EQ(p.kit->DummyBoneOf(p.DummyBone("RightLowerArm")), nullptr);
  // Each rigidbody under the dummy must be counted as a limb, with none left out.
  EXPECT_EQ(p.kit->LimbBodies().size(), p.dummy->gameObject()->GetComponentsInChildren<Rigidbody>().size());
  EXPECT_EQ(p.kit->SpineLimbs().size(), 3u);
}

TEST(PuppetDummy, RelaysForwardTheBonesCollisions) {
  Puppet p(Body::Chain);
  std::vector<std::string> hits;
  // Notes each hit as bone>other, so the test can tell which limb touched what.
  p.kit->boneCollision.AddListener([&](BoneCollisionRelay* relay, const Collision& c) {
    hits.push_back(relay->gameObject()->name() + ">" + c.gameObject()->name());
  });
  int relayed = 0;
  // Also listens on each relay directly. Both counts must agree at the end, so the kit's event may
  // neither drop nor repeat a collision.
  for (BoneCollisionRelay* r : p.kit->relays()) r->onCollision.AddListener([&](BoneCollisionRelay*) { ++relayed; });
  ASSERT_EQ(p.kit->relays().size(), 3u);
  p.kit->SetFreeFall(true);
  p.kit->SetMuscleWeight(0);
  p.Run(1.0f);
  ASSERT_FALSE(hits.empty()) << "the arm fell on the ground";
  // The root limb must report its own contact with the ground, not just the bones hanging from it.
  EXPECT_NE(std::find(hits.begin(), hits.end(), "A>Ground"), hits.end());
  EXPECT_EQ(relayed, static_cast<int>(hits.size()));
  EXPECT_EQ(p.kit->relays()[0]->lastOtherLayer(), 0);
}

// Set-up ----------------------------------------------------------------------------------------

TEST(PuppetSetUp, AMissingDummyTemplateIsLoggedAndLeavesAPlainFlag) {
  World world;
  RegisterProceduralRagdollTypes();
  LogCapture capture;
  GameObject* go = GameObject::Create("Npc");
  // Kept inactive while the fields are filled in, because set-up happens when the kit wakes.
  go->SetActive(false);
  auto* kit = go->AddComponent<ProceduralRagdoll>();
  kit->animatedRoot = go->transform();
  kit->dummyTemplate.SetPath("Templates/NoSuchRagdoll");
  go->SetActive(true);
  EXPECT_FALSE(kit->isReady());
  bool named = false;
  // Looks for the template's name in the messages, so that whoever reads the log can find the bad
  // reference.
  for (const LogEntry& e : capture.Entries()) named = named || e.message.find("NoSuchRagdoll") != std::string::npos;
  EXPECT_TRUE(named);
  // Without a dummy nothing can fall, but callers can still set the flag and read it back.
  kit->SetFreeFall(true);
  EXPECT_TRUE(kit->isFreeFall());
  // Probes and limb lists must answer with None and empty when there are no bodies to ask.
  EXPECT_EQ(kit->ProbeGetUp(Vector3::up, true, true, 0.35f, RagdollBodyPlan::Biped), GetUpType::None);
  EXPECT_TRUE(kit->LimbBodies().empty());
  // A frame must also run through with the kit enabled but not set up.
  world.RunFrame(0.02f);
}

TEST(PuppetSetUp, WithoutAnySetUpItStaysQuiet) {
  World world;
  LogCapture capture;
  GameObject* go = GameObject::Create("Npc");
  // The object is active, so the kit wakes here with no skeleton or dummy assigned. Unlike a
  // template that can't be found, that is a valid state and must log nothing, during the frame
  // either.
  auto* kit = go->AddComponent<ProceduralRagdoll>();
  world.RunFrame(0.02f);
  EXPECT_FALSE(kit->isReady());
  EXPECT_TRUE(capture.Entries().empty());
}
