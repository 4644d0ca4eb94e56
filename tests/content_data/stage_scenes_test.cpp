// The stage scenes as shipped: each loaded over the base scene, with its spawn spot clear, its obstacles
// baked out of the navigation mesh, a route across it, and a look (ground and sky colours) of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/screen.h"
#include "engine/content/content_api.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

/// A stage and two points on its floor an agent walks between; `blocked` when the straight line between
/// them runs into an obstacle, so the route has to turn.
struct StageCase {
  SceneNames scene;
  Vector3 from, to;
  bool blocked;
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << ToString(c.scene); }

const StageCase kStages[] = {
    {SceneNames::Level3, {-20, 0, 0}, {20, 0, 4}, true},       // round the long barrier
    {SceneNames::Level4, {-3, 0, 14}, {-3, 0, -10}, true},     // over the fallen log, through the clearing
    {SceneNames::Level5, {0, 0, -17.5f}, {-6, 0, 11}, true},   // in at the gate, behind a barricade
    {SceneNames::Level6, {16, 0, 12}, {9, 1.2f, 12}, true},    // up the ramp onto the low mesa
    {SceneNames::Level7, {2, 0, 15}, {2, 0, -12}, true},       // round the ice wall
    {SceneNames::Level8, {8, 0, 26}, {-12, 0, 2}, true},       // down the pier and across the quay
    {SceneNames::Map, {-12, 0, -8}, {12, 0, 8}, false},        // across the board
};

/// Pick-ups are items placed in the stage, not its scenery: they fall, walk and look like their items.
bool IsPickUps(const GameObject* root) { return root->name() == "PickUpContainers"; }

/// The colliders of a scene's scenery, inactive ones left out.
std::vector<Collider*> CollidersOf(const Scene& scene) {
  std::vector<Collider*> out;
  for (GameObject* root : scene.GetRootGameObjects())
    if (!IsPickUps(root))
      for (Collider* c : root->GetComponentsInChildren<Collider>()) out.push_back(c);
  return out;
}

struct Stage : game::test::LevelScene, ::testing::WithParamInterface<StageCase> {
  Scene level;

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(GetParam().scene));
    level = SceneManager::GetSceneByName(std::string(ToString(GetParam().scene)));
    ASSERT_TRUE(level.IsValid());
  }

  /// Where the screen centre meets "Default" within 200, as the inventory places what it spawns.
  bool CentreRayHit(RaycastHit& hit) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    Ray ray = cam->ScreenPointToRay(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0));
    return Physics::Raycast(ray, hit, 200.0f, 1 << LayerMask::NameToLayer("Default")) && hit.collider;
  }

  /// The level's colliders that stand in the way: not the ground, at least a metre above the floor
  /// and wider than a hand.
  std::vector<Collider*> Obstacles() const {
    std::vector<Collider*> out;
    for (Collider* c : CollidersOf(level)) {
      if (!c->enabled() || c->gameObject()->name() == "Ground") continue;
      const Bounds b = c->bounds();
      if (b.max().y - std::max(b.min().y, 0.0f) < 1.0f) continue;
      if (b.size().x < 0.5f || b.size().z < 0.5f) continue;
      out.push_back(c);
    }
    return out;
  }
};

std::string StageName(const ::testing::TestParamInfo<StageCase>& info) {
  return std::string(ToString(info.param.scene));
}

}  // namespace

TEST_P(Stage, BringsItsCameraLightAndAClearSpawnSpot) {
  GameObject* camGo = GameObject::FindWithTag("MainCamera");
  ASSERT_NE(camGo, nullptr);
  EXPECT_EQ(camGo->scene(), level) << "the stage brings its own main camera";
  ASSERT_EQ(Camera::main(), camGo->GetComponent<Camera>());

  bool lit = false;
  for (GameObject* root : level.GetRootGameObjects())
    for (Light* light : root->GetComponentsInChildren<Light>())
      lit = lit || (light->isActiveAndEnabled() && light->type() == LightType::Directional && light->intensity() > 0);
  EXPECT_TRUE(lit) << "a directional light";

  GameObject* pickups = GameObject::Find("PickUpContainers");
  ASSERT_NE(pickups, nullptr);
  EXPECT_EQ(pickups->scene(), level);

  // The inventory drops items where the screen centre meets "Default": open ground with room around it.
  RaycastHit hit;
  ASSERT_TRUE(CentreRayHit(hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  for (Collider* c : Physics::OverlapSphere(hit.point + Vector3(0, 1.5f, 0), 3.0f)) {
    if (c->gameObject()->scene() == level) {
      EXPECT_EQ(c->gameObject()->name(), "Ground") << "in the spawn spot";
    }
  }
  NavMeshHit onMesh;
  EXPECT_TRUE(NavMesh::SamplePosition(hit.point, onMesh, 0.3f)) << "a spawned NPC stands on the mesh";
}

TEST_P(Stage, ObstaclesAreStaticAndNoRouteLeadsIntoThem) {
  const std::vector<Collider*> obstacles = Obstacles();
  if (GetParam().scene != SceneNames::Map) {
    EXPECT_GE(obstacles.size(), 6u) << "a stage has things standing on it";
  }
  for (Collider* c : CollidersOf(level)) {
    const std::string& name = c->gameObject()->name();
    Rigidbody* body = c->attachedRigidbody();
    EXPECT_TRUE(!body || body->isKinematic()) << name << " would fall or be pushed away";
    if (!c->isTrigger() && c->gameObject()->GetComponent<MeshRenderer>()) {
      EXPECT_EQ(c->gameObject()->layer(), LayerMask::NameToLayer("Default")) << name;
    }
  }
  // An obstacle the bake missed (wrong layer, a trigger, a loose body) leaves the floor under it reachable.
  // The inside of a tall one may bake as an island of its own, but nothing leads into it.
  RaycastHit spawn;
  ASSERT_TRUE(CentreRayHit(spawn));
  for (Collider* c : obstacles) {
    const Vector3 foot(c->bounds().center.x, 0, c->bounds().center.z);
    NavMeshPath path;
    const bool reached = NavMesh::CalculatePath(spawn.point, foot, NavMesh::AllAreas, path) &&
                         path.status() == NavMeshPathStatus::Complete &&
                         Vector3::Distance(path.corners().back(), foot) < 0.3f;
    EXPECT_FALSE(reached) << c->gameObject()->name() << " is walked through";
  }
}

TEST_P(Stage, AnAgentWalksAcrossAroundTheObstacles) {
  const StageCase& c = GetParam();
  const int defaultMask = 1 << LayerMask::NameToLayer("Default");
  const Vector3 lift(0, 0.5f, 0);
  RaycastHit direct;
  const Vector3 line = c.to - c.from;
  const bool lineBlocked = Physics::Raycast(c.from + lift, line.normalized(), direct, line.magnitude(), defaultMask,
                                            TriggerPolicy::Ignore) &&
                           direct.collider->gameObject()->name() != "Ground";
  ASSERT_EQ(lineBlocked, c.blocked) << "the straight line between the two points";

  GameObject* walkerGo = GameObject::Create("Walker");
  walkerGo->transform()->SetPosition(c.from);
  auto* agent = walkerGo->AddComponent<NavMeshAgent>();
  agent->SetSpeed(8);
  agent->SetAcceleration(30);
  agent->SetStoppingDistance(0.1f);
  ASSERT_TRUE(agent->SetDestination(c.to));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
  if (c.blocked) {
    EXPECT_GE(agent->path().corners().size(), 3u) << "the route turns round what is in the way";
  }

  Transform* t = walkerGo->transform();
  int inside = 0;
  for (int frame = 0; frame < 1500 && Vector3::Distance(t->position(), c.to) > 0.3f; ++frame) {
    Frames(1);
    for (Collider* hit : Physics::OverlapSphere(t->position() + Vector3(0, 0.9f, 0), 0.15f, defaultMask))
      if (hit->gameObject()->scene() == level && hit->gameObject()->name() != "Ground" && !hit->isTrigger()) ++inside;
  }
  EXPECT_LT(Vector3::Distance(t->position(), c.to), 0.3f) << "arrived";
  EXPECT_EQ(inside, 0) << "frames the walker stood inside an obstacle";
}

INSTANTIATE_TEST_SUITE_P(Stages, Stage, ::testing::ValuesIn(kStages), StageName);

/// Each stage loaded on its own, to compare what the player sees.
struct StageLooks : game::test::BaseScene {};

TEST_F(StageLooks, EveryStageHasItsOwnGroundAndSky) {
  std::map<std::string, std::string> skyOf, groundOf;  // colour text -> the stage that has it
  auto key = [](Color c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); };
  for (SceneNames scene : {SceneNames::Level1, SceneNames::Level2, SceneNames::Level3, SceneNames::Level4,
                           SceneNames::Level5, SceneNames::Level6, SceneNames::Level7, SceneNames::Level8,
                           SceneNames::Map}) {
    const std::string name(ToString(scene));
    LogCapture log;
    Scene level = SceneManager::LoadScene(name);
    ASSERT_TRUE(level.IsValid()) << name;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << name << ": a material or field that does not load";

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr) << name;
    const auto [sky, newSky] = skyOf.emplace(key(cam->backgroundColor()), name);
    EXPECT_TRUE(newSky) << name << " has the sky of " << sky->second;

    // Level1 and Level2 keep their plain ground; every other stage is coloured, and coloured its own way.
    GameObject* ground = GameObject::Find("Ground");
    ASSERT_NE(ground, nullptr) << name;
    auto* renderer = ground->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << name;
    if (scene == SceneNames::Level1 || scene == SceneNames::Level2) continue;
    ASSERT_NE(renderer->sharedMaterial(), nullptr) << name << " has an uncoloured ground";
    const auto [floor, newFloor] = groundOf.emplace(key(renderer->sharedMaterial()->color), name);
    EXPECT_TRUE(newFloor) << name << " has the ground of " << floor->second;

    // Every drawn thing of a coloured stage says what it is made of.
    for (GameObject* root : level.GetRootGameObjects()) {
      if (IsPickUps(root)) continue;
      for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
        EXPECT_NE(r->sharedMaterial(), nullptr) << name << ": " << r->gameObject()->name();
      }
    }
  }
}
