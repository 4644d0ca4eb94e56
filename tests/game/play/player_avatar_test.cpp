// The dormant avatar's health (its start guard, the dead record, revive), the navigator's back-away
// and arrival, and the building follower's subscription.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/anim.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/kits/building/building_placer.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preferences.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/animator_trigger.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/player_animator.h"
#include "game/play/building_event_follower.h"
#include "game/play/player_health.h"
#include "game/play/player_navigator.h"
#include "tests/support/temp_dir.h"

namespace game {
namespace {

struct Avatar : ::testing::Test {
  engine::test::TempDir dir;
  engine::World world;
  engine::Animator* anim = nullptr;
  PlayerAnimator* driver = nullptr;
  PlayerHealth* health = nullptr;
  std::shared_ptr<EquipmentPassport> person = std::make_shared<EquipmentPassport>();
  int changes = 0;

  void SetUp() override {
    game::ResetGameState();
    auto store = engine::PreferenceStore::Open(dir.File("prefs.sqlite"));
    ASSERT_TRUE(store);
    engine::Preferences::UseStore(std::move(store));
    engine::Content::SetRoot(SANDBOX_CONTENT_DIR);
    game::RegisterGameTypes();
    engine::GameObject* go = engine::GameObject::Create("Avatar");
    anim = go->AddComponent<engine::Animator>();
    anim->SetRuntimeAnimatorController(engine::Resources::Load<engine::AnimatorController>("Animations/Humanoid"));
    driver = go->AddComponent<PlayerAnimator>();
    driver->Init(person, anim);
    health = go->AddComponent<PlayerHealth>();
    PlayerHealth::onHealthChanged.AddListener(
        [this](std::shared_ptr<PlayerSurvivalHealth>, std::shared_ptr<EquipmentPassport>) { ++changes; });
  }
  void TearDown() override {
    game::ResetGameState();
    engine::Preferences::Close();
  }

  void SetHealth(float level) {
    for (PlayerHealthVals& v : health->playerSurvivalHealth->playerHealthData.PlayerHealthVals)
      if (v.state == HealthStates::health) v.values[0] = level;
  }
  /// Whether a death was asked of the animation driver since the last call.
  bool DeathPlayed() {
    const bool played = anim->GetInteger("TriggerNumber") == static_cast<int>(AnimatorTrigger::Death);
    anim->SetInteger("TriggerNumber", 0);
    return played;
  }
};

// Before onStart nothing happens, whatever the health: no death, the record untouched.
TEST_F(Avatar, NothingHappensBeforeStart) {
  health->playerSurvivalHealth->ResetParams();
  SetHealth(0);
  NPCThirdPersonController::TakeFallDamage.Invoke(12);
  health->GetHit(5);
  health->Death();
  health->Revive();
  EXPECT_FALSE(DeathPlayed());
  EXPECT_FALSE(person->eqSer.isDead);
  EXPECT_EQ(changes, 0);
}

// After start: a fall at full health leaves the avatar alive; at the lowest level it dies once, and
// a record already dead reads as not alive without dying again; revive brings back full, saved health.
TEST_F(Avatar, HealthDecidesLifeAndReviveRestoresIt) {
  health->onStart(person);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(health->isInit);
  EXPECT_FLOAT_EQ(health->increaser, 1.2f);
  ASSERT_EQ(health->indicatorsTuple.size(), 3u);
  EXPECT_EQ(std::get<0>(health->indicatorsTuple[0]), HealthStates::thirst);

  NPCThirdPersonController::TakeFallDamage.Invoke(12);
  EXPECT_TRUE(health->isAlive());
  EXPECT_FALSE(DeathPlayed());

  const struct {
    float level;
    bool alive;
  } levels[] = {{0.5f, true}, {0.0101f, true}, {0.01f, false}};
  for (const auto& l : levels) {
    SetHealth(l.level);
    person->eqSer.isDead = false;
    EXPECT_EQ(health->isAlive(), l.alive) << l.level;
    EXPECT_EQ(DeathPlayed(), !l.alive) << l.level;
  }
  ASSERT_TRUE(person->eqSer.isDead);
  EXPECT_FALSE(health->isAlive());
  NPCThirdPersonController::TakeFallDamage.Invoke(3);
  health->GetHit(5);
  EXPECT_FALSE(DeathPlayed()) << "a dead record is not killed again";

  health->Revive();
  EXPECT_FALSE(person->eqSer.isDead);
  EXPECT_FLOAT_EQ(health->HealthLevel(), 1);
  EXPECT_EQ(changes, 2);
  PlayerSurvivalHealth saved;
  saved.LoadPlayerParams();
  EXPECT_EQ(engine::Preferences::HasKey(PlayerSurvivalHealth::kKey), true);
  EXPECT_FLOAT_EQ(saved.playerHealthData.PlayerHealthVals.back().values[0], 1);
}

// Disabled, the avatar stops hearing falls.
TEST_F(Avatar, FallDamageIsHeardOnlyWhileEnabled) {
  health->onStart(person);
  SetHealth(0);
  health->SetEnabled(false);
  NPCThirdPersonController::TakeFallDamage.Invoke(12);
  EXPECT_FALSE(DeathPlayed());
  health->SetEnabled(true);
  NPCThirdPersonController::TakeFallDamage.Invoke(12);
  EXPECT_TRUE(DeathPlayed());
}

// The follower logs each placed part once hooked, and lets go of the placer when destroyed.
TEST_F(Avatar, BuildingFollowerLogsPlacementsAndUnsubscribes) {
  auto* placer = engine::GameObject::Create("Builder")->AddComponent<engine::BuildingPlacer>();
  auto* follower = engine::GameObject::Create("Follower")->AddComponent<BuildingEventFollower>();
  const int before = placer->onPartPlaced.Count();
  {
    engine::LogCapture log;
    EXPECT_FALSE(follower->Init()) << "no hub, no placer";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no building placer"), 1);
  }
  ASSERT_TRUE(follower->Init(placer));
  ASSERT_TRUE(follower->Init(placer)) << "a second hook replaces the first";
  EXPECT_EQ(placer->onPartPlaced.Count(), before + 1);
  {
    engine::LogCapture log;
    placer->onPartPlaced.Invoke(nullptr, "Wall");
    EXPECT_TRUE(log.Contains("Wall placed"));
  }
  engine::Object::DestroyImmediate(follower->gameObject());
  EXPECT_EQ(placer->onPartPlaced.Count(), before);
}

// A walk started 0.6 inside the stopping distance backs away at 0.3 of the stick, facing the target,
// until no more than 0.5 inside; the next step arrives: reachedTarget once, the motor's speed restored.
TEST_F(Avatar, NavigatorBacksAwayThenArrivesOnce) {
  engine::GameObject* floor = engine::GameObject::Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  ASSERT_TRUE(floor->AddComponent<engine::NavMeshSurface>()->BuildNavMesh());
  engine::GameObject* go = health->gameObject();
  auto* agent = go->AddComponent<engine::NavMeshAgent>();
  ASSERT_TRUE(agent->Warp({0, 0, 0}));
  auto* in = go->AddComponent<NPCBrevantInputs>();
  auto* motor = go->AddComponent<NPCThirdPersonController>();
  motor->MoveSpeed = 2;
  auto* nav = go->AddComponent<PlayerNavigator>();
  nav->agent = agent;
  nav->onStart();
  motor->MoveSpeed = 5;  // as a run would leave it
  engine::GameObject* target = engine::GameObject::Create("Target");
  target->transform()->SetPosition({0, 0, 0.4f});
  std::vector<bool> going;
  int reached = 0;
  PlayerNavigator::gotoTarget.AddListener([&](bool on) { going.push_back(on); });
  PlayerNavigator::reachedTarget.AddListener([&] { ++reached; });

  nav->GotoTarget(target->transform(), 1.0f);
  ASSERT_TRUE(nav->moveBack);
  world.RunFrame(1.0f / 60);
  EXPECT_NEAR(in->move.x, 0, 1e-3f);
  EXPECT_NEAR(in->move.y, -0.3f, 0.01f) << "away from the target at 0.3";
  int frames = 1;
  while (nav->isGoing && frames < 120) {
    world.RunFrame(1.0f / 60);
    ++frames;
  }
  ASSERT_FALSE(nav->isGoing) << "never arrived";
  const float slack = engine::Vector3::Distance(go->transform()->position(), target->transform()->position()) - 1.0f;
  EXPECT_GE(slack, -0.5f);
  EXPECT_LT(slack, -0.4f) << "backed no further than needed";
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(going, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(motor->MoveSpeed, 2);
  EXPECT_EQ(in->move, engine::Vector2());
  EXPECT_TRUE(agent->isStopped());
  for (int i = 0; i < 10; ++i) world.RunFrame(1.0f / 60);
  EXPECT_EQ(reached, 1);
}

}  // namespace
}  // namespace game
