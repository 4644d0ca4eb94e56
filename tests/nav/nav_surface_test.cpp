// Navigation in scenes: surfaces bake their scene's static colliders on load, agents placed in content
// walk, meshes leave with their scene, and destinations given before a surface has built wait for it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registry.h"
#include "tests/support/nav_scene.h"

using namespace engine;

namespace {

// One frame at 60 Hz, so the 600 frames run below are ten seconds.
constexpr float kDt = 1.0f / 60.0f;

// Drops the height, so that arrival is judged over the ground only.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// NavWalk (content/Tests/Nav/Scenes), in file order: the agent, the surface, a 20 x 20 ground, a wall
// along z = 0 from x = -10 to 6 (the way round is at x 6 to 10, under a trigger volume that must not
// block it) and an island at z 13 to 17.
const navtest::Footprint kWall{-10, 6, -0.2f, 0.2f};
// South of the wall. Each destination case warps the agent here, and it is also where the agent
// must still stand after a refused destination.
constexpr Vector3 kStart{-5, 0, -5};

class NavScenes : public ::testing::Test {
 protected:
  // The physics and navigation types are registered before any test loads a scene, so that the
  // loader can create the components stored in it. Clearing the cache keeps a test from reusing
  // what an earlier one loaded.
  void SetUp() override {
    Content::SetRoot(std::string(SANDBOX_CONTENT_DIR) + "/Tests/Nav");
    Resources::ClearCache();
    RegisterPhysicsTypes();
    RegisterNavTypes();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.RunFrame(kDt);
  }
  // Gives null when the object or its component is missing.
  static NavMeshAgent* Agent(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<NavMeshAgent>() : nullptr;
  }
  World world;
};

TEST_F(NavScenes, AgentPlacedInContentWalksAroundTheWall) {
  // Started before the load, so that warnings logged while the scene comes in count too. In file
  // order the agent comes before the surface, so it exists before there is a mesh to stand on.
  LogCapture cap;
  ASSERT_TRUE(SceneManager::LoadScene("NavWalk").IsValid());
  auto* surface = GameObject::Find("Navigation")->GetComponent<NavMeshSurface>();
  EXPECT_FALSE(surface->waiting());
  EXPECT_TRUE(surface->navMeshDataInstance().valid()) << "built when the load finished, before any frame";
  EXPECT_NEAR(surface->buildSettings().agentRadius, 0.3f, 1e-6f);

  NavMeshAgent* agent = Agent("Walker");
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->speed(), 4.0f) << "stored fields are read";
  const Vector3 target{-5, 0, 5};
  ASSERT_TRUE(agent->SetDestination(target));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete) << "the trigger across the way round is no obstacle";
  // A copy, so the corners checked are those of the whole route, before the walk begins.
  const std::vector<Vector3> corners = agent->path().corners();
  ASSERT_GE(corners.size(), 3u);
  for (size_t i = 1; i < corners.size(); ++i) EXPECT_FALSE(kWall.Crosses(corners[i - 1], corners[i])) << i;

  Transform* t = agent->transform();
  float furthestEast = t->position().x;
  int frames = 0;
  // The way round is about 24 m, some 6 s at 4 m/s, or 365 frames. The limit of 900 ends the loop
  // if the agent gets stuck, and the distance check after it then fails.
  for (; frames < 900 && Vector3::Distance(Flat(t->position()), Flat(target)) > 0.1f; ++frames) {
    world.RunFrame(kDt);
    furthestEast = std::max(furthestEast, t->position().x);
    // Checked in every frame with 0.2 m of margin, because clear corners alone do not prove that
    // the agent kept to its route.
    ASSERT_FALSE(kWall.Contains(t->position(), 0.2f)) << "frame " << frames;
  }
  EXPECT_LT(Vector3::Distance(Flat(t->position()), Flat(target)), 0.1f) << "after " << frames << " frames";
  EXPECT_GT(furthestEast, 6.0f) << "went round the wall's end";
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0) << "no agent was told it is off a mesh that was on its way";
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(NavScenes, DestinationsOffTheReachableMesh) {
  ASSERT_TRUE(SceneManager::LoadScene("NavWalk").IsValid());
  NavMeshAgent* agent = Agent("Walker");
  struct Case {
    const char* what;
    Vector3 target;
    bool accepted;
    NavMeshPathStatus status;
    Vector3 end;  // where the agent comes to rest
  };
  // The island row is accepted but ends on the ground's edge at z = 9.7. The row past the edge
  // ends on the same line yet is Complete, because its target was snapped there.
  const Case cases[] = {
      {"on the island nothing connects to", {0, 0, 15}, true, NavMeshPathStatus::Partial, {0, 0, 9.7f}},
      {"just past the ground's edge", {-5, 0, 11}, true, NavMeshPathStatus::Complete, {-5, 0, 9.7f}},
      {"far from any mesh", {0, 0, 40}, false, NavMeshPathStatus::Invalid, kStart},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Puts the agent back and drops the last route, so the cases do not depend on each other.
    ASSERT_TRUE(agent->Warp(kStart));
    EXPECT_EQ(agent->SetDestination(k.target), k.accepted);
    EXPECT_EQ(agent->pathStatus(), k.status);
    // Ten seconds at 4 m/s would cover 40 m, so the agent has come to rest before it is checked.
    Run(600);  // about 28 m of walking round the wall
    EXPECT_LT(Vector3::Distance(Flat(agent->transform()->position()), Flat(k.end)), 0.3f);
  }
}

TEST_F(NavScenes, UnloadingASceneTakesItsMeshAway) {
  ASSERT_TRUE(SceneManager::LoadScene("NavWalk").IsValid());
  ASSERT_TRUE(SceneManager::LoadScene("NavAnnex", LoadSceneMode::Additive).IsValid());
  Run(1);
  NavMeshAgent* visitor = Agent("Visitor");  // in NavAnnex, standing on NavWalk's ground
  NavMeshAgent* local = Agent("AnnexWalker");
  EXPECT_TRUE(visitor->isOnNavMesh());
  EXPECT_TRUE(local->isOnNavMesh());
  ASSERT_TRUE(local->SetDestination({102, 0, 2}));

  // Started only now, so that nothing logged while the two scenes loaded is counted.
  LogCapture cap;
  auto op = SceneManager::UnloadSceneAsync("NavWalk");
  Run(1);
  ASSERT_TRUE(op->isDone());
  // The frame before finishes the unload; this one gives the agents a chance to notice that their
  // mesh is gone.
  Run(1);
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({5, 0, -5}, hit, 1.0f));
  EXPECT_FALSE(visitor->isOnNavMesh());
  // The visitor's own scene is still loaded, but the ground it stood on is not. It has to report
  // that exactly once.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "Visitor"), 1);
  EXPECT_FALSE(visitor->SetDestination({5, 0, 5}));
  Run(120);
  EXPECT_LT(Vector3::Distance(local->transform()->position(), {102, 0, 2}), 0.05f) << "the other scene's mesh stays";

  ASSERT_TRUE(SceneManager::LoadScene("NavWalk", LoadSceneMode::Additive).IsValid());
  // The visitor finds the new mesh by itself: it has not been moved, warped or enabled again.
  Run(1);
  EXPECT_TRUE(visitor->isOnNavMesh()) << "loaded again, the mesh is back";
}

TEST_F(NavScenes, SceneWithoutStaticCollidersLogsOneLineAndHasNoMesh) {
  LogCapture cap;
  ASSERT_TRUE(SceneManager::LoadScene("NavEmpty").IsValid());
  // Several frames, so that a surface which tried again and logged each time would fail the count
  // below.
  Run(3);
  auto* surface = GameObject::Find("EmptyNavigation")->GetComponent<NavMeshSurface>();
  EXPECT_EQ(surface->navMeshData(), nullptr);
  EXPECT_FALSE(surface->navMeshDataInstance().valid());
  // This counts all errors and the next line looks for the exact text, so together they show that
  // the single error is the expected one.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "the trigger and the dynamic crate are left out";
  EXPECT_EQ(cap.Count(LogLevel::Error, "NavMeshSurface 'EmptyNavigation' in scene 'NavEmpty': no static colliders"), 1);
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5.0f));
}

// Routes are found at once, except that a destination given while a surface still waits to build is kept
// until the surface builds (or goes without building).
TEST(NavPathPending, WaitsForAWaitingSurfaceThenIsSynchronous) {
  for (const bool surfaceBuilds : {true, false}) {
    SCOPED_TRACE(surfaceBuilds ? "the surface builds" : "the surface is disabled first");
    // A new world for each pass, so that the surface and agent of the first are gone in the
    // second.
    World world;
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<BoxCollider>(Vector3{0, -0.1f, 0}, Vector3{10, 0.2f, 10});
    // The surface has to exist before the destination is given: a surface still waiting is what
    // makes SetDestination hold on to a target with no mesh there.
    auto* surface = GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->waiting()) << "added from code, it builds in its Start";
    GameObject* walker = GameObject::Create("Walker");
    walker->transform()->SetPosition({-3, 0, -3});
    auto* agent = walker->AddComponent<NavMeshAgent>();

    LogCapture cap;
    const Vector3 target{3, 0, 3};
    // True here means the request was accepted; whether there is a route is not known yet.
    EXPECT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(agent->hasPath());
    // Exactly the point given, as there is no mesh yet to snap it to.
    EXPECT_EQ(agent->destination(), target);
    if (!surfaceBuilds) {
      // Disabling the last waiting surface ends the wait inside the call, without a frame. The
      // kept request then fails and is logged like any other failed SetDestination.
      surface->SetEnabled(false);
      EXPECT_FALSE(agent->pathPending());
      EXPECT_FALSE(agent->hasPath());
      EXPECT_EQ(cap.Count(LogLevel::Error, "SetDestination"), 1);
      // The rest needs a mesh, which this pass never gets.
      continue;
    }
    // A single frame has to do both: build the surface in its Start and then find the route that
    // was kept.
    world.RunFrame(kDt);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);

    ASSERT_TRUE(agent->SetDestination({3, 0, -3}));
    EXPECT_FALSE(agent->pathPending()) << "with the mesh built, routes come at once";
    EXPECT_TRUE(agent->hasPath());
    // The capture has run since before the first request, so waiting for a mesh must not have been
    // reported as a problem.
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
  }
}

}  // namespace
