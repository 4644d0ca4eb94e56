// The tutorial hand: where it starts, the looped sequence of a tap, the target's shake, the stop
// after 10 s (and a second start pushing it back), the two-point form, the tips switch, and the
// shipped wiring that keeps it on the fight button until the first press.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/player_info.h"
#include "game/ui/arm_help.h"
#include "game/ui/arm_help_target.h"
#include "game/ui/ui_controller.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/ui_fixture.h"

using namespace engine;
using namespace game;

namespace {

// Fixture that builds a bare canvas with a target box, a hidden hand and an ArmHelp wired by hand,
// so the tap, shake, stop and two-point tests run without a level. Tests start the hand, step
// whole frames with Seconds, then read the hand's position, alpha and active flag. The target is
// 140 by 100, which is where the offsets 70 and 50 in the expected positions come from.
class Hand : public engine::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = MakeCanvas();
    target = Box(canvas->transform(), "Target", Rect(300, 800, 140, 100));
    hand = Box(canvas->transform(), "Hand", Rect(0, 0, 90, 110));
    alpha = hand->gameObject()->AddComponent<CanvasGroup>();
    // The hand starts transparent and inactive, so a test that finds it visible knows the start
    // call made it so.
    alpha->SetAlpha(0);
    hand->gameObject()->SetActive(false);
    // The component lives on its own object rather than on the hand, which gets deactivated
    // whenever it is hidden.
    arm = GameObject::Create("ArmHelp", canvas->transform())->AddComponent<ArmHelp>();
    arm->helpHand = hand->gameObject();
    Frame();
  }
  // Rounds to whole frames at 60 a second: 0.55 s is 33 frames, and a plain cast could lose one
  // when the float product lands just under.
  void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60.0f))); }
  Vector3 HandAt() const { return hand->transform()->position(); }
  // Both signs must agree: the hand object is active and the component reports that it is showing.
  bool Shown() const { return hand->gameObject()->activeSelf() && arm->isShowing; }

  RectTransform* target = nullptr;
  RectTransform* hand = nullptr;
  CanvasGroup* alpha = nullptr;
  ArmHelp* arm = nullptr;
};

// Compares by distance, so one tolerance covers the three axes; a failure prints x and y.
void ExpectNear(Vector3 a, Vector3 b, float tol = 0.5f) { EXPECT_LT(Vector3::Distance(a, b), tol) << a.x << "," << a.y << " vs " << b.x << "," << b.y; }

TEST_F(Hand, ATapLoopsTowardTheElementFromAboveOrBelow) {
  const struct {
    bool upsideDown;
    float sign;
  } rows[] = {{false, -1}, {true, 1}};
  // With dist 40 and shift 10 the unturned hand starts at p.y - 90 and ends at p.y - 40; the
  // turned one mirrors this from p.y + 90 to p.y + 40. Both stay half the target's width to the
  // right of its position.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.upsideDown);
    const Vector3 p = target->transform()->position();
    const int shift = 10, dist = 40;
    arm->ShowHandAnimation(target, r.upsideDown, shift, dist);
    const Vector3 start(p.x + 70, p.y + r.sign * (dist + 50), p.z);
    const Vector3 end(start.x, start.y - r.sign * (dist + shift), start.z);
    ASSERT_TRUE(Shown());
    ExpectNear(HandAt(), start);
    const Quaternion turned = r.upsideDown ? Quaternion::Euler(0, 0, 180) : Quaternion::identity;
    EXPECT_LT(Quaternion::Angle(hand->transform()->localRotation(), turned), 0.1f);
    // Sampled inside each step: 0.3 s fade in, 1 s move, 0.1 s fade out, 0.1 s back, 1 s pause.
    Seconds(0.8f);
    EXPECT_FLOAT_EQ(alpha->alpha(), 1.0f);
    const float y = HandAt().y;
    // The product is negative just when y lies strictly between start and end, whichever way the
    // hand travels.
    EXPECT_TRUE((y - start.y) * (y - end.y) < 0) << "on its way toward the element: " << y;
    Seconds(0.55f);
    ExpectNear(HandAt(), end, 1e-3f);
    EXPECT_GT(alpha->alpha(), 0.0f);
    EXPECT_LT(alpha->alpha(), 1.0f) << "fading out";
    Seconds(0.65f);
    ExpectNear(HandAt(), start, 1e-3f);
    EXPECT_FLOAT_EQ(alpha->alpha(), 0.0f) << "back and waiting";
    Seconds(0.65f);
    ExpectNear(HandAt(), start, 1e-3f);
    EXPECT_GT(alpha->alpha(), 0.0f) << "the next tap fades in";
    EXPECT_LT(alpha->alpha(), 1.0f);
    arm->StopHandAnimation();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    // Time passes after the stop, so the second row begins from a hand at rest.
    Seconds(2.0f);
  }
}

TEST_F(Hand, TheElementShakesAndGetsItsScaleBackEvenWhenShakenTwice) {
  // A scale other than 1 tells a restored scale from one merely reset to the default.
  target->transform()->SetLocalScale(Vector3(1.5f, 1.5f, 1.5f));
  arm->ShowHandAnimation(target, false, 0, 50);
  Seconds(0.5f);
  EXPECT_GT(Vector3::Distance(target->transform()->localScale(), Vector3(1.5f, 1.5f, 1.5f)), 1e-4f) << "shaking";
  // If this start took the half-shaken scale as the one to return to, the target would end up
  // slightly off 1.5.
  arm->ShowHandAnimation(target, false, 0, 50);  // a start over a start, mid-shake
  Seconds(1.6f);
  ExpectNear(target->transform()->localScale(), Vector3(1.5f, 1.5f, 1.5f), 1e-3f);
}

// The hand is decoration: a seeded run draws the same prizes and spawns whether it shows or not.
TEST_F(Hand, LeavesTheSharedRandomStreamAlone) {
  // The first draw after seeding is the reference. After reseeding, both forms of the hand run,
  // and the next draw must be that same value; a single draw taken by either would shift it.
  Random::InitState(7);
  const float first = Random::value();
  Random::InitState(7);
  arm->ShowHandAnimation(target, false, 0, 50);
  Seconds(2.0f);
  arm->ShowHandAnimation2Points(target, target);
  Seconds(2.0f);
  EXPECT_EQ(Random::value(), first);
}

TEST_F(Hand, StopsItselfAfterTenSecondsCountedFromTheLastStart) {
  arm->ShowHandAnimation(target, false, 0, 50);
  Seconds(6.0f);
  // The first start would stop at 10 s; this one, at 6 s, moves the stop to 16 s. The checks at 11
  // s and 16.1 s lie on either side of it.
  arm->ShowHandAnimation(target, true, 0, 50);
  Seconds(5.0f);
  EXPECT_TRUE(Shown()) << "the first start's stop must not end the second";
  Seconds(5.1f);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(arm->sequence.IsActive());
  // A hidden hand could still be moved by a live tween, so its place is compared again a second
  // later.
  const Vector3 at = HandAt();
  Seconds(1.0f);
  ExpectNear(HandAt(), at, 1e-4f);
}

TEST_F(Hand, TheTwoPointFormRunsUntilStopped) {
  RectTransform* end = Box(target->transform()->parent(), "End", Rect(700, 300, 50, 50));
  arm->ShowHandAnimation2Points(target, end);
  // The hand is held 100 units below each of the two points.
  const Vector3 from = target->transform()->position() - Vector3(0, 100, 0);
  const Vector3 to = end->transform()->position() - Vector3(0, 100, 0);
  ExpectNear(HandAt(), from);
  Seconds(1.3f);
  ExpectNear(HandAt(), to, 2.0f);
  // Three times the tap's 10 s limit, to show that this form sets no stop of its own.
  Seconds(30.0f);
  EXPECT_TRUE(Shown());
  arm->StopHandAnimation();
  EXPECT_FALSE(Shown());
}

TEST_F(Hand, AStopWithNothingRunningOnlyHidesAndTipsOffShowNothing) {
  // The hand is made visible without any start, so the stop has no sequence to end and still has
  // to hide it.
  hand->gameObject()->SetActive(true);
  arm->StopHandAnimation();
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  EXPECT_FALSE(arm->isShowing);

  arm->disableTips = true;
  arm->ShowHandAnimation(target, false, 0, 50);
  arm->ShowHandAnimation2Points(target, target);
  Seconds(0.5f);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  EXPECT_FALSE(arm->isShowing);
  // Validity is asked first, since with tips off no sequence need ever have been made.
  EXPECT_FALSE(arm->sequence.IsValid() && arm->sequence.IsActive());
}

// The shipped HUD: the hand waits for the fight button, points at it for as long as it is on
// screen (past its own 10 s stop) and is gone for good after the first press.
struct HandOnTheFightButton : game::test::LevelScene {};

TEST_F(HandOnTheFightButton, PointsAtItUntilItIsPressed) {
  ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
  UI_Controller* hud = hub->UiController.Get();
  ArmHelp* arm = hud->_armHelp.Get();
  ASSERT_NE(arm, nullptr);
  GameObject* fight = hud->btnFight.Get();
  ASSERT_NE(fight, nullptr);
  // The pressed flag is kept in the player's info; were it already set, the hand would have no
  // reason to appear and the checks below would fail misleadingly.
  ASSERT_FALSE(PlatformSDK::Instance.Get()->PlayerInfo->isHelpArmFightPressed());
  PlayFrames(30);
  EXPECT_FALSE(arm->isShowing) << "no fight button yet";

  SpawnAt(EquipmentType::BikerQuibbet, -2, 0);
  SpawnAt(EquipmentType::VosselYellow, 2, 0);
  PlayFrames(2);
  ASSERT_TRUE(fight->activeInHierarchy()) << "two NPCs bring the fight button";
  ASSERT_TRUE(arm->isShowing);
  GameObject* hand = arm->helpHand.Get();
  ASSERT_TRUE(hand && hand->activeInHierarchy());
  auto* button = fight->GetComponent<RectTransform>();
  const Vector3 p = button->transform()->position();
  // Half the button's width from its position, the same horizontal placing as in the tap test
  // above.
  EXPECT_NEAR(hand->transform()->position().x, p.x + button->rect().width / 2, 0.5f);
  EXPECT_LT(hand->transform()->position().y, p.y) << "below the button, pointing up at it";

  // 12 s is longer than the 10 s stop, so the hand must have been started again in the meantime.
  PlayFrames(12 * 60);
  EXPECT_TRUE(arm->isShowing) << "still pointing after its own stop";
  fight->GetComponent<Button>()->Press();
  EXPECT_FALSE(arm->isShowing);
  EXPECT_TRUE(PlatformSDK::Instance.Get()->PlayerInfo->isHelpArmFightPressed());
  // The same 12 s again, now to show that nothing brings the hand back once the press is recorded.
  PlayFrames(12 * 60);
  EXPECT_FALSE(arm->isShowing);
  EXPECT_FALSE(hand->activeSelf());
}

}  // namespace
