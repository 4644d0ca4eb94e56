// Agents walking the navigation mesh: arriving and stopping, stopping on request, warping,
// driving only nextPosition, turning, following the surface and leaving the mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "tests/support/nav_scene.h"

using namespace engine;

namespace {

// One frame at 60 Hz. Frame counts in the tests turn into time through it: Run(30) is half a
// second, Run(180) three seconds.
constexpr float kDt = 1.0f / 60.0f;

// Drops the height, so speeds and distances are compared over the ground only. The walk below
// tolerates up to 0.2 m of height error, which must not leak into them.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

class NavAgents : public ::testing::Test {
 protected:
  // Bakes before any agent exists, so that an agent finds the mesh the moment it is added. A
  // failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    instance = NavMesh::AddNavMeshData(NavMeshBuilder::Build(scene.vertices, scene.indices));
    ASSERT_TRUE(instance.valid());
  }
  // The position has to be set before the component is added: tests expect isOnNavMesh() to be
  // true straight after this call, with no frame run in between.
  NavMeshAgent* Spawn(Vector3 at) {
    GameObject* go = GameObject::Create("walker");
    go->transform()->SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.RunFrame(kDt);
  }
  // Declared first, so it is built before the mesh is registered and destroyed after the instance
  // handle.
  World world;
  navtest::WallScene scene;
  NavMeshDataInstance instance;
};

TEST_F(NavAgents, WalksThroughTheGapAndStopsWithinStoppingDistance) {
  struct Case {
    float stoppingDistance;
    bool autoBraking;
    int repathEvery;  // 0: never
  };
  // The rows cover stopping on the target itself, stopping short of it, coasting in without
  // braking, and asking for the same target again every half second, which must not disturb the
  // walk.
  const Case cases[] = {{0, true, 0}, {1.5f, true, 0}, {1.0f, false, 0}, {0.5f, true, 30}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "stop " << k.stoppingDistance << " braking " << k.autoBraking << " repath "
                                    << k.repathEvery);
    NavMeshAgent* agent = Spawn({-3, 0, -5});
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->SetStoppingDistance(k.stoppingDistance);
    agent->SetAutoBraking(k.autoBraking);
    const Vector3 target{-3, 0, 5};
    ASSERT_TRUE(agent->SetDestination(target));
    // The route is found inside the call above: it is there, and nothing is pending, before a
    // single frame has run.
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    // The straight line is only 10 m, so more than 13 m shows that the distance is measured along
    // the route through the gap.
    EXPECT_GT(agent->remainingDistance(), 13.0f);

    Transform* t = agent->transform();
    int frames = 0;
    float topSpeed = 0;
    float approachSpeed = -1;  // speed 0.2 to 0.4 m short of the stopping distance
    for (; frames < 600; ++frames) {
      // Frame 0 matches too, so a repathing case asks again before its first step, then at frames
      // 30, 60 and so on.
      if (k.repathEvery && frames % k.repathEvery == 0) {
        ASSERT_TRUE(agent->SetDestination(target));
      }
      const Vector3 before = t->position();
      world.RunFrame(kDt);
      // Speed comes from how far the transform moved in the frame, not from velocity(), so it
      // checks the motion that really happened.
      const float v = Flat(t->position() - before).magnitude() / kDt;
      topSpeed = std::max(topSpeed, v);
      const float short_ = Vector3::Distance(Flat(t->position()), Flat(target)) - k.stoppingDistance;
      // The last sample in the window is kept. At 3.5 m/s a frame covers about 0.06 m, so the 0.2
      // m wide window cannot be stepped over.
      if (short_ > 0.2f && short_ < 0.4f) approachSpeed = v;
      ASSERT_FALSE(scene.InWall(t->position(), 0.1f)) << "frame " << frames;
      ASSERT_NEAR(t->position().y, 0, 0.2f) << "frame " << frames;
      // Both conditions are needed: without braking the agent is still moving when it comes within
      // the distance, and an agent at rest could also be stuck on the way. A squared speed of 1e-8
      // is 0.0001 m/s.
      if (agent->velocity().sqrMagnitude() < 1e-8f && agent->remainingDistance() <= k.stoppingDistance + 0.01f) break;
    }
    // 14 m at 3.5 m/s is 4 s, or 240 frames. The rest of the 400 is for speeding up and slowing
    // down; the loop's 600 only ends the run of an agent that never arrives.
    EXPECT_LT(frames, 400) << "about 14 m at 3.5 m/s";
    EXPECT_LE(topSpeed, agent->speed() + 0.01f);
    EXPECT_GT(topSpeed, agent->speed() - 0.1f);
    const float left = Vector3::Distance(Flat(t->position()), Flat(target));
    EXPECT_LE(left, k.stoppingDistance + 0.05f);
    // Braking comes to rest at the stopping distance; without it the agent coasts on by v^2 / 2a.
    const float coast = k.autoBraking ? 0.1f : agent->speed() * agent->speed() / (2 * agent->acceleration()) + 0.1f;
    // Catches an agent that runs in too far. With a 1.5 m stop and braking, the distance left must
    // lie between 1.4 and 1.55 m; with a stop of 0 this bound is negative and holds anyway.
    EXPECT_GE(left, k.stoppingDistance - coast);
    // Still -1 if no frame fell into the window, and -1 would pass the braking check below without
    // testing anything.
    ASSERT_GE(approachSpeed, 0);
    // At 3.5 m/s the limits are 2.8 m/s for a braking agent, which must already have slowed, and
    // 3.325 m/s for one that keeps its pace up to the stopping distance.
    if (k.autoBraking) {
      EXPECT_LT(approachSpeed, 0.8f * agent->speed());
    } else {
      EXPECT_GT(approachSpeed, 0.95f * agent->speed());
    }

    const Vector3 rest = t->position();
    Run(30);
    // Compared exactly, so even a tiny drift over the half second fails.
    EXPECT_EQ(t->position(), rest) << "stays put once there";
    EXPECT_LT(Vector3::Distance(agent->destination(), target), 0.2f);
    // The cases share one world and one starting point, so this walker has to go before the next
    // is spawned there.
    Object::DestroyImmediate(agent->gameObject());
  }
}

TEST_F(NavAgents, IsStoppedHaltsAndResumes) {
  NavMeshAgent* agent = Spawn({5, 0, -8});
  ASSERT_TRUE(agent->SetDestination({5, 0, -2}));
  Run(20);
  agent->SetIsStopped(true);
  const Vector3 held = agent->transform()->position();
  // Makes sure the agent was really walking when it was stopped; otherwise the checks below would
  // prove nothing.
  EXPECT_GT(Vector3::Distance(held, {5, 0, -8}), 0.3f);
  Run(30);
  // The position was taken right after SetIsStopped(true) and is compared exactly, so the halt has
  // no braking distance.
  EXPECT_EQ(agent->transform()->position(), held);
  EXPECT_EQ(agent->velocity(), Vector3::zero);
  EXPECT_TRUE(agent->hasPath()) << "the route is kept";
  agent->SetIsStopped(false);
  // No new destination is given: the kept route alone has to bring the agent to its goal.
  Run(180);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {5, 0, -2}), 0.05f);
}

TEST_F(NavAgents, WarpMovesOntoTheMeshAndDropsTheRoute) {
  NavMeshAgent* agent = Spawn({5, 0, -8});
  ASSERT_TRUE(agent->SetDestination({5, 0, 8}));
  Run(10);
  // The point is 0.3 m above the floor, so the warp has to put the agent down on the surface; the
  // next check expects a height near 0.
  ASSERT_TRUE(agent->Warp({-6, 0.3f, 6}));
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-6, 0, 6}), 0.1f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->velocity(), Vector3::zero);
  Run(10);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-6, 0, 6}), 0.1f) << "no route left to walk";

  const Vector3 here = agent->transform()->position();
  // A warp to a place without mesh is refused as a whole: the agent keeps its exact position and
  // stays on the mesh it was on.
  EXPECT_FALSE(agent->Warp({0, 0, 60}));
  EXPECT_EQ(agent->transform()->position(), here);
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavAgents, WithoutUpdatePositionOnlyNextPositionMoves) {
  NavMeshAgent* agent = Spawn({5, 0, -8});
  const Vector3 start = agent->transform()->position();
  agent->SetUpdatePosition(false);
  ASSERT_TRUE(agent->SetDestination({5, 0, -2}));
  Run(60);
  EXPECT_EQ(agent->transform()->position(), start);
  // In one second the simulated position must get more than 2 m from its start at z = -8, while
  // the transform has not moved at all.
  EXPECT_GT(agent->nextPosition().z, -6.0f);
  EXPECT_NEAR(agent->nextPosition().x, 5, 0.05f);

  agent->SetBaseOffset(0.5f);
  EXPECT_NEAR(agent->nextPosition().y, 0.5f, 0.15f) << "nextPosition carries the base offset";
  agent->SetUpdatePosition(true);
  // No frame runs in between, so switching the updates back on has to move the transform at once.
  EXPECT_EQ(agent->transform()->position(), agent->nextPosition()) << "the transform catches up";
}

TEST_F(NavAgents, TurnsAtAngularSpeed) {
  NavMeshAgent* agent = Spawn({5, 0, -8});
  // Faces exactly away from the walk. The half turn takes 180 / 120 = 1.5 s, which is the 30 and
  // 60 frames run below, so the first check catches it a third of the way round.
  agent->transform()->SetRotation(Quaternion::LookRotation(Vector3::back));
  ASSERT_TRUE(agent->SetDestination({5, 0, -2}));
  Run(30);  // half a second at 120 degrees per second
  EXPECT_NEAR(Quaternion::Angle(agent->transform()->rotation(), Quaternion::LookRotation(Vector3::back)), 60, 2);
  Run(60);
  EXPECT_NEAR(Quaternion::Angle(agent->transform()->rotation(), Quaternion::identity), 0, 1) << "faces the walk";

  agent->SetUpdateRotation(false);
  const Quaternion held = agent->transform()->rotation();
  // The new target lies to the side and behind, so the agent would turn if it still drove the
  // rotation.
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  Run(30);
  EXPECT_EQ(agent->transform()->rotation(), held);
}

TEST_F(NavAgents, MoveSlidesAlongBordersAndKeepsTheRoute) {
  NavMeshAgent* agent = Spawn({-4, 0, -2});
  ASSERT_TRUE(agent->SetDestination({-8, 0, -8}));
  // Move acts at once, without a frame: z goes from -2 to -1.
  agent->Move({0, 0, 1.0f});
  EXPECT_NEAR(agent->transform()->position().z, -1.0f, 0.05f);
  // From (-4, -1) this would end at z = 1, beyond the wall. The part across the border is cut off
  // at z = -0.5, while the 0.5 m along it is kept, giving x = -3.5.
  agent->Move({0.5f, 0, 2.0f});
  EXPECT_NEAR(agent->transform()->position().z, -0.5f, 0.1f) << "stopped at the wall's border";
  EXPECT_NEAR(agent->transform()->position().x, -3.5f, 0.1f) << "slid along it";
  EXPECT_TRUE(agent->hasPath());
  Run(300);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-8, 0, -8}), 0.05f);
}

TEST_F(NavAgents, FollowsTheTransformWhenMovedBySomeoneElse) {
  NavMeshAgent* agent = Spawn({5, 0, -8});
  // Moved from outside after the agent had settled at its spawn point. The agent has to start from
  // the new place and not pull the transform back.
  agent->transform()->SetPosition({-6, 0, -6});
  ASSERT_TRUE(agent->SetDestination({-6, 0, -3}));
  Run(1);
  EXPECT_LT(Vector3::Distance(Flat(agent->transform()->position()), {-6, 0, -6}), 0.2f);
  Run(120);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), {-6, 0, -3}), 0.05f);
}

TEST_F(NavAgents, PartialAndUnreachableDestinations) {
  NavMeshAgent* agent = Spawn({3, 0, 5});
  EXPECT_TRUE(agent->SetDestination({3, 0, 14})) << "the island is unreachable but a partial route is fine";
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Partial);
  Run(180);
  // The partial route ends on the floor's own mesh, at its edge towards the island, and the agent
  // walks as far as that.
  EXPECT_NEAR(agent->transform()->position().z, 9.7f, 0.15f);

  EXPECT_FALSE(agent->SetDestination({3, 0, 60})) << "no mesh near the target";

  NavMeshPath planned;
  // Only plans: the agent takes the route on when SetPath is given it below.
  ASSERT_TRUE(agent->CalculatePath({3, 0, 3}, planned));
  EXPECT_EQ(planned.status(), NavMeshPathStatus::Complete);
  ASSERT_TRUE(agent->SetPath(planned));
  EXPECT_EQ(agent->path().corners().back(), planned.corners().back());
  Run(180);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), planned.corners().back()), 0.05f);

  // A path without corners is no route, so SetPath has to refuse it.
  planned.ClearCorners();
  EXPECT_FALSE(agent->SetPath(planned));
}

TEST_F(NavAgents, OffTheMeshNothingWalks) {
  // Started before the spawn, so it also catches what is logged while the agent is being added.
  LogCapture cap;
  NavMeshAgent* far = Spawn({0, 0, 60});
  EXPECT_FALSE(far->isOnNavMesh());
  EXPECT_FALSE(far->SetDestination({0, 0, 0}));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "not close enough"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "SetDestination"), 1);
  Run(5);
  EXPECT_EQ(far->transform()->position(), Vector3(0, 0, 60));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "not close enough"), 1) << "warned once";

  NavMeshAgent* agent = Spawn({5, 0, -8});
  ASSERT_TRUE(agent->SetDestination({5, 0, 8}));
  // Takes the mesh from under a walking agent, which must lose both its place on the mesh and its
  // route.
  NavMesh::RemoveNavMeshData(instance);
  Run(5);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());

  // Mesh data added later picks up waiting agents.
  NavMesh::AddNavMeshData(NavMeshBuilder::Build(scene.vertices, scene.indices));
  // One frame is enough for the agent to find the new mesh where it stands. Its old route is gone,
  // so a new destination is given.
  Run(1);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->SetDestination({5, 0, -2}));

  agent->SetEnabled(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  // Enabling puts the agent back on the mesh at once, without a frame.
  agent->SetEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());
}

// A ramp rising 1 m over 6 m onto a platform: the agent keeps to the surface all the way.
TEST(NavAgentSurface, ClimbsTheRamp) {
  World world;
  std::vector<Vector3> v;
  std::vector<int> idx;
  // The floor's top is at y = 0 up to z = 4, the platform's at y = 1 from z = 8. The ramp joins
  // them, rising from z = 2 to z = 8.
  NavMeshBuilder::AddBox(v, idx, {0, -0.1f, 0}, {8, 0.2f, 8});
  NavMeshBuilder::AddBox(v, idx, {0, 0.5f, 10}, {8, 1, 4});
  const Vector3 slope = Vector3(0, 1, 6).normalized();
  const Quaternion tilt = Quaternion::FromToRotation(Vector3::forward, slope);
  // The centre is moved down by half the thickness along the tilted normal, so that the top face
  // passes through (0, 0.5, 5). The slope is about 6.08 m long; 6.2 m lets the ends overlap the
  // floor and the platform.
  NavMeshBuilder::AddBox(v, idx, Vector3(0, 0.5f, 5) - (tilt * Vector3::up) * 0.1f, {4, 0.2f, 6.2f}, tilt);
  NavMesh::AddNavMeshData(NavMeshBuilder::Build(v, idx));

  GameObject* go = GameObject::Create("climber");
  go->transform()->SetPosition({0, 0, -2});
  auto* agent = go->AddComponent<NavMeshAgent>();
  ASSERT_TRUE(agent->SetDestination({0, 1, 10}));
  for (int i = 0; i < 300; ++i) {
    world.RunFrame(kDt);
    const Vector3 p = go->transform()->position();
    // The height the ramp should have at p.z: halfway along, at z = 5, it is (5 - 2) / 6 = 0.5.
    // The clamp gives 0 on the floor and 1 on the platform.
    const float surface = std::clamp((p.z - 2) / 6, 0.0f, 1.0f);
    ASSERT_NEAR(p.y, surface, 0.15f) << "at z " << p.z;
  }
  EXPECT_LT(Vector3::Distance(go->transform()->position(), {0, 1, 10}), 0.15f);
}

}  // namespace

namespace {

// A target far above or below the floor, though inside its outline, is off the mesh for a path query;
// so is one just beyond the snap reach of its edge.
TEST_F(NavAgents, CalculatePathRefusesTargetsOutsideTheSnapReach) {
  NavMeshAgent* agent = Spawn({-3, 0, -5});
  ASSERT_TRUE(agent->isOnNavMesh());
  // The last rows tell sideways reach from height: 12.5 is too far out even at floor level, while
  // 10.5 is close to the edge and is refused for its depth.
  const struct {
    const char* what;
    Vector3 target;
    bool found;
  } cases[] = {{"on the floor", {5, 0, -5}, true},
               {"just above the floor", {5, 3, -5}, true},
               {"far below", {5, -1000, -5}, false},
               {"far above", {5, 40, -5}, false},
               {"beyond the edge's reach", {12.5f, 0, -5}, false},
               {"beyond the edge and far below", {12.5f, -1000, -5}, false},
               {"just beyond the edge and far below", {10.5f, -1000, -5}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshPath path;
    EXPECT_EQ(agent->CalculatePath(c.target, path), c.found);
  }
}

}  // namespace
