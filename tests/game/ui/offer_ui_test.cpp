// The offer panel of the shipped base scene: its countdown from the wall clock, clamped at 00:00
// where the offer ends; the slide in and out around a resting place read once; at most three
// showings at least 120 s apart.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/wall_clock.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/offer_ui.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

struct Offer : game::test::LevelScene {
  OfferUI* offer = nullptr;
  float rest = 0;

  void SetUp() override {
    LevelScene::SetUp();
    LocalDateTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    t.hour = 23;
    t.minute = 55;
    ASSERT_TRUE(WallClock::SetFixed(t));
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    offer = hub->UiView->FindView<OfferUI>(EquipViewTypes::Offer);
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->rectTransform.Get(), nullptr);
    ASSERT_NE(offer->timer.Get(), nullptr);
    rest = offer->startPos;
  }
  /// Game time and the wall clock both move on, in frames of `step` seconds.
  void Seconds(double s, float step = 1.0f / 60.0f) {
    const int frames = static_cast<int>(std::lround(s / step));
    for (int i = 0; i < frames; ++i) {
      WallClock::Advance(step);
      Frames(1, step);
    }
  }
  /// Only the wall clock jumps (the device slept), then one frame.
  void Jump(double s) {
    WallClock::Advance(s);
    Frames(1);
  }
  float PanelY() const { return offer->rectTransform->anchoredPosition().y; }
  std::string Timer() const { return offer->timer->text(); }
};

TEST_F(Offer, TheCountdownRunsFromTheInitAndEndsTheOfferAtZero) {
  offer->Init(hub->UiView.Get());  // a level load starts a fresh 20 minutes
  hub->UiView->ShowView(EquipViewTypes::Offer);
  Jump(1.0);
  EXPECT_EQ(Timer(), "19:59");
  const struct {
    double advance;
    const char* text;
    bool open;
  } rows[] = {
      {60.0, "18:59", true},
      {18 * 60.0 + 57.5, "00:01", true},
      {0.4, "00:01", true},
      {1.2, "00:00", false},  // past the end (over midnight too): clamped, and the offer goes
      {5.0, "00:00", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    Jump(r.advance);
    EXPECT_EQ(Timer(), r.text);
    EXPECT_EQ(offer->isShowing, r.open);
  }
  Seconds(0.3);
  EXPECT_FALSE(offer->content->activeSelf()) << "put away after its slide";
  EXPECT_NEAR(PanelY(), rest - offer->initPos, 1e-3f);
  EXPECT_NE(hub->UiView->currentView, EquipViewTypes::Offer);
}

TEST_F(Offer, SlidesInToItsRestingPlaceReadOnceAndOutAgain) {
  EXPECT_NEAR(PanelY(), rest - 1350, 1e-3f) << "waits below after Init";
  offer->Init(hub->UiView.Get());
  EXPECT_EQ(offer->startPos, rest) << "a second Init must not take the moved panel as its rest";
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    hub->UiView->ShowView(EquipViewTypes::Offer);
    EXPECT_TRUE(offer->content->activeSelf());
    Seconds(0.1);
    EXPECT_GT(PanelY(), rest - 1350);
    EXPECT_LT(PanelY(), rest);
    Seconds(0.15);
    EXPECT_NEAR(PanelY(), rest, 1e-3f);
    hub->UiView->HideView(EquipViewTypes::Offer);
    Seconds(0.1);
    EXPECT_TRUE(offer->content->activeSelf()) << "still sliding out";
    Seconds(0.15);
    EXPECT_FALSE(offer->content->activeSelf());
    EXPECT_NEAR(PanelY(), rest - 1350, 1e-3f);
  }
}

TEST_F(Offer, AtMostThreeShowingsTwoMinutesApart) {
  EXPECT_TRUE(offer->CanShow());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(offer->CanShow());
    offer->Show();
    offer->Hide();
    EXPECT_FALSE(offer->CanShow()) << "right after a showing";
    Seconds(119.0, 0.25f);
    EXPECT_FALSE(offer->CanShow());
    Seconds(1.5, 0.25f);
  }
  EXPECT_FALSE(offer->CanShow()) << "three showings are all";
  offer->Init(hub->UiView.Get());
  Seconds(300.0, 0.25f);
  EXPECT_FALSE(offer->CanShow()) << "for the whole run, across level loads";
}

}  // namespace
