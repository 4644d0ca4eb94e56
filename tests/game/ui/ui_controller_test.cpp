// The HUD controller: the periodic victory panel, the clean and fight buttons' counters, and Fight
// over the NPCs of a level.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/player_info.h"
#include "game/equipment/scene_loader.h"
#include "game/services/not_built.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

/// A victory panel that counts its shows.
struct CountingVictory : Behaviour, iSimpleView {
  // Raised only by Show(), so a test reads it as the number of times the panel was brought up;
  // tests that need a fresh count set it back to 0 themselves.
  int shows = 0;
  void Init(UIView*) override {}
  void Show() override { ++shows; }
  void Hide() override {}
  EquipViewTypes GetType() override { return EquipViewTypes::Victory; }
  GameObject* GetGameObject() override { return gameObject(); }
};

/// A registry holding a victory panel, and a HUD controller on its own, without a hub.
struct Hud : ::testing::Test {
  World world;
  UIView* views = nullptr;
  UI_Controller* hud = nullptr;
  CountingVictory* victory = nullptr;

  // The Victory child has to exist before views->onStart(), because that call builds the registry
  // from the children present at that moment. The HUD gets its registry by hand since no hub is
  // there to supply one.
  void SetUp() override {
    game::ResetGameState();
    game::RegisterGameTypes();
    views = GameObject::Create("Views")->AddComponent<UIView>();
    victory = GameObject::Create("Victory", views->transform())->AddComponent<CountingVictory>();
    views->onStart();
    hud = GameObject::Create("HUD")->AddComponent<UI_Controller>();
    hud->_uiView = views;
  }
  void TearDown() override { game::ResetGameState(); }

  // Sets the clock directly instead of playing frames, so a test picks any frame and time pair and
  // then calls hud->Update() itself.
  void At(int frame, float time) {
    world.time().frameCount = frame;
    world.time().time = time;
  }
  int VictoryShows() const { return victory->shows; }
};

// A show needs four things at once: an initialised HUD, a frame number divisible by 300, no open
// view, and a time strictly beyond the stored limit. With Init at 10 s the limit is 55, so 55
// fails and 56 passes. Most failing rows break just one condition.
TEST_F(Hud, PeriodicVictoryEveryThreeHundredFramesAfterFortyFiveSecondsWhileNoViewIsOpen) {
  constexpr float kInit = 10;  // Init at 10 s: the panel may come after 55 s
  struct Row {
    const char* name;
    bool init;
    int frame;
    float time;
    // Sent in order, and the last one decides: {true, false} lets the panel come, {false, true}
    // holds it back.
    std::vector<bool> notices;  // open/close notices of the registry before the check
    bool shown;
  };
  const Row rows[] = {
      {"frame 0 counts", true, 0, 56, {}, true},
      {"frame 299", true, 299, 56, {}, false},
      {"frame 300", true, 300, 56, {}, true},
      {"frame 600", true, 600, 56, {}, true},
      {"45 s not yet past", true, 300, 55, {}, false},
      {"before 45 s", true, 300, 30, {}, false},
      {"a view is open", true, 300, 56, {true}, false},
      {"opened, then closed", true, 300, 56, {true, false}, true},
      {"closed, then opened", true, 300, 56, {false, true}, false},
      {"not initialised", false, 300, 56, {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    victory->shows = 0;
    // All rows share one HUD and one registry, and victoryLastShowTime is static, so whatever the
    // previous row left must be undone here. The false notice clears an open state left by a row's
    // own notices or by the panel it showed.
    views->currentView = EquipViewTypes::None;
    hud->isInit = false;
    UI_Controller::victoryLastShowTime = 0;
    UIView::onSimpleViewOpened.Invoke(false);
    At(1, kInit);
    if (r.init) hud->Init();
    // These notices go straight to the listeners and leave currentView at None, so a blocked row
    // shows that the HUD goes by the notices and not by the registry's current view.
    for (bool open : r.notices) UIView::onSimpleViewOpened.Invoke(open);
    At(r.frame, r.time);
    hud->Update();
    EXPECT_EQ(VictoryShows(), r.shown ? 1 : 0);
    // The current view changes only if the panel was opened through the registry; calling the
    // panel's Show() directly would raise the counter alone.
    EXPECT_EQ(views->currentView, r.shown ? EquipViewTypes::Victory : EquipViewTypes::None);
    if (r.shown) {
      // Despite its name, the field holds the earliest limit for the next show, not the moment of
      // this one: a show at 56 s stores 101.
      EXPECT_FLOAT_EQ(UI_Controller::victoryLastShowTime, r.time + 45);
    }
  }
}

// Every frame here is a multiple of 300, so time alone decides. Init at 0 s sets the limit to 45:
// 44 fails and 50 shows, moving the limit to 95. Then 94 and 95 fail, and 96 shows again.
TEST_F(Hud, TheNextPeriodicVictoryWaitsFortyFiveSecondsAfterTheLast) {
  At(1, 0);
  hud->Init();
  // Shown at 50 s, then closed through the registry: the next may come after 95 s.
  const struct {
    int frame;
    float time;
    int shows;
  } checks[] = {{300, 44, 0}, {600, 50, 1}, {900, 94, 1}, {1200, 95, 1}, {1500, 96, 2}};
  for (const auto& c : checks) {
    SCOPED_TRACE(c.frame);
    At(c.frame, c.time);
    hud->Update();
    // Hiding sends the closed notice; without it the HUD would still count a view as open and the
    // show at 96 s would not come.
    if (views->currentView == EquipViewTypes::Victory) views->HideView(EquipViewTypes::Victory);
    EXPECT_EQ(VictoryShows(), c.shows);
  }
}

// Runs without hud->Init(), so the notice counting must not depend on it.
TEST_F(Hud, CleanButtonFromTheSecondNoticeFightButtonWithTwoLivingNpcs) {
  GameObject* clean = GameObject::Create("Clean");
  GameObject* fight = GameObject::Create("Fight");
  hud->cleanBtn = clean;
  hud->btnFight = fight;
  auto* registry = GameObject::Create("EnvObjectManager")->AddComponent<EnvObjectManager>();
  auto* loader = GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
  // With no hub in this fixture, both objects must be reachable through their static Instance
  // before the first notice is sent.
  ASSERT_EQ(EnvObjectManager::Instance.Get(), registry);
  ASSERT_EQ(SceneLoader::Instance.Get(), loader);

  struct Entry {
    EquipmentCategory category;
    bool dead;
    bool object;
  };
  using C = EquipmentCategory;
  // Only the first entry counts towards the two needed; each of the others fails exactly one
  // condition: alive, having an object, or being an NPC.
  const Entry living{C::NPC, false, true}, dead{C::NPC, true, true}, gone{C::NPC, false, false},
      sword{C::SteelArms, false, true};
  struct Row {
    const char* name;
    std::vector<Entry> entries;
    bool fightShown;
  };
  const Row rows[] = {
      {"two living", {living, living}, true},
      {"three living and a dead one", {living, dead, living, living}, true},
      {"one living, one dead", {living, dead}, false},
      {"one living, one without its object", {living, gone}, false},
      {"one living and an item", {living, sword}, false},
      {"none", {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    hud->objCnt = 0;
    clean->SetActive(false);
    // Starts opposite to the expected state, so a handler that never touches the button fails the
    // row.
    fight->SetActive(!r.fightShown);
    registry->scenePassports.clear();
    std::vector<GameObject*> bodies;
    for (const Entry& e : r.entries) {
      auto pass = std::make_shared<EquipmentPassport>();
      pass->equipmentCategory = e.category;
      pass->eqSer.isDead = e.dead;
      if (e.object) pass->gO = bodies.emplace_back(GameObject::Create("Body"));
      registry->scenePassports.push_back(pass);
    }
    // The argument is never read; any notice counts.
    EventFollowerEquipment::onEquipmentChange.Invoke(nullptr);
    EXPECT_FALSE(clean->activeSelf());
    EXPECT_EQ(fight->activeSelf(), r.fightShown);
    // The second notice brings objCnt from 1 to 2, which reveals the clean button. The fight
    // button was already right after the first, as it depends on the passports and not on the
    // count.
    EventFollowerEquipment::onEquipmentChange.Invoke(std::make_shared<EquipmentPassport>());
    EXPECT_TRUE(clean->activeSelf());
    EXPECT_EQ(fight->activeSelf(), r.fightShown);
    EXPECT_EQ(hud->objCnt, 2);
    // The world lives on through all rows and no frames are played here, so the bodies are removed
    // at once.
    for (GameObject* b : bodies) Object::DestroyImmediate(b);
  }

  // The crystal-defence level counts nothing and leaves the buttons alone.
  loader->currScene = SceneNames::Level2;
  hud->objCnt = 0;
  clean->SetActive(false);
  fight->SetActive(false);
  // On another level the second of these notices would already have shown the clean button.
  for (int i = 0; i < 3; ++i) EventFollowerEquipment::onEquipmentChange.Invoke(nullptr);
  EXPECT_EQ(hud->objCnt, 0);
  EXPECT_FALSE(clean->activeSelf());
}

/// Four NPCs in the first level: Fight puts every brain to the new fight state, except the brain of
/// the NPC the player steers.
struct HudFight : game::test::LevelScene {
  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
  }
};

TEST_F(HudFight, FightSetsEveryBrainToTheNewStateExceptTheControlledNpc) {
  UI_Controller* hud = hub->UiController.Get();
  ASSERT_NE(hud, nullptr);
  // The names describe each NPC's role at the first press; kCount sizes the arrays.
  enum Npc { Off, On, Dead, Controlled, kCount };
  const float xs[kCount] = {-6, -2, 2, 6};
  NPCController* npcs[kCount] = {};
  for (int i = 0; i < kCount; ++i) {
    GameObject* go = SpawnAt(EquipmentType::VosselYellow, xs[i], -12);
    ASSERT_NE(go, nullptr);
    npcs[i] = go->GetComponent<NPCController>();
    ASSERT_TRUE(npcs[i] && npcs[i]->npcEnemy);
  }
  PlayFrames(5);
  // Only the passport flag is set, so the NPC keeps its object and its brain, and Fight can still
  // reach it.
  npcs[Dead]->pass->eqSer.isDead = true;
  hub->controlledNPC = npcs[Controlled];

  struct Press {
    bool before[kCount];  // brains before the press
    bool fightOn;         // the new fight state
  };
  // The controlled NPC's brain is set against the new state each time, so a skipped call shows.
  const Press presses[] = {
      {{false, true, false, false}, true},
      {{false, true, true, true}, false},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.fightOn ? "fight on" : "fight off");
    for (int i = 0; i < kCount; ++i) {
      npcs[i]->SetEnemyStatus(p.before[i]);
      ASSERT_EQ(npcs[i]->npcEnemy->isInit, p.before[i]);
    }
    hud->Fight();
    EXPECT_EQ(hub->isFightOn, p.fightOn);
    EXPECT_EQ(npcs[Off]->npcEnemy->isInit, p.fightOn);
    EXPECT_EQ(npcs[On]->npcEnemy->isInit, p.fightOn);
    EXPECT_EQ(npcs[Dead]->npcEnemy->isInit, p.fightOn) << "dead NPCs are switched too";
    // Compared with its value before the press: false stays false while the fight goes on, and
    // true stays true while it goes off.
    EXPECT_EQ(npcs[Controlled]->npcEnemy->isInit, p.before[Controlled]);
    ASSERT_TRUE(hud->fightPause && hud->fightPlay);
    EXPECT_EQ(hud->fightPause->activeSelf(), p.fightOn);
    EXPECT_EQ(hud->fightPlay->activeSelf(), !p.fightOn);
    PlayFrames(2);
  }
  // Checked after the second press, so switching the fight off again must not clear the flag,
  // either in memory or in the stored data.
  EXPECT_TRUE(PlatformSDK::Instance.Get()->PlayerInfo->isHelpArmFightPressed());
  EXPECT_NE(Stored().find("\"isHelpArmFightPressed\":true"), std::string::npos) << "saved";
}

}  // namespace
