// The screenshot staging tool on the shipped first level: each staged scene's cast at its poses, armed
// with its weapons and pointed at its targets; nothing moved when the camera sees no ground; the Z key
// switching fight mode (and, as ever, showing the victory panel through the hub's shortcut).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/npc/npc_toilet.h"
#include "game/play/screenshots.h"
#include "game/ui/ui_controller.h"
#include "tests/support/level_scene_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Vector3;
using ET = EquipmentType;

struct Pose {
  ET type;
  float x, z, yaw;
  std::optional<ET> weapon;
};
/// Indices into the cast: `attacker` goes for `target`.
struct Aim {
  int attacker, target;
};
struct Scene {
  const char* name;
  /// Which of the tool's routines stages it: 1, 2 or 3 (a member pointer here read out of bounds in
  /// the address-sanitized build).
  int routine;
  std::vector<Pose> cast;
  std::vector<Aim> aims;
};

const std::vector<Pose> kFirstPoses = {
    {ET::Big_Ork, 17.21f, 2.3f, 228, ET::Sword_Large_02},
    {ET::BikerQuibbet, 14, 0.87f, 255.74f, ET::Sword_Large_02},
    {ET::BarbarianGiant, 14.21f, 4.8f, 280, ET::Sword_Large_02},
    {ET::MutantGuy, 10.64f, 3.2f, -217, std::nullopt},
    {ET::YellowGirl, 12.87f, -3.58f, 118.5f, ET::MagicHorns},
    {ET::HazmatQuibbet, 18.25f, -2.1f, -102, ET::SM_Wep_AssaultRifle_02},
    {ET::RedDemon, 19, -4.77f, -73, ET::MagicRed},
};

std::vector<Pose> SecondCast() {
  std::vector<Pose> cast = kFirstPoses;
  const std::pair<ET, std::optional<ET>> kinds[] = {
      {ET::VosselGreen, ET::Sword_Large_02}, {ET::VosselGreen, ET::Sword_Large_02},
      {ET::VosselYellow, ET::Sword_Large_02}, {ET::MutantGuy, std::nullopt},
      {ET::ToiletQuibbet, std::nullopt},     {ET::HazmatQuibbet, ET::SM_Wep_AssaultRifle_02},
      {ET::RedDemon, ET::MagicRed}};
  for (size_t i = 0; i < cast.size(); ++i) std::tie(cast[i].type, cast[i].weapon) = kinds[i];
  return cast;
}

// The first two casts share their roles: three on the fourth, the fourth on the first, the fifth on the
// seventh, the sixth and seventh on the fifth.
const std::vector<Aim> kSevenAims = {{0, 3}, {1, 3}, {2, 3}, {3, 0}, {4, 6}, {5, 4}, {6, 4}};

const Scene kScenes[] = {
    {"First", 1, kFirstPoses, kSevenAims},
    {"Second", 2, SecondCast(), kSevenAims},
    {"Third",
     3,
     {{ET::ZombieOstrelle, 11.46f, -4.57f, 287, ET::Sword_Large_02},
      {ET::ZombieOstrelle, 8.5f, 2.3f, 228, ET::Sword_Large_02},
      {ET::ZombieOstrelle, 10.68f, 0.86f, 214.58f, ET::Sword_Large_02},
      {ET::ZombieOstrelle, 6.34f, 4.8f, 188.56f, ET::Sword_Large_02},
      {ET::ZombieOstrelle, 9.1f, -2.61f, 210.14f, ET::Sword_Large_02},
      {ET::ZombieOstrelle, 9.9f, 3.3f, 210, ET::Sword_Large_02},
      {ET::Big_Ork, 11.67f, -2, -73, ET::MagicBlue},
      {ET::BusinessQuibbet, 5.5f, -4.9f, 118.5f, ET::SM_Wep_AssaultRifle_02},
      {ET::BikerQuibbet, 6.07f, -2.1f, -279, ET::SM_Wep_AssaultRifle_02}},
     {{3, 7}, {4, 7}, {5, 7}, {0, 8}, {1, 8}, {2, 8}}},
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

/// Degrees from a to b the short way round.
float AngleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

struct Staging : LevelScene {
  Screenshots* tool = nullptr;

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    auto tmpl = engine::Resources::Load<engine::Template>("Templates/Screenshots");
    ASSERT_TRUE(tmpl);
    GameObject* go = engine::Instantiate(tmpl);
    tool = go ? go->GetComponent<Screenshots>() : nullptr;
    ASSERT_NE(tool, nullptr);
    PlayFrames(1);
    ASSERT_TRUE(tool->loaderEquipment.Get() && tool->equipmentControllerExt.Get()) << "cached at the start";
  }
  void TearDown() override {
    engine::InputSystem::SetSource(nullptr);
    LevelScene::TearDown();
  }

  static std::shared_ptr<EquipmentPassport> RecordOf(GameObject* go) {
    Equipment* item = go ? go->GetComponent<Equipment>() : nullptr;
    return item ? item->equipment : nullptr;
  }
  static engine::Transform* TargetOf(GameObject* go) {
    if (auto* npc = go->GetComponent<NPCController>()) return npc->targetToAttack.Get();
    if (auto* toilet = go->GetComponent<NPCToilet>()) return toilet->targetToAttack.Get();
    ADD_FAILURE() << go->name() << " has no brain";
    return nullptr;
  }
};

// The casts were posed for open ground: on the first level the third one's first zombie and ork would
// stand in the short wall and its biker in a barrel, so the stage is cleared of the level's obstacles
// and props (and walked again) first.
struct StagedScene : Staging, ::testing::WithParamInterface<Scene> {
  void SetUp() override {
    Staging::SetUp();
    for (const char* name : {"Obstacles", "Props"}) {
      GameObject* go = GameObject::Find(name);
      ASSERT_NE(go, nullptr) << name;
      go->SetActive(false);
    }
    GameObject* nav = GameObject::Find("Navigation");
    auto* surface = nav ? nav->GetComponent<engine::NavMeshSurface>() : nullptr;
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->BuildNavMesh());
  }
};

/// Runs a call in the update of the next frame, as a developer's button would.
struct CallInUpdate : engine::Behaviour {
  std::function<void()> call;
  void Update() override {
    if (auto c = std::exchange(call, nullptr)) c();
  }
};

TEST_P(StagedScene, PutsItsCastAtTheirPosesArmedAndAimedAtTheirTargets) {
  const Scene& scene = GetParam();
  engine::LogCapture cap;
  Screenshots* staging = tool;
  const int routine = scene.routine;
  tool->gameObject()->AddComponent<CallInUpdate>()->call = [staging, routine] {
    if (routine == 1) staging->Screenshot1();
    if (routine == 2) staging->Screenshot2();
    if (routine == 3) staging->Screenshot3();
  };
  PlayFrames(1);
  ASSERT_EQ(tool->staged.size(), scene.cast.size());
  for (size_t i = 0; i < scene.cast.size(); ++i) {
    const Pose& want = scene.cast[i];
    GameObject* npc = tool->staged[i].npc.Get();
    ASSERT_NE(npc, nullptr) << i;
    auto record = RecordOf(npc);
    ASSERT_TRUE(record) << i;
    EXPECT_EQ(record->equipmentType, want.type) << i;
    EXPECT_EQ(tool->staged[i].weapon.Get() != nullptr, want.weapon.has_value()) << i;
  }

  // Placed at the end of the frame the routine ran in.
  for (size_t i = 0; i < scene.cast.size(); ++i) {
    const Pose& want = scene.cast[i];
    const Vector3 at = tool->staged[i].npc->transform()->position();
    EXPECT_NEAR(at.x, want.x, 0.05f) << i;
    EXPECT_NEAR(at.z, want.z, 0.05f) << i;
    EXPECT_NEAR(at.y, 0, 0.5f) << i;
    EXPECT_LT(AngleBetween(tool->staged[i].npc->transform()->eulerAngles().y, want.yaw), 0.5f) << i;
    if (GameObject* weapon = tool->staged[i].weapon.Get()) {
      const Vector3 w = weapon->transform()->position();
      EXPECT_NEAR(w.x, want.x, 0.05f) << i;
      EXPECT_NEAR(w.z, want.z, 0.05f) << i;
    }
  }

  PlayFrames(10);
  for (size_t i = 0; i < scene.cast.size(); ++i) {
    const Pose& want = scene.cast[i];
    GameObject* go = tool->staged[i].npc.Get();
    ASSERT_NE(go, nullptr) << i;
    if (!want.weapon) continue;
    auto* npc = go->GetComponent<NPCController>();
    ASSERT_NE(npc, nullptr) << i;
    ASSERT_TRUE(npc->currentEquipment) << i;
    EXPECT_EQ(npc->currentEquipment, RecordOf(tool->staged[i].weapon.Get())) << i << " took its own weapon";
    EXPECT_EQ(npc->currentEquipment->equipmentType, *want.weapon) << i;
  }

  std::vector<engine::Transform*> targets(scene.cast.size(), nullptr);
  for (const Aim& a : scene.aims) targets[a.attacker] = tool->staged[a.target].npc->transform();
  for (size_t i = 0; i < scene.cast.size(); ++i)
    EXPECT_EQ(TargetOf(tool->staged[i].npc.Get()), targets[i]) << i;
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, StagedScene, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Staging, NothingIsPlacedWhileTheCameraSeesNoGround) {
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  cam->transform()->SetEulerAngles(Vector3(-60, 0, 0));
  tool->Screenshot1();
  std::vector<Vector3> before;
  for (const auto& s : tool->staged) before.push_back(s.npc->transform()->position());
  PlayFrames(1);
  for (size_t i = 0; i < before.size(); ++i) {
    const Vector3 at = tool->staged[i].npc->transform()->position();
    EXPECT_LT(Vector3::Distance(at, before[i]), 0.05f) << i;
    EXPECT_GT(Vector3::Distance(at, Vector3(kFirstPoses[i].x, 0, kFirstPoses[i].z)), 1.0f) << i;
  }
}

TEST_F(Staging, TheZKeyTogglesFightModeAtMostOnceASecondAndStillShowsTheVictoryPanel) {
  UI_Controller* hud = hub->UiController.Get();
  ASSERT_NE(hud, nullptr);
  PlayerInfo* player = PlatformSDK::Instance.Get()->PlayerInfo.get();
  ASSERT_NE(player, nullptr);
  const int victories = player->victoryCnt();
  ASSERT_FALSE(hub->isFightOn);

  auto session = std::make_shared<engine::ScriptedInput>();
  const int f = engine::Time::frameCount() + 1;
  auto key = [&](int frame) {
    engine::InputEvent down;
    down.type = engine::InputEventType::KeyDown;
    down.key = engine::KeyCode::Z;
    engine::InputEvent up = down;
    up.type = engine::InputEventType::KeyUp;
    session->Add(frame, down);
    session->Add(frame + 1, up);
  };
  // Presses at 0, 0.67 s (inside the tool's pause, past the hub's) and 1.33 s.
  const struct {
    int frame;
    bool fightOn;
  } presses[] = {{f, true}, {f + 40, true}, {f + 80, false}};
  for (const auto& p : presses) key(p.frame);
  engine::InputSystem::SetSource(session);
  for (const auto& p : presses) {
    PlayFrames(p.frame - engine::Time::frameCount() + 2);
    EXPECT_EQ(hub->isFightOn, p.fightOn) << "after the press of frame " << p.frame;
  }
  EXPECT_EQ(player->victoryCnt(), victories + 3) << "the hub's shortcut answers every press half a second apart";
}

}  // namespace
}  // namespace game::test
