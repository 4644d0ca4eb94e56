// The level scenes as the game loads them: additively over the shipped base scene, with ground on the
// layers the height queries and the spawn placement read, a baked navigation mesh and the objects the
// hub's level routine looks for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/content/content_api.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/app/screen.h"
#include "game/equipment/pick_up_loader.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/nav_scene.h"

using namespace engine;
using namespace game;

namespace {

/// The collider footprint of a named box obstacle on the floor.
navtest::Footprint FootprintOf(const char* name) {
  GameObject* go = GameObject::Find(name);
  auto* box = go ? go->GetComponent<BoxCollider>() : nullptr;
  if (!box) {
    // ADD_FAILURE records the failure and lets the function go on to return a value; the ASSERT
    // macros contain a plain return and only compile in void functions.
    ADD_FAILURE() << "no box obstacle " << name;
    return {};
  }
  Bounds b = box->bounds();
  // The x range comes first, then the z range; height is left out because the crossing checks work
  // on the floor plan.
  return {b.min().x, b.max().x, b.min().z, b.max().z};
}

using game::test::LevelScene;

// The fixture base already brings the test class, so only the parameter interface is added here;
// TestWithParam would bring a second one.
struct EveryScene : LevelScene, ::testing::WithParamInterface<SceneNames> {};

// Turns the parameter into the test's name suffix, which must be unique in the suite and hold only
// letters, digits and underscores.
std::string SceneName(const ::testing::TestParamInfo<SceneNames>& info) { return std::string(ToString(info.param)); }

}  // namespace

TEST_P(EveryScene, LoadsCleanlyWithGroundCameraAndNavigation) {
  const SceneNames sceneName = GetParam();
  // Capture starts before the load, so that messages logged while loading are counted below.
  LogCapture log;
  // A fatal assertion inside LoadLevel only leaves that function; this wrapper also ends the test,
  // so nothing below runs on a half-loaded level.
  ASSERT_NO_FATAL_FAILURE(LoadLevel(sceneName));
  Scene level = SceneManager::GetSceneByName(std::string(ToString(sceneName)));
  ASSERT_TRUE(level.IsValid());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(loader->currScene, sceneName);

  GameObject* pickups = GameObject::Find("PickUpContainers");
  ASSERT_NE(pickups, nullptr) << "the pick-up loader looks for it";
  // Find searches by name alone, so this check makes sure the object belongs to the level and not
  // to the base scene.
  EXPECT_EQ(pickups->scene(), level);
  // Every pick-up the scene places became an item on this first visit.
  for (Transform* group : pickups->transform()->children())
    for (Transform* obj : group->children())
      if (obj->gameObject()->GetComponent<PickUpCreator>()) {
        auto* item = obj->gameObject()->GetComponent<Equipment>();
        EXPECT_TRUE(item && item->equipment) << obj->gameObject()->name();
      }

  GameObject* navigation = GameObject::Find("Navigation");
  ASSERT_NE(navigation, nullptr);
  auto* surface = navigation->GetComponent<NavMeshSurface>();
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->navMeshDataInstance().valid()) << "baked when the scene finished loading";
  EXPECT_GE(surface->buildSettings().agentRadius, 0.3f);
  EXPECT_LE(surface->buildSettings().agentRadius, 0.4f);
  EXPECT_NEAR(surface->buildSettings().agentHeight, 1.8f, 0.05f);
  NavMeshHit onMesh;
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, onMesh, 0.5f)) << "the middle of the level is walkable";

  EXPECT_FLOAT_EQ(heights->GetHeight(0, 0), 0.0f) << "ground top at y = 0";

  // A spawned item is dropped 0.2 above where the screen centre meets "Default" within 200 units.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr) << "the level brings its main camera";
  // Half the width and half the height give the screen centre in pixels.
  Ray ray = cam->ScreenPointToRay(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0));
  RaycastHit hit;
  // NameToLayer gives a layer index, while the raycast takes a bit mask, hence the shift.
  ASSERT_TRUE(Physics::Raycast(ray, hit, 200.0f, 1 << LayerMask::NameToLayer("Default")))
      << "the screen centre looks at nothing on Default";
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ground") << "spawned items land on open ground";
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryScene,
                         ::testing::Values(SceneNames::Level1, SceneNames::Level2, SceneNames::Level3,
                                           SceneNames::Level4, SceneNames::Level5, SceneNames::Level6,
                                           SceneNames::Level7, SceneNames::Level8, SceneNames::Map),
                         SceneName);

/// A sandbox level: its ground's extent around the origin, and its main box obstacle with two far points on
/// either side of it.
struct SandboxCase {
  SceneNames scene;
  // Half extents along x and z: 24 and 16 mean ground from -24 to 24 in x and from -16 to 16 in z.
  float halfWidth, halfDepth;
  const char* obstacle;
  Vector3 from, to;
};

struct SandboxLevel : LevelScene, ::testing::WithParamInterface<SandboxCase> {
  void SetUp() override {
    // The fixture's own setup comes first, then the base scene, then the level added over it. A
    // fatal failure here keeps the test body from running.
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadBase());
    ASSERT_TRUE(SceneManager::LoadScene(std::string(ToString(GetParam().scene)), LoadSceneMode::Additive).IsValid());
  }
};

TEST_P(SandboxLevel, GroundCoversThePlayAreaOnTheQueriedLayers) {
  const SandboxCase& c = GetParam();
  GameObject* ground = GameObject::Find("Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->layer(), LayerMask::NameToLayer("Default")) << "the spawn placement ray reads Default only";
  int misses = 0;
  // Samples a grid that starts half a unit inside the edge. With a half width of 20, x runs from
  // -19.5 to 18 in steps of 2.5, which is 16 values; the next, 20.5, is past the edge.
  for (float x = -c.halfWidth + 0.5f; x < c.halfWidth; x += 2.5f)
    for (float z = -c.halfDepth + 0.5f; z < c.halfDepth; z += 2.5f)
      if (heights->GetHeight(x, z) < 0.0f) ++misses;
  EXPECT_EQ(misses, 0) << "points of the play area without ground";
  // One unit past the edge must give the no-ground value exactly, not just some low height.
  EXPECT_EQ(heights->GetHeight(c.halfWidth + 1, 0), RayCast::kNoGround) << "nothing beyond the ground's edge";

  GameObject* obstacle = GameObject::Find(c.obstacle);
  ASSERT_NE(obstacle, nullptr);
  Bounds b = obstacle->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.min().y, 0.0f, 1e-3f) << "the obstacle stands on the ground";
  // Queried at the middle of the obstacle, the height is its top face, not the floor below it.
  EXPECT_NEAR(heights->GetHeight(b.center.x, b.center.z), b.max().y, 1e-3f) << "its top counts as ground";
}

TEST_P(SandboxLevel, AnAgentWalksAroundTheMainObstacle) {
  const SandboxCase& c = GetParam();
  const navtest::Footprint wall = FootprintOf(c.obstacle);
  // Without a blocked straight line, the detour checks below would prove nothing.
  ASSERT_TRUE(wall.Crosses(c.from, c.to)) << "the straight line is blocked";

  GameObject* walkerGo = GameObject::Create("Walker");
  walkerGo->transform()->SetPosition(c.from);
  auto* agent = walkerGo->AddComponent<NavMeshAgent>();
  agent->SetSpeed(6);
  agent->SetAcceleration(20);
  agent->SetStoppingDistance(0.1f);
  ASSERT_TRUE(agent->SetDestination(c.to));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
  const std::vector<Vector3> corners = agent->path().corners();
  // A path's corners include its start and end, so three is the least that holds a turn.
  ASSERT_GE(corners.size(), 3u) << "the route turns round the obstacle";
  // Each leg joins a corner to the one before it, so the loop starts at 1. Every leg is checked,
  // since corners clear of the wall could still be joined by a line through it.
  for (size_t i = 1; i < corners.size(); ++i) EXPECT_FALSE(wall.Crosses(corners[i - 1], corners[i])) << i;

  Transform* t = walkerGo->transform();
  // The frame cap ends the loop for an agent that never arrives; the distance check after it then
  // fails. The wall check inside tests the walked positions, which can differ from the planned
  // corners.
  for (int frame = 0; frame < 1200 && Vector3::Distance(t->position(), c.to) > 0.3f; ++frame) {
    Frames(1);
    ASSERT_FALSE(wall.Contains(t->position(), 0.2f)) << "frame " << frame;
  }
  EXPECT_LT(Vector3::Distance(t->position(), c.to), 0.3f) << "arrived";

  // Points beyond the ground's edge with no ground under them (height "none") are off the mesh, though a
  // search box clamped into an edge tile would reach the floor.
  for (Vector3 beyond : {Vector3(c.halfWidth + 2, RayCast::kNoGround, c.from.z),
                         Vector3(-c.halfWidth - 2, RayCast::kNoGround, 1 - c.halfDepth)}) {
    // For the Level1 case the two points are at x = 22, z = 2 and x = -22, z = -19: both two units
    // past an edge in x, but within the ground's range in z.
    NavMeshPath off;
    EXPECT_FALSE(agent->CalculatePath(beyond, off)) << beyond.x << ", " << beyond.z;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SandboxLevel,
                         ::testing::Values(SandboxCase{SceneNames::Level1, 20, 20, "Wall_Long", {-6, 0, 2}, {-6, 0, 12}},
                                           SandboxCase{SceneNames::Level3, 24, 16, "Barrier", {2, 0, 4}, {12, 0, 4}}),
                         [](const ::testing::TestParamInfo<SandboxCase>& info) {
                           // The scene alone names the case, so two cases on the same scene would
                           // clash.
                           return std::string(ToString(info.param.scene));
                         });
