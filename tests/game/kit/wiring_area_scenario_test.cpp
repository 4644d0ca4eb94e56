// The wiring area of the third level played on the real frame loop: a door opened by a timer, a
// lamp that changes colour, a spawner, a teleporter pad and a sign cycling its states.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "game/boot/game_types.h"
#include "game/kit/object_color_visual.h"
#include "game/kit/object_state_controller.h"
#include "game/kit/object_timer_controller.h"

using namespace engine;
using namespace game;

namespace {

// Loads the third level with its physics settings, runs one frame and finds the wiring area. The
// test then plays to fixed moments of game time and checks the parts between their events, so the
// order of the checks is the order of the clock's sections.
class WiringArea : public ::testing::Test {
 protected:
  // A failed ASSERT here also keeps the test body from running, so the test can rely on area being
  // set.
  void SetUp() override {
    RegisterGameTypes();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    ASSERT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    ASSERT_TRUE(SceneManager::LoadScene("Level3").IsValid());
    world.RunFrame(kFrame);
    area = GameObject::Find("WiringArea");
    ASSERT_NE(area, nullptr);
  }
  // The physics settings are static and outlive this fixture's world, so they are put back for the
  // tests that follow.
  void TearDown() override { PhysicsSettings::ResetToDefaults(); }

  /// Plays frames until `seconds` of game time have passed since the level loaded.
  void PlayUntil(float seconds) {
    while (world.time().time < seconds) world.RunFrame(kFrame);
  }
  // A wrong path gives null, so the test can check all its parts in one ASSERT before using them.
  GameObject* Part(const char* path) const {
    Transform* t = area->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  World world;
  GameObject* area = nullptr;
};

}  // namespace

TEST_F(WiringArea, TimerOpensTheDoorLightsTheLampSpawnsAndTeleportsWhileTheSignCycles) {
  // Capturing starts after SetUp, so the counts at the end cover only the play and not the
  // loading.
  LogCapture log;
  GameObject* panel = Part("Door/Panel");
  GameObject* lamp = Part("Lamp");
  GameObject* spawner = Part("Spawner");
  GameObject* crate = Part("TeleportCrate");
  GameObject* pad = Part("Pad");
  GameObject* sign = Part("Sign");
  ASSERT_TRUE(panel && lamp && spawner && crate && pad && sign);
  auto* clock = Part("Clock")->GetComponent<ObjectTimerController>();
  auto* states = sign->GetComponent<ObjectStateController>();
  ASSERT_TRUE(clock && states);
  EXPECT_TRUE(clock->isRunning()) << "plays on awake";
  // Colour and position are copied before the clock acts, to compare with later.
  const Color lampStart = lamp->GetComponent<Renderer>()->material()->color;
  const Vector3 crateStart = crate->transform()->position();

  // Each stop falls between two events: the door opens between 1.3 and 1.7 s, the lamp changes by
  // 2.7 s, the spawn comes by 3.2 s and the teleport by 3.7 s.
  PlayUntil(1.3f);
  EXPECT_TRUE(panel->activeSelf()) << "closed until its section elapses";
  EXPECT_EQ(states->StateName(), "Open") << "the sign flipped after a second";
  EXPECT_TRUE(Part("Sign/FaceOpen")->activeSelf());
  EXPECT_FALSE(Part("Sign/FaceClosed")->activeSelf());

  PlayUntil(1.7f);
  EXPECT_FALSE(panel->activeSelf()) << "the door opened";
  EXPECT_EQ(lamp->GetComponent<Renderer>()->material()->color, lampStart);

  PlayUntil(2.7f);
  const auto* visual = lamp->GetComponent<ObjectColorVisual>();
  EXPECT_TRUE(visual->enabled());
  EXPECT_EQ(lamp->GetComponent<Renderer>()->material()->color, visual->AlbedoColor) << "the lamp changed colour";
  EXPECT_NE(visual->AlbedoColor, lampStart);
  EXPECT_EQ(spawner->transform()->childCount(), 0);

  PlayUntil(3.2f);
  ASSERT_EQ(spawner->transform()->childCount(), 1) << "the spawner spawned";
  GameObject* spawned = spawner->transform()->GetChild(0)->gameObject();
  // Searching backwards from position 0 is a prefix test, so the copy's name may carry a suffix.
  EXPECT_EQ(spawned->name().rfind("CrateSample", 0), 0u);
  EXPECT_TRUE(spawned->activeInHierarchy());
  EXPECT_EQ(crate->transform()->position(), crateStart);

  PlayUntil(3.7f);
  EXPECT_LT(Vector3::Distance(crate->transform()->position(), pad->transform()->position()), 1e-4f) << "teleported onto the pad";
  EXPECT_FALSE(clock->isRunning()) << "the door clock ran once";
  EXPECT_EQ(states->StateName(), "Open") << "three flips by now";

  // Over two more seconds show that the stopped clock neither spawns again nor closes the door.
  PlayUntil(6.0f);
  EXPECT_EQ(spawner->transform()->childCount(), 1) << "one round, one spawn";
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}
