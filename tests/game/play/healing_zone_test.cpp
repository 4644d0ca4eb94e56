// The healing zone with shipped NPCs on a code-built level: the points a frame gives at each frame rate,
// the cap at the maximum and the health bar, several NPCs inside, one leaving, one destroyed inside; and
// the zone placed in the first level healing an NPC on the real frame loop.
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/slider.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/health_bar.h"
#include "game/play/healing_zone.h"
#include "tests/game/npc/npc_level_fixture.h"
#include "tests/support/level_scene_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// Puts NPCs inside a trigger volume, lowers their health record by hand, runs frames and compares
// the record, the health bar and the zone's own state with the expected points. The Zone fixture
// builds the volume and reads or changes the NPC's record, while the tests run the frames through
// the inherited Frames. At the default frame time an NPC gains one point a frame, so frame counts
// double as point counts. LevelZone repeats the check on the zone of the loaded first level, using
// PlayFrames instead.
struct Zone : NpcLevel {
  /// A zone at (x, z) as the level places one, wide enough that a wandering NPC stays inside.
  HealingZone* MakeZone(float x, float z, float radius = 4) {
    GameObject* go = GameObject::Create("HealingZone");
    go->SetLayer(engine::LayerMask::NameToLayer("Ignore Raycast"));
    go->transform()->SetPosition({x, 0, z});
    auto* volume = go->AddComponent<engine::CapsuleCollider>();
    volume->SetIsTrigger(true);
    volume->SetCenter({0, 1, 0});
    volume->SetRadius(radius);
    // Taking the height as including both round ends, the straight middle is always 2 high, from y
    // 0 to y 2 around the centre at y 1. The zone therefore keeps its full radius at body height
    // for either radius used here.
    volume->SetHeight(2 * radius + 2);
    // The zone goes on last, so the trigger is already complete on the object when the component
    // is added.
    return go->AddComponent<HealingZone>();
  }

  static int Health(NPCController* npc) { return npc->pass->eqSer.healthAmount; }
  static int Max(NPCController* npc) { return npc->pass->eqSer.maxHealth; }
  /// Takes `points` off the NPC, as a hit would.
  static void Hurt(NPCController* npc, int points) { npc->pass->eqSer.healthAmount = Max(npc) - points; }
  // Null when the NPC has no bar or the bar has no slider, so tests that read the value assert on
  // this first.
  static engine::Slider* Bar(NPCController* npc) {
    HealthBar* bar = npc->_healthBar.Get();
    return bar ? bar->slider.Get() : nullptr;
  }

  // Moves the transform and the navigation agent together, so that both agree on where the NPC
  // stands during the next frames.
  static void Move(NPCController* npc, float x, float z) {
    npc->transform()->SetPosition({x, 0, z});
    npc->agent->Warp({x, 0, z});
  }
};

// One frame length in seconds and the whole points an NPC must gain in a frame of that length.
struct Rate {
  float dt;
  int perFrame;
};

class ZoneRates : public Zone, public ::testing::WithParamInterface<Rate> {};

TEST_P(ZoneRates, HealsTheFramesShareOfPointsEachFrameUpToTheMaximumAndTheBarFollows) {
  const Rate rate = GetParam();
  HealingZone* zone = MakeZone(0, 0);
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 0.5f, 0);
  ASSERT_TRUE(npc && Bar(npc));
  Frames(10, rate.dt);
  ASSERT_TRUE(zone->isHealing);
  ASSERT_EQ(zone->person, npc->pass);
  // Keeps health above zero after the 40 points come off.
  ASSERT_GT(Max(npc), 40);

  Hurt(npc, 40);
  // Stops one frame's gain short of full where 40 divides evenly: 39 frames at 1 point, 7 at 5. At
  // 3 points, 40 / 3 is cut to 13, so 12 frames give 36 and leave 4.
  const int frames = 40 / rate.perFrame - 1;
  for (int i = 1; i <= frames; ++i) {
    Frames(1, rate.dt);
    ASSERT_EQ(Health(npc), Max(npc) - 40 + i * rate.perFrame) << "frame " << i;
    EXPECT_FLOAT_EQ(Bar(npc)->value(), static_cast<float>(Health(npc)) / static_cast<float>(Max(npc)));
  }
  // Three more frames offer more than is missing in every case, for example 9 points against 4 at
  // 1/30 s, so the cap has to cut the last gain.
  Frames(3, rate.dt);
  EXPECT_EQ(Health(npc), Max(npc)) << "never past the maximum";
  EXPECT_FLOAT_EQ(Bar(npc)->value(), 1.0f);
  EXPECT_EQ(npc->_healthBar->startHealth, static_cast<float>(Max(npc))) << "no drain left running";
}

// The pairs fit 100 points a second cut to a whole number, with at least 1 a frame: 1/60 s makes
// 1.67 and gives 1, 1/30 s makes 3.33 and gives 3, 0.05 s gives 5, and 0.005 s makes 0.5 yet still
// gives 1.
INSTANTIATE_TEST_SUITE_P(FrameTimes, ZoneRates,
                         ::testing::Values(Rate{1.0f / 60.0f, 1}, Rate{1.0f / 30.0f, 3}, Rate{0.005f, 1},
                                           Rate{0.05f, 5}));

TEST_F(Zone, LeavesAnNpcAtFullHealthAndItsBarAloneAndNeverHealsTheDead) {
  HealingZone* zone = MakeZone(0, 0);
  NPCController* full = SpawnNpc(EquipmentType::BikerQuibbet, 0.5f, 0);
  NPCController* dead = SpawnNpc(EquipmentType::BikerQuibbet, -0.5f, 0);
  ASSERT_TRUE(full && dead && Bar(full));
  Frames(10);
  ASSERT_EQ(zone->occupants.size(), 2u);
  // A value that does not match full health acts as a marker: any refresh by the zone would
  // overwrite it.
  Bar(full)->SetValue(0.25f);
  Hurt(dead, 30);
  dead->pass->eqSer.isDead = true;
  // Long enough to give back all 30 points if the dead NPC were healed.
  Frames(30);
  EXPECT_EQ(Health(full), Max(full));
  EXPECT_FLOAT_EQ(Bar(full)->value(), 0.25f) << "a bar at full health is not refreshed";
  EXPECT_EQ(Health(dead), Max(dead) - 30);
}

TEST_F(Zone, AnNpcWithOnlyItsBodyPartsInsideHealsToo) {
  // With a radius of 1.5 the NPC at x = 6 starts well outside, which the empty occupant list
  // confirms before it is moved in.
  HealingZone* zone = MakeZone(0, 0, 1.5f);
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 6, 0);
  ASSERT_TRUE(npc);
  Frames(10);
  ASSERT_TRUE(zone->occupants.empty());
  // Its own colliders off, as while it falls as a ragdoll: its body parts are what touch the zone.
  for (engine::Collider* c : npc->gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
  Hurt(npc, 30);
  Move(npc, 0, 0);
  // Ten frames more than the 30 points need, which leaves time for the entry to be noticed.
  Frames(40);
  ASSERT_EQ(zone->occupants.size(), 1u);
  EXPECT_EQ(zone->person, npc->pass);
  EXPECT_EQ(Health(npc), Max(npc));
}

TEST_F(Zone, EveryoneInsideHealsAndOneLeavingStopsOnlyItsOwnHealing) {
  HealingZone* zone = MakeZone(0, 0);
  NPCController* stays = SpawnNpc(EquipmentType::BikerQuibbet, 1.0f, 0);
  // Lets the first NPC enter before the second exists, so the order of entry is certain and the
  // zone's person can be checked.
  Frames(5);
  NPCController* leaves = SpawnNpc(EquipmentType::MutantGuy, -1.0f, 0);
  ASSERT_TRUE(stays && leaves);
  Frames(10);
  ASSERT_EQ(zone->occupants.size(), 2u) << "each NPC once, however many of its colliders touch";
  EXPECT_EQ(zone->person, leaves->pass) << "the latest to enter";

  Hurt(stays, 50);
  Hurt(leaves, 50);
  Frames(10);
  EXPECT_EQ(Health(stays), Max(stays) - 40);
  EXPECT_EQ(Health(leaves), Max(leaves) - 40);

  Move(leaves, 15, 15);
  // The zone needs a moment to notice the exit, so the health to compare against is read only
  // after these frames.
  Frames(2);
  const int left = Health(leaves);
  // The NPC that stayed still lacked 40 points at the move, and 2 + 45 frames cover them.
  Frames(45);
  EXPECT_EQ(Health(leaves), left) << "healing ends at the edge";
  EXPECT_EQ(Health(stays), Max(stays)) << "the one inside kept healing";
  EXPECT_TRUE(zone->isHealing);
  // With the latest entrant gone, the person falls back to the occupant that remains.
  EXPECT_EQ(zone->person, stays->pass);
  ASSERT_EQ(zone->occupants.size(), 1u);

  // Back inside, it heals again.
  Move(leaves, -1.0f, 0);
  Frames(45);
  EXPECT_EQ(Health(leaves), Max(leaves));
  EXPECT_EQ(zone->person, leaves->pass);

  // Both go far beyond the radius of 4, so the list, the person and the healing flag must all
  // clear together.
  Move(stays, 15, -15);
  Move(leaves, -15, 15);
  Frames(3);
  EXPECT_FALSE(zone->isHealing);
  EXPECT_EQ(zone->person, nullptr);
  EXPECT_TRUE(zone->occupants.empty());
}

TEST_F(Zone, AnNpcDestroyedInsideIsDroppedAndTheOthersGoOnHealing) {
  HealingZone* zone = MakeZone(0, 0);
  NPCController* gone = SpawnNpc(EquipmentType::BikerQuibbet, 1.0f, 0);
  Frames(5);
  NPCController* other = SpawnNpc(EquipmentType::BikerQuibbet, -1.0f, 0);
  ASSERT_TRUE(gone && other);
  Frames(10);
  ASSERT_EQ(zone->occupants.size(), 2u);
  Hurt(other, 60);
  Hurt(gone, 60);

  // Capturing starts before the first destruction, so an error logged while the zone drops either
  // NPC is counted.
  LogCapture cap;
  // The last to enter goes first, then (a frame later) the only one left.
  engine::Object::DestroyImmediate(other->gameObject());
  Frames(20);
  ASSERT_EQ(zone->occupants.size(), 1u);
  EXPECT_EQ(zone->person, gone->pass);
  // The remaining NPC gained 20 of its 60 points in 20 frames, so losing the other one cost it no
  // frame.
  EXPECT_EQ(Health(gone), Max(gone) - 40);
  EXPECT_TRUE(zone->isHealing);

  engine::Object::Destroy(gone->gameObject());
  Frames(3);
  EXPECT_FALSE(zone->isHealing);
  EXPECT_EQ(zone->person, nullptr);
  EXPECT_TRUE(zone->occupants.empty());
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

// The shipped first level: its zone is seen (a mesh with a material, inside the first view) and heals
// an NPC put down in it.
struct LevelZone : LevelScene {};

TEST_F(LevelZone, TheFirstLevelsZoneHealsAnNpcStandingInIt) {
  // A fatal assertion inside a helper returns only from that helper; this wrapper also ends the
  // test when loading fails.
  ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
  GameObject* go = GameObject::Find("HealingZone");
  ASSERT_NE(go, nullptr);
  auto* zone = go->GetComponent<HealingZone>();
  ASSERT_NE(zone, nullptr);
  GameObject* glow = GameObject::Find("HealingZone/Glow");
  ASSERT_NE(glow, nullptr);
  auto* filter = glow->GetComponent<engine::MeshFilter>();
  auto* renderer = glow->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(filter && renderer);
  EXPECT_TRUE(filter->sharedMesh());
  ASSERT_TRUE(renderer->sharedMaterial());
  EXPECT_GT(renderer->sharedMaterial()->color.g, 0.8f);

  const engine::Vector3 at = go->transform()->position();
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  // Nine points, 1.5 either side of the centre, stand for the whole disc. A positive z means in
  // front of the camera, and x and y between 0 and 1 mean inside the picture.
  for (float dx : {-1.5f, 0.0f, 1.5f})
    for (float dz : {-1.5f, 0.0f, 1.5f}) {
      const engine::Vector3 v = cam->WorldToViewportPoint(at + engine::Vector3(dx, 0, dz));
      EXPECT_TRUE(v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1)
          << "the disc's point " << dx << ", " << dz << " is out of the first view: " << v.x << " " << v.y << " " << v.z;
    }
  // Must start before the NPC is placed, or the line logged at its entry would be missed.
  LogCapture cap;
  GameObject* real = SpawnAt(EquipmentType::BikerQuibbet, at.x, at.z);
  auto* npc = real ? real->GetComponent<NPCController>() : nullptr;
  ASSERT_NE(npc, nullptr);
  PlayFrames(10);
  ASSERT_EQ(zone->person, npc->pass);
  npc->pass->eqSer.healthAmount = npc->pass->eqSer.maxHealth - 30;
  // Twenty of the 30 points come back here, and the next twenty frames need only the last 10, so
  // the cap is reached on the real loop too.
  PlayFrames(20);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, npc->pass->eqSer.maxHealth - 10);
  PlayFrames(20);
  EXPECT_EQ(npc->pass->eqSer.healthAmount, npc->pass->eqSer.maxHealth);
  // What a scripted run watches for.
  const std::string name = real->name();
  // Exactly one line for the entry and one for the healing, so neither is logged again for each
  // collider or each frame.
  EXPECT_EQ(cap.Count(LogLevel::Info, "HealingZone: " + name + " steps in"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Info, "HealingZone: " + name + " healed to "), 1);
}

}  // namespace
}  // namespace game::test
