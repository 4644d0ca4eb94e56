// The victory and defeat panels of the shipped base scene: the show (count, slides, spin, the amount
// after half a second), the plain claim, the double claim without an advert and its reward, and the
// spin across show and hide cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/reflect/json_text.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/player_info.h"
#include "game/services/not_built.h"
#include "game/ui/gold_manager.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"
#include "game/ui/victory_view.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/sound_trace.h"

using namespace engine;
using namespace game;

namespace {

using V = EquipViewTypes;

/// The first level over the base scene, with the two panels and the player record at hand.
struct Panels : game::test::LevelScene {
  UIView* views = nullptr;
  PlayerInfo* player = nullptr;
  // Panel types reported by the plain claim (first) and the double claim (second). Both panels
  // report through the same events, so the recorded value tells which panel was pressed.
  std::vector<V> first, second;
  /// Whether the offline advert service fills its adverts; off, no advert is ever ready.
  bool fill = false;

  // The cast is to a reference, so a provider of another type throws std::bad_cast instead of
  // giving a null.
  OfflineAdsProvider& Adverts() { return dynamic_cast<OfflineAdsProvider&>(AdsService::Current().provider()); }

  // The advert failure is set before the level loads, so the panels start in a scene that already
  // has no fill. The pending gold is static and is zeroed last, whatever loading left in it.
  void SetUp() override {
    LevelScene::SetUp();
    sounds.Listen();
    if (!fill) Adverts().config().failure = OfflineAdsFailure::NoFill;
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    views = hub->UiView.Get();
    ASSERT_NE(views, nullptr);
    player = PlatformSDK::Instance.Get()->PlayerInfo.get();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(Panel(V::Victory), nullptr);
    ASSERT_NE(Panel(V::Defeat), nullptr);
    VictoryView::OnFirstBtnClick.AddListener([this](V t) { first.push_back(t); });
    VictoryView::OnSecondBtnClick.AddListener([this](V t) { second.push_back(t); });
    GoldManager::lastGoldValue = 0;
  }

  VictoryView* Panel(V type) const { return views->FindView<VictoryView>(type); }
  // Turns seconds into whole frames at 60 a second, so 0.45 s is 27 frames. Rounding keeps a
  // product just under a whole number from losing a frame.
  void Seconds(float s) { PlayFrames(static_cast<int>(std::lround(s * 60.0f))); }
  bool Open(V type) const { return Panel(type)->content->activeSelf(); }
  std::string Amount(V type) const { return Panel(type)->moneyCount->text(); }
  SoundTrace sounds;
  // Compares the stored text with the live record written as JSON, so a change made in memory but
  // not saved fails here.
  void ExpectSaved() { EXPECT_EQ(Stored(), JsonText::ToJson(player->playerInfoSave)); }
};

TEST_F(Panels, TheAmountShowsHalfASecondAfterTheShowAtLeastTenWithGroupMarks) {
  struct Row {
    int pending;
    const char* text;
    int after;
  };
  // A pending amount below ten gets ten added rather than being raised to ten: 5 becomes 15, while
  // 10 stays 10. The raised amount is written back to lastGoldValue, so a later claim pays what
  // the panel shows.
  const Row rows[] = {
      {0, "+10", 10}, {5, "+15", 15}, {10, "+10", 10}, {1250, "+1,250", 1250}, {1234567, "+1,234,567", 1234567},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    GoldManager::lastGoldValue = r.pending;
    views->ShowView(V::Victory);
    EXPECT_TRUE(Open(V::Victory));
    // The text may still be the previous row's amount, so it is compared with itself. Neighbouring
    // rows have different texts, which makes a stale one fail at the later check. The two waits
    // end at 0.45 s and 0.55 s, on either side of the half second.
    const std::string early = Amount(V::Victory);
    Seconds(0.45f);
    EXPECT_EQ(Amount(V::Victory), early) << "not before 0.5 s";
    Seconds(0.1f);
    EXPECT_EQ(Amount(V::Victory), r.text);
    EXPECT_EQ(GoldManager::lastGoldValue, r.after);
    views->HideView(V::Victory);
  }
}

TEST_F(Panels, ShowCountsTheVictorySlidesTheFrameAndCrownInAndOffersNoDoubleWithoutAnAdvert) {
  for (V type : {V::Victory, V::Defeat}) {
    SCOPED_TRACE(ToString(type));
    VictoryView* panel = Panel(type);
    RectTransform* frame = panel->Frame.Get();
    RectTransform* crown = panel->Crown.Get();
    ASSERT_TRUE(frame && crown && panel->btnX2Claim);
    // The rest positions are read before the first show, because a show moves both parts away at
    // once.
    const Vector2 frameRest = frame->anchoredPosition(), crownRest = crown->anchoredPosition();
    EXPECT_EQ(panel->startPosFrame, frameRest.x);
    EXPECT_EQ(panel->startPosCrown, crownRest.y);

    LogCapture log;
    // The second round proves that a slide ends where it began: a drifting rest position would
    // fail the same comparisons.
    for (int show = 0; show < 2; ++show) {
      const int n = player->victoryCnt();
      const int clicks = sounds.Count(SoundsTitles::clickSilent);
      views->ShowView(type);
      EXPECT_EQ(sounds.Count(SoundsTitles::clickSilent), clicks + 1);
      EXPECT_EQ(player->victoryCnt(), n + 1);
      // The log carries the count from before this show, while the saved record already holds one
      // more. The defeat panel raises the same counter.
      EXPECT_TRUE(log.Contains("analytics: SHOW_VICTORY count " + std::to_string(n)));
      ExpectSaved();
      EXPECT_FALSE(panel->btnX2Claim->gameObject()->activeSelf()) << "no advert is ready";
      // No frame has run since the show, so the offsets are applied by the show itself: the frame
      // waits 1600 to the left, the crown 1600 lower in y.
      EXPECT_EQ(frame->anchoredPosition(), Vector2(frameRest.x - 1600, frameRest.y));
      EXPECT_EQ(crown->anchoredPosition(), Vector2(crownRest.x, crownRest.y - 1600));
      // Fifteen frames are half of a 0.5 s slide, so 800 of the 1600 is left. One frame moves
      // about 53, so a tolerance of 40 catches a slide that is a whole frame off.
      Seconds(0.25f);
      EXPECT_NEAR(frame->anchoredPosition().x, frameRest.x - 800, 40) << "linear";
      EXPECT_NEAR(crown->anchoredPosition().y, crownRest.y - 800, 40);
      Seconds(0.3f);
      EXPECT_EQ(frame->anchoredPosition(), frameRest);
      EXPECT_EQ(crown->anchoredPosition(), crownRest);
      views->HideView(type);
      EXPECT_FALSE(Open(type));
      EXPECT_FLOAT_EQ(UI_Controller::victoryLastShowTime, Time::time() + 45);
    }
  }
}

TEST_F(Panels, ThePlainClaimPaysTheSavedRecordOnceAndHidesItsOwnPanel) {
  for (V type : {V::Victory, V::Defeat}) {
    SCOPED_TRACE(ToString(type));
    first.clear();
    second.clear();
    VictoryView* panel = Panel(type);
    GoldManager::lastGoldValue = 0;
    views->ShowView(type);
    Seconds(0.6f);
    // Nothing was pending, so the ten comes from the top-up half a second into the show. Claiming
    // before that would find zero.
    ASSERT_EQ(GoldManager::lastGoldValue, 10);
    // A second registration must not leave the button paying twice.
    views->onStart();
    const int gold = player->Gold();
    LogCapture log;
    panel->btnClaim->Press();
    // Two live registrations would pay 20 here and put two entries in the list checked below.
    EXPECT_EQ(player->Gold(), gold + 10);
    ExpectSaved();
    EXPECT_EQ(GoldManager::lastGoldValue, 0);
    EXPECT_FALSE(Open(type));
    EXPECT_EQ(views->currentView, V::None);
    EXPECT_EQ(first, std::vector<V>{type});
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(log.Contains("analytics: earn_virtual_currency GOLD 10")) << "the amount paid";
    // The paid amount stays readable here after lastGoldValue has been cleared.
    EXPECT_EQ(panel->prevMoneyVal, 10);
  }
}

TEST_F(Panels, TheDoubleClaimWithoutAnAdvertPaysNothingAndLeavesThePendingGold) {
  struct Row {
    V type;
    bool stillOpen;  // the double claim always hides the victory panel
  };
  for (const Row& r : {Row{V::Victory, false}, Row{V::Defeat, true}}) {
    SCOPED_TRACE(ToString(r.type));
    VictoryView* panel = Panel(r.type);
    GoldManager::lastGoldValue = 25;
    views->ShowView(r.type);
    Seconds(0.6f);
    const int gold = player->Gold();
    ClearNotBuiltCalls();
    popupRequests.clear();
    // The show has switched this button off for want of an advert, so the test switches it on to
    // reach the press.
    panel->btnX2Claim->gameObject()->SetActive(true);
    panel->btnX2Claim->Press();
    EXPECT_EQ(player->Gold(), gold);
    EXPECT_EQ(GoldManager::lastGoldValue, 25);
    // The press hides the victory panel whichever panel it came from, so a press on the defeat
    // panel leaves that one open.
    EXPECT_EQ(Open(r.type), r.stillOpen);
    EXPECT_FALSE(Open(V::Victory));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    ASSERT_FALSE(popupRequests.empty()) << "the advert service says no advert is ready";
    EXPECT_EQ(popupRequests.back()->PopupType, PopupType::Simple);
    // The popup is dropped and the panel hidden by hand, so the next row starts without either.
    hub->popupManager->ClearQueue();
    views->HideView(r.type);
  }
}

TEST_F(Panels, TheRewardPaysTwiceTheSavedRecordAndHidesItsOwnPanel) {
  for (V type : {V::Victory, V::Defeat}) {
    SCOPED_TRACE(ToString(type));
    second.clear();
    VictoryView* panel = Panel(type);
    GoldManager::lastGoldValue = 15;
    views->ShowView(type);
    Seconds(0.6f);
    const int gold = player->Gold();
    LogCapture log;
    // Calls the reward step directly, with no advert involved. The pending 15 is above the ten
    // limit and is not topped up, so twice 15 gives 30.
    panel->AddGoldAfterRewarded();
    EXPECT_EQ(player->Gold(), gold + 30);
    ExpectSaved();
    EXPECT_EQ(GoldManager::lastGoldValue, 0);
    EXPECT_FALSE(Open(type));
    EXPECT_EQ(second, std::vector<V>{type});
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(log.Contains("analytics: earn_virtual_currency GOLD 30"));
  }
}

struct PanelsWithAdverts : Panels {
  // The constructor runs before SetUp, which reads the flag when it decides whether adverts fail.
  PanelsWithAdverts() { fill = true; }
};

TEST_F(PanelsWithAdverts, TheDoubleClaimPaysTwiceOnlyWhenItsAdvertRewards) {
  struct Row {
    bool closeEarly;
    int paid;
  };
  for (const Row& r : {Row{false, 40}, Row{true, 0}}) {
    SCOPED_TRACE(r.closeEarly ? "closed early" : "watched");
    second.clear();
    Seconds(1.0f);  // the next rewarded advert loads
    Adverts().config().closeEarly = r.closeEarly;
    VictoryView* panel = Panel(V::Victory);
    GoldManager::lastGoldValue = 20;
    views->ShowView(V::Victory);
    Seconds(0.6f);
    ASSERT_TRUE(panel->btnX2Claim->gameObject()->activeSelf()) << "offered while an advert is ready";
    const int gold = player->Gold();
    panel->btnX2Claim->Press();
    EXPECT_TRUE(Adverts().isShowing());
    EXPECT_EQ(player->Gold(), gold) << "nothing is paid before the advert ends";
    // The extra 0.2 s lets the advert end in both rows, so a missing payment means no reward and
    // not an advert still running.
    Seconds(Adverts().config().showDuration + 0.2f);
    EXPECT_FALSE(Adverts().isShowing());
    EXPECT_EQ(player->Gold(), gold + r.paid);
    EXPECT_EQ(second.size(), r.paid > 0 ? 1u : 0u);
    views->HideView(V::Victory);
  }
}

TEST_F(Panels, OneSpinTurnsWhileShownAndNoneIsLeftAfterHiding) {
  VictoryView* panel = Panel(V::Victory);
  Transform* effect = panel->ImageEffect->transform();
  Seconds(1.0f);  // the scene's own opening tweens end first
  // The baseline of tweens that run without the panel. Every later count is relative to it, and a
  // spin left over from one cycle would show in the next.
  const int idle = Tweens::ActiveCount();
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    const float z0 = effect->localEulerAngles().z;
    views->ShowView(V::Victory);
    views->ShowView(V::Victory);  // a show over a show keeps one spin
    Seconds(2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), idle + 1) << "the slides are done; only the spin runs";
    EXPECT_TRUE(panel->spin().IsActive());
    // fmod keeps the sign of its argument, so 720 is added first. From 350 to 80 degrees gives 80
    // - 350 + 720 = 450, which is 90 after the wrap. A spin the other way would give about 270.
    const float turned = std::fmod(effect->localEulerAngles().z - z0 + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 90.0f, 3.0f) << "a quarter turn in 2 s";
    views->HideView(V::Victory);
    EXPECT_FALSE(panel->spin().IsActive());
    Seconds(0.1f);
    EXPECT_EQ(Tweens::ActiveCount(), idle);
  }
}

}  // namespace
