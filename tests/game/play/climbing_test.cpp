// The climbing controller: what its probe accepts ahead of the character, which move each height
// starts, target matching onto the ledge, and how a climb ends when its end event never comes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/game/play/climb_fixture.h"

namespace game::Tarnwick::test {
namespace {

using engine::RaycastHit;
using engine::Vector3;

struct ProbeCase {
  const char* name;
  float front, height, depth, yaw, slope;
  bool climbable;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

const ProbeCase kProbes[] = {
    {"open ground", 0, 0, 0, 0, 0, false},
    {"lower than a step", 0.5f, 0.2f, 1.5f, 0, 0, false},
    {"step", 0.5f, 0.4f, 1.5f, 0, 0, true},
    {"low wall", 0.5f, 0.9f, 1.5f, 0, 0, true},
    {"ledge", 0.5f, 1.6f, 1.5f, 0, 0, true},
    {"high ledge, solid at overpass height", 0.5f, 2.4f, 1.5f, 0, 0, true},
    {"beyond the down ray", 0.8f, 0.9f, 1.5f, 0, 0, false},
    {"wall turned 30 degrees", 0.45f, 0.9f, 1.5f, 30, 0, true},
    {"wall turned 60 degrees", 0.45f, 0.9f, 1.5f, 60, 0, false},
    {"top rising 15 degrees", 0.5f, 0.9f, 1.5f, 0, 15, true},
    {"top rising 40 degrees", 0.5f, 0.9f, 1.5f, 0, 40, false},
};

struct Probe : ClimbWorld, ::testing::WithParamInterface<ProbeCase> {};

// The probe's accepted geometry by the obstacle's height, reach, wall angle and top slope; an accepted
// one reports the top under the down ray, the wall ahead and an end point on the top.
TEST_P(Probe, AcceptsOnlyWhatFitsTheSettings) {
  const ProbeCase& c = GetParam();
  if (c.height > 0) Block(c.front, c.height, c.depth, c.yaw, c.slope);
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  RaycastHit top, wall;
  Vector3 end(9, 9, 9);
  const bool ok = climb->CanClimb(top, wall, end);
  EXPECT_EQ(ok, c.climbable);
  if (!ok) {
    EXPECT_EQ(end, Vector3::zero);
    EXPECT_EQ(top.collider, nullptr);
    return;
  }
  EXPECT_NEAR(top.point.z, 0.7f, 1e-3f) << "the down ray looks 0.7 ahead";
  EXPECT_NEAR(top.point.y, c.height + (0.7f - c.front) * std::tan(c.slope * 3.14159265f / 180), 0.03f);
  EXPECT_NEAR(wall.point.y, top.point.y - 0.1f, 1e-3f);
  EXPECT_GT(end.z, top.point.z + 0.3f) << "the end lies further onto the top";
  EXPECT_GE(end.y, top.point.y - 1e-3f) << "never inside the top";
}

INSTANTIATE_TEST_SUITE_P(Geometry, Probe, ::testing::ValuesIn(kProbes));

// Obstacles the capsule would meet on its way refuse a climb the rays alone would take.
TEST_F(ClimbWorld, SweepsRefuseACeilingAndAnObstacleOnTheWay) {
  const struct {
    const char* name;
    Vector3 centre, size;
  } blockers[] = {
      {"ceiling over the climber", {0, 2.0f, -0.2f}, {2, 0.2f, 1}},
      {"beam above the step's top", {0, 1.6f, 1.1f}, {4, 0.2f, 0.4f}},
  };
  Block(0.5f, 0.4f, 1.5f);
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  RaycastHit top, wall;
  Vector3 end;
  ASSERT_TRUE(climb->CanClimb(top, wall, end)) << "the step itself is fine";
  for (const auto& b : blockers) {
    SCOPED_TRACE(b.name);
    engine::GameObject* blocker = Box("Blocker", b.centre, b.size);
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(climb->CanClimb(top, wall, end));
    engine::Object::DestroyImmediate(blocker);
  }
}

// A tall wall needs a hit at overpass height; one with a gap above a low lip is refused, while a lip
// lower than the overpass height is taken without one.
TEST_F(ClimbWorld, OverpassRayGuardsOnlyTallWalls) {
  const struct {
    const char* name;
    float bottom, top;
    bool climbable;
  } lips[] = {{"lip above the overpass height", 2.3f, 2.5f, false}, {"lip below it", 0.7f, 1.0f, true}};
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  for (const auto& l : lips) {
    SCOPED_TRACE(l.name);
    engine::GameObject* lip = Box("Lip", {0, (l.bottom + l.top) / 2, 0.5f + 0.75f}, {4, l.top - l.bottom, 1.5f});
    engine::Physics::SyncTransforms();
    RaycastHit top, wall;
    Vector3 end;
    EXPECT_EQ(climb->CanClimb(top, wall, end), l.climbable);
    engine::Object::DestroyImmediate(lip);
  }
}

struct MoveCase {
  const char* name;
  float height;
  const char* state;
  std::vector<std::string> events;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

struct Moves : ClimbWorld, ::testing::WithParamInterface<MoveCase> {};

// Each height starts its own move from the stick; the move's state events run the climb, target
// matching leaves the root on the end point facing the wall, and the capsule comes back on at the end.
TEST_P(Moves, EachHeightPlaysItsMoveOntoTheLedge) {
  const MoveCase& c = GetParam();
  Block(0.5f, c.height, 2.0f);
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  // A trigger the NPC driver left set in locomotion must not pull the animator out of the move.
  anim->SetTrigger("Trigger");
  in->MoveInput({0, 1});
  Frames(1);
  ASSERT_TRUE(climb->_climbing);
  EXPECT_TRUE(InState(c.state));
  EXPECT_FALSE(capsule->enabled()) << "the capsule is off while climbing";
  const Vector3 end = climb->_endPosition;
  EXPECT_NEAR(end.y, c.height, 0.08f);

  const float took = RunClimb(6);
  EXPECT_FALSE(climb->_climbing) << "still climbing after " << took << " s";
  EXPECT_LT(took, 4.0f) << "ended by its end event, long before the time-out";
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  EXPECT_TRUE(capsule->enabled());
  const Vector3 at = climber->transform()->position();
  EXPECT_NEAR(Vector3::Distance(at, end), 0, 0.02f) << at.x << "," << at.y << "," << at.z;
  EXPECT_NEAR(engine::Quaternion::Angle(climber->transform()->rotation(), climb->_forwardNormalXZRotation), 0, 0.5f);
}

const MoveCase kMoves[] = {
    {"step", 0.4f, "StepUp", {"StepUpEnter", "StepUpExit"}},
    {"low wall", 0.9f, "Vault", {"VaultEnter", "VaultExit"}},
    {"ledge", 1.6f, "ClimbUp", {"ClimbUpEnter", "ClimbUpExit"}},
    {"high ledge", 2.4f, "StandToFreeHang",
     {"StandToFreeHangEnter", "StandToFreeHangExit", "ClimbUpEnter", "ClimbUpExit"}},
};

INSTANTIATE_TEST_SUITE_P(ByHeight, Moves, ::testing::ValuesIn(kMoves));

// The hang pins the root below the ledge at the hang offset before it chains into the climb-up.
TEST_F(ClimbWorld, HangHoldsTheRootAtTheHangPointBeforeClimbingUp) {
  Block(0.5f, 2.4f, 2.0f);
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  in->MoveInput({0, 1});
  Frames(1);
  ASSERT_TRUE(InState("StandToFreeHang"));
  const Vector3 hang = climb->_forwardRaycastHit.point + climb->_forwardNormalXZRotation * climb->_hangOffset;
  // 0.65 of the one-second hang, past the end of its window.
  for (int i = 0; i < 120; ++i) {
    const engine::AnimatorStateInfo s = anim->GetCurrentAnimatorStateInfo(0);
    if (s.IsName("StandToFreeHang") && s.normalizedTime >= 0.7f) break;
    Frames(1);
  }
  ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("StandToFreeHang"));
  EXPECT_NEAR(Vector3::Distance(climber->transform()->position(), hang), 0, 0.02f);
  EXPECT_TRUE(climb->_climbing);
}

// A move whose height is not above the step height is given up at once, the capsule back on.
TEST_F(ClimbWorld, TooLowAMoveIsAbandonedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  climb->_downRaycastHit.point = {0, 0.2f, 0.7f};
  climb->_forwardRaycastHit.normal = {0, 0, -1};
  climb->InitiateClimb();
  EXPECT_FALSE(climb->_climbing);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

struct EndCase {
  const char* name;
  float height, timeout;
  float endsAfter, endsBefore;
  const char* logged;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

struct Endings : ClimbWorld, ::testing::WithParamInterface<EndCase> {};

// Without its end event (no curator here) a climb still ends: when the animator leaves the move's
// state, or, for a state that never leaves, at the time-out; both put the capsule back on and say why.
TEST_P(Endings, ClimbEndsWithoutItsEndEvent) {
  const EndCase& c = GetParam();
  Block(0.5f, c.height, 2.0f);
  ASSERT_NO_FATAL_FAILURE(MakeClimber(/*withCurator=*/false));
  climb->_climbTimeout = c.timeout;
  engine::LogCapture log;
  in->MoveInput({0, 1});
  Frames(1);
  ASSERT_TRUE(climb->_climbing);
  const float took = RunClimb(6);
  EXPECT_FALSE(climb->_climbing);
  EXPECT_GT(took, c.endsAfter);
  EXPECT_LT(took, c.endsBefore);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.logged), 1);
}

const EndCase kEndings[] = {
    // The step's state hands back to locomotion at 0.9 of its second, plus a 0.2 s blend.
    {"step left without its event", 0.4f, 5, 1.0f, 1.3f, "without its end event"},
    // The hang waits for the chain the missing event would start.
    {"hang that never chains", 2.4f, 1.5f, 1.45f, 1.6f, "timed out"},
};

INSTANTIATE_TEST_SUITE_P(Faults, Endings, ::testing::ValuesIn(kEndings));

// While climbing the stick starts nothing new and the climb flag is left for the NPC controller.
TEST_F(ClimbWorld, NoProbeWhileClimbing) {
  Block(0.5f, 0.4f, 2.0f);
  ASSERT_NO_FATAL_FAILURE(MakeClimber());
  in->MoveInput({0, 1});
  Frames(1);
  ASSERT_TRUE(climb->_climbing);
  const Vector3 end = climb->_endPosition;
  in->climbUp = true;
  in->MoveInput({0, 1});
  Frames(5);
  EXPECT_TRUE(in->climbUp);
  EXPECT_EQ(climb->_endPosition, end);
  EXPECT_EQ(raised, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace game::Tarnwick::test
