// The one game reset: static flags, instance refs, event listeners and not-built calls, and fixtures that don't leak.
#include "game/boot/game_state.h"

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/screen.h"
#include "engine/core/core.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/equipment/saver_equipment.h"
#include "game/kit/physics_stepping.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/not_built.h"
#include "game/ui/ui_view.h"
#include "tests/support/base_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

/// One piece of the game's static state: how to move it off its default, and a reading of it.
struct Static {
  const char* name;
  std::function<void()> dirty;
  std::function<std::string()> read;
};

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameState(); }
  void TearDown() override { ResetGameState(); }

  /// Error lines from an interpolator starting with no physics stepping manager.
  int InterpolatorWarnings() {
    LogCapture cap;
    GameObject::Create("Body")->AddComponent<RigidbodyInterpolationPhysics>();
    world.RunFrame(1.0f / 60.0f);
    return cap.Count(LogLevel::Error, "no physics stepping manager");
  }

  World world;
};

TEST_F(GameStateTest, EveryStaticReturnsToItsStartUpState) {
  const std::vector<Static> statics = {
      {"GameManager::isUnderControl", [] { GameManager::isUnderControl = true; },
       [] { return std::to_string(GameManager::isUnderControl); }},
      {"PlatformSDK::isInited", [] { PlatformSDK::isInited = true; },
       [] { return std::to_string(PlatformSDK::isInited); }},
      {"AdsManager::instance", [] { GameObject::Create("Ads")->AddComponent<AdsManager>(); },
       [] { return std::to_string(AdsManager::instance.Get() != nullptr); }},
      {"FAnalytics::Instance", [] { GameObject::Create("Analytics")->AddComponent<FAnalytics>(); },
       [] { return std::to_string(FAnalytics::Instance.Get() != nullptr); }},
      {"listeners", [] {
         IPlatformSDK::OnPlatformInited.AddListener([] {});
         PlatformSDK::OnDataRecieved.AddListener([] {});
         PlayerInfo::OnMoneyChanged.AddListener([] {});
         SaverEquipment::saveStructure.AddListener([] {});
         UIView::onSimpleViewOpened.AddListener([](bool) {});
       },
       [] {
         return fmt::format("{} {} {} {} {}", IPlatformSDK::OnPlatformInited.Count(), PlatformSDK::OnDataRecieved.Count(),
                            PlayerInfo::OnMoneyChanged.Count(), SaverEquipment::saveStructure.Count(),
                            UIView::onSimpleViewOpened.Count());
       }},
      {"not-built calls", [] { NotBuilt("Probe::Call"); }, [] { return fmt::format("{}", NotBuiltCalls().size()); }},
      // The warning is once per process state: reading it uses it up, so the start-up reading is 1.
      {"interpolator warning", [this] { InterpolatorWarnings(); }, [this] { return std::to_string(InterpolatorWarnings()); }},
      {"engine state", [] { Screen::SetResolution(800, 600, 160.0f); }, [] { return std::to_string(Screen::width()); }},
  };
  std::vector<std::string> startUp;
  for (const Static& s : statics) startUp.push_back(s.read());
  for (size_t i = 0; i < statics.size(); ++i) {
    statics[i].dirty();
    EXPECT_NE(statics[i].read(), startUp[i]) << statics[i].name << ": the set-up changed nothing";
  }
  ResetGameState();
  for (size_t i = 0; i < statics.size(); ++i) EXPECT_EQ(statics[i].read(), startUp[i]) << statics[i].name;
}

TEST_F(GameStateTest, NotBuiltLogsTheLineAndRecordsTheCallsInOrder) {
  LogCapture cap;
  NotBuilt("Level1::OnStart");
  NotBuilt("UIView::ShowView(4)");
  EXPECT_EQ(NotBuiltCalls(), (std::vector<std::string>{"Level1::OnStart", "UIView::ShowView(4)"}));
  EXPECT_EQ(cap.Count(LogLevel::Info, "[not built] UIView::ShowView(4)"), 1);
  ClearNotBuiltCalls();
  EXPECT_TRUE(NotBuiltCalls().empty());
}

/// The base-scene fixture driven by hand, so one test can run two of them back to back.
struct SceneRun : game::test::BaseScene {
  void TestBody() override {}
};

// The statics one base scene leaves behind: its platform facade inited, an NPC under control,
// a listener of its own, the instances its services claimed.
std::string Leftovers() {
  return fmt::format("inited {} controlled {} listeners {} sdk {} manager {} calls {}", PlatformSDK::isInited,
                     GameManager::isUnderControl, IPlatformSDK::OnPlatformInited.Count(),
                     PlatformSDK::Instance.Get() != nullptr, GameManager::Instance.Get() != nullptr,
                     NotBuiltCalls().size());
}

TEST(BaseSceneFixture, LeavesNoGameStaticsToTheNextFixture) {
  const std::string clean = "inited false controlled false listeners 0 sdk false manager false calls 0";
  {
    SceneRun first;
    first.SetUp();
    first.Build();
    ASSERT_TRUE(first.RunUntilLevelPrepared());
    GameManager::isUnderControl = true;
    IPlatformSDK::OnPlatformInited.AddListener([] {});
    ASSERT_NE(Leftovers(), clean) << "the first scene should leave statics behind";
    first.TearDown();
    EXPECT_EQ(Leftovers(), clean) << "after the first fixture's tear-down";
  }
  // Statics dirtied outside any fixture are cleared by the next set-up.
  PlatformSDK::isInited = true;
  IPlatformSDK::OnPlatformInited.AddListener([] {});
  NotBuilt("Stray::Call");
  SceneRun second;
  second.SetUp();
  EXPECT_EQ(Leftovers(), clean) << "at the second fixture's set-up";
  second.TearDown();
}

}  // namespace
