// The hub: level preparation by scene, play-time accounting, the back key and the victory shortcut.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "game/services/not_built.h"
#include "tests/support/base_scene_fixture.h"

using namespace engine;
using namespace game;
using game::test::BaseScene;

namespace {

struct FakeVictory : Behaviour, iSimpleView {
  int shows = 0;
  void Init(UIView*) override {}
  void Show() override { ++shows; }
  void Hide() override {}
  EquipViewTypes GetType() override { return EquipViewTypes::Victory; }
  GameObject* GetGameObject() override { return gameObject(); }
};

}  // namespace

// Runs the hub's LoadLevel once per table row on the same hub, so each row has to undo the state
// the previous load left behind before it checks its own.
TEST_F(BaseScene, LevelPreparationDependsOnTheScene) {
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  struct Case {
    SceneNames scene;
    std::vector<std::string> calls;
    bool sandbox, waves;
  };
  const Case cases[] = {
      {SceneNames::Level2, {}, false, true},
      {SceneNames::Level4, {}, false, false},
      // A later sandbox load neither opens the inventory through the registry nor builds the quick-bar.
      {SceneNames::Level3, {}, true, false},
  };
  for (const Case& c : cases) {
    // A new capture per row makes the expected count of 1 refer to this load only.
    LogCapture log;
    ClearNotBuiltCalls();
    // Both controllers are ended first, so the isInit and isPlaying values checked below come from
    // this row's load and not an earlier one.
    hub->level1->EndLevel();
    hub->zombieWaves->EndLevel();
    loader->currScene = c.scene;
    // The fight flag and the swipe input's isInit are set to the opposite of what is expected, so
    // the checks fail if the load leaves them alone.
    hub->isFightOn = true;
    hub->swipeInput->isInit = false;
    loader->StartCoroutine(hub->LoadLevel());
    Frames(2);
    EXPECT_EQ(NotBuiltCalls(), c.calls) << ToString(c.scene);
    EXPECT_TRUE(hub->swipeInput->isInit) << ToString(c.scene);
    EXPECT_EQ(hub->level1->isInit, c.sandbox) << ToString(c.scene);
    EXPECT_EQ(hub->zombieWaves->isPlaying, c.waves) << ToString(c.scene);
    EXPECT_EQ(log.Count(LogLevel::Info, fmt::format("analytics: {}  ", ToString(c.scene))), 1);
    EXPECT_FALSE(hub->isFightOn);
  }
  // Level1 from the preparation in Build plus the three table rows gives 4.
  EXPECT_EQ(hub->timeSpend().size(), 4u) << "one entry per scene visited";
}

TEST_F(BaseScene, PlayTimeIsReportedEachWholeMinute) {
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  LogCapture log;
  // At 60 frames a second this is 3540 frames, or 59 s. The next 120 frames reach 61 s and cross
  // the first minute, and 3600 more reach 121 s and cross the second.
  Frames(59 * 60);
  EXPECT_EQ(log.Count(LogLevel::Info, "Level1_SPEND_TIME"), 0) << "59 s is not a minute yet";
  Frames(2 * 60);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Level1_SPEND_TIME count 1"), 1);
  Frames(60 * 60);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Level1_SPEND_TIME count 2"), 1);
  // The shorter text matches both reports, so 2 rules out any extra report between the whole
  // minutes.
  EXPECT_EQ(log.Count(LogLevel::Info, "Level1_SPEND_TIME"), 2);
}

TEST_F(BaseScene, BackKeyQueuesAQuitPopupPerPressAndZShowsVictoryAtMostEveryHalfSecond) {
  Build();
  auto* victory = GameObject::Create("Victory")->AddComponent<FakeVictory>();
  ASSERT_TRUE(RunUntilLevelPrepared());
  // Placed after the level is prepared, so the Z shortcut finds this view under the Victory key.
  views->views[EquipViewTypes::Victory] = victory;
  auto session = std::make_shared<ScriptedInput>();
  // Events are scheduled by frame number, so the script starts one frame ahead of the current one.
  int f = Time::frameCount() + 1;
  auto key = [&](int frame, KeyCode code) {
    InputEvent down;
    down.type = InputEventType::KeyDown;
    down.key = code;
    InputEvent up = down;
    up.type = InputEventType::KeyUp;
    session->Add(frame, down);
    // The release comes one frame after the press, so the next press of the same key is a new one.
    session->Add(frame + 1, up);
  };
  key(f, KeyCode::Escape);
  key(f + 5, KeyCode::Escape);
  key(f + 10, KeyCode::Z);
  key(f + 20, KeyCode::Z);  // 0.17 s later: ignored
  key(f + 50, KeyCode::Z);  // 0.67 s after the first: shown again
  InputSystem::SetSource(session);
  // The last scripted event is the release at f + 51, so 60 frames play the whole script.
  Frames(60);
  ASSERT_EQ(popupRequests.size(), 2u);
  for (const auto& p : popupRequests) {
    EXPECT_EQ(p->PopupType, PopupType::Simple);
    EXPECT_EQ(p->Title, LocalizationManager::Localize("Leave the game"));
    EXPECT_FALSE(p->Title.empty());
    EXPECT_EQ(p->Body, LocalizationManager::Localize("Quit the game"));
    ASSERT_EQ(p->ButtonsActions.size(), 2u);
    // The first button carries no action, while the second is active and holds the quit action
    // that is called below.
    EXPECT_EQ(p->ButtonsActions[0].Action(), nullptr);
    EXPECT_TRUE(p->ButtonsActions[1].isActive());
  }
  // The presses at f + 10 and f + 50 count, the one at f + 20 does not.
  EXPECT_EQ(victory->shows, 2);
  // Action() returns the callable and the second pair of parentheses runs it.
  popupRequests.front()->ButtonsActions[1].Action()();
  EXPECT_TRUE(Application::isQuitRequested());
  // The input source is set on InputSystem itself, so it is cleared here to keep the script from
  // reaching later tests.
  InputSystem::SetSource(nullptr);
}

TEST_F(BaseScene, UnloadLevelTearsDownInOrder) {
  Build();
  hub->npcListView = GameObject::Create("NPCList")->AddComponent<NPCListView>();
  hub->uiCanvasControllerInp = GameObject::Create("Controls")->AddComponent<UICanvasControllerInp>();
  // A popup is queued beforehand so that the empty queue at the end shows that the unload cleared
  // it.
  popups->Add(popups->Build(PopupType::Simple));
  ClearNotBuiltCalls();
  GameManager::isUnderControl = true;
  hub->UnloadLevel();
  EXPECT_EQ(NotBuiltCalls(), (std::vector<std::string>{"NPCListView::ClearView"}));
  // The hand-back raises the free camera by 5, held at the lowest height of 8.
  EXPECT_FLOAT_EQ(hub->swipeInput->rig()->position().y, 8.0f);
  EXPECT_TRUE(popups->_popUpQueue.empty());
}

TEST_F(BaseScene, PlayTimeMinutesHoldAtTheIntLimit) {
  Build();
  ASSERT_TRUE(RunUntilLevelPrepared());
  LogCapture log;
  // 1e12 s is about 1.67e10 minutes, well above the int limit of 2147483647, so the minute count
  // must be clamped and not converted directly.
  world.time().time += 1e12f;  // far past the minutes an int can count
  Frames(60);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Level1_SPEND_TIME count 2147483647"), 1);
  // Only Level1 was visited, so its entry is the single one and can be read at index 0.
  ASSERT_EQ(hub->timeSpend().size(), 1u);
  EXPECT_EQ(hub->timeSpend()[0].minutes, std::numeric_limits<int>::max());
}
