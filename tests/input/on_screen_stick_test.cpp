/*
 * Checks that on-screen widgets turn touches into input action values, by scripting one touch
 * event per frame. The fixture builds a canvas holding both widgets, and each test enables an
 * action bound to the control path its widget writes. Touch queues an event and runs the frame
 * that handles it; the test then reads the action's value and drains the recorded phase names with
 * Take. An assertion on Take therefore covers everything since the previous Take, not just the
 * last frame.
 */
#include <gmock/gmock.h>

#include "engine/ui/on_screen_button.h"
#include "engine/ui/on_screen_stick.h"
#include "engine/ui/ui.h"
#include "tests/support/action_fixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// A full-screen overlay canvas with a 100x100 stick knob at (100,100) and a button at (800,100).
class OnScreenTest : public ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    RectTransform* canvas = RectTransform::Create("Canvas");
    canvas->gameObject()->AddComponent<Canvas>();
    knob = Box(canvas, "Knob", Vector2(100.0f, 100.0f))->gameObject()->AddComponent<OnScreenStick>();
    knob->SetControlPath("<OnScreen>/move");
    knob->SetMovementRange(50.0f);
    button = Box(canvas, "Fire", Vector2(800.0f, 100.0f))->gameObject()->AddComponent<OnScreenButton>();
    button->SetControlPath("<OnScreen>/fire");
    Frame();
  }

  static RectTransform* Box(RectTransform* parent, const char* name, Vector2 at) {
    RectTransform* rt = RectTransform::Create(name, parent);
    // Zero anchors and pivot make `at` the box's bottom-left corner: the knob at (100,100) covers
    // 100 to 200 on both axes, so the tests press it at its centre, (150,150).
    rt->SetAnchors(Vector2::zero, Vector2::zero);
    rt->SetPivot(Vector2::zero);
    rt->SetSizeDelta(Vector2(100.0f, 100.0f));
    rt->SetAnchoredPosition(at);
    rt->gameObject()->AddComponent<Image>();
    return rt;
  }
  void Touch(InputEventType type, Vector2 p) {
    InputEvent e;
    e.type = type;
    e.position = p;
    // The event is placed on the frame about to run, so each call advances time by exactly one
    // frame.
    script->Add(nextFrame(), e);
    Frame();
  }

  OnScreenStick* knob = nullptr;
  OnScreenButton* button = nullptr;
};

TEST_F(OnScreenTest, DraggedStickWritesClampedValueAndReturnsToZeroOnRelease) {
  InputAction move("Move", InputActionType::Value);
  move.AddBinding("<OnScreen>/move").Enable();
  Record(move);
  const Vector2 rest = RectTransform::Of(knob->gameObject())->anchoredPosition();

  Touch(InputEventType::TouchBegin, Vector2(150.0f, 150.0f));
  EXPECT_THAT(Take(), IsEmpty());
  // The offset from the press is (30, -40), whose length is 50, the full range: dividing by 50
  // gives (0.6, -0.8).
  Touch(InputEventType::TouchMove, Vector2(180.0f, 110.0f));  // 30 right, 40 down: inside the range
  EXPECT_NEAR(move.ReadValue<Vector2>().x, 0.6f, 1e-4f);
  EXPECT_NEAR(move.ReadValue<Vector2>().y, -0.8f, 1e-4f);
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));
  const Vector2 moved = RectTransform::Of(knob->gameObject())->anchoredPosition();
  EXPECT_NEAR(moved.x - rest.x, 30.0f, 1e-3f);
  EXPECT_NEAR(moved.y - rest.y, -40.0f, 1e-3f);

  Touch(InputEventType::TouchMove, Vector2(350.0f, 150.0f));  // far beyond: clamped to the range
  EXPECT_NEAR(move.ReadValue<Vector2>().x, 1.0f, 1e-4f);
  EXPECT_NEAR(move.ReadValue<Vector2>().y, 0.0f, 1e-4f);
  EXPECT_NEAR(RectTransform::Of(knob->gameObject())->anchoredPosition().x - rest.x, 50.0f, 1e-3f);

  Touch(InputEventType::TouchEnd, Vector2(350.0f, 150.0f));
  // The first name comes from the clamped move, whose phases were not taken until now; the release
  // adds the second.
  EXPECT_THAT(Take(), ElementsAre("performed", "canceled"));
  EXPECT_EQ(move.ReadValue<Vector2>(), Vector2());
  EXPECT_EQ(RectTransform::Of(knob->gameObject())->anchoredPosition(), rest);
}

TEST_F(OnScreenTest, ButtonIsPressedWhileHeldAndDisablingReleasesIt) {
  InputAction fire("Fire", InputActionType::Button);
  fire.AddBinding("<OnScreen>/fire").Enable();
  Record(fire);

  Touch(InputEventType::TouchBegin, Vector2(850.0f, 150.0f));
  EXPECT_TRUE(fire.WasPressedThisFrame());
  EXPECT_THAT(Take(), ElementsAre("started", "performed"));
  Frame();
  EXPECT_TRUE(fire.IsPressed());
  Touch(InputEventType::TouchEnd, Vector2(850.0f, 150.0f));
  EXPECT_TRUE(fire.WasReleasedThisFrame());
  EXPECT_THAT(Take(), ElementsAre("canceled"));

  Touch(InputEventType::TouchBegin, Vector2(850.0f, 150.0f));
  button->SetEnabled(false);  // a widget hidden mid-press must not leave its control stuck
  // No TouchEnd is scripted, so the cancel can only come from disabling the button.
  Frame();
  EXPECT_FALSE(fire.IsPressed());
  EXPECT_THAT(Take(), ElementsAre("started", "performed", "canceled"));
}

}  // namespace
}  // namespace engine::test
