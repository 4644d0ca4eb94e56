/*
 * Feeds scripted touch and mouse input through the event system and checks which UI component
 * reacts. Events are queued for numbered frames, either directly or through Tap and Drag, and take
 * effect as frames run, so an event has to be queued before the Frame call meant to deliver it.
 * The tests then read click counters, listener records, component values and raycast hits.
 * Positions are in screen pixels, and boxes are given as x, y, width and height from the parent's
 * bottom-left corner.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ui_fixture.h"

namespace engine::test {
namespace {

TEST_F(UiTest, TapOnButtonClicksOnceAndTapsElsewhereDoNot) {
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  MakeButton(canvas->transform(), "Play", {100, 100, 200, 80}, &clicks);

  Tap({150, 130});
  // Three idle frames after the tap show that the click is not raised again.
  Frame(3);
  EXPECT_EQ(clicks, 1);

  // The button spans x 100 to 300, so 350 is 50 pixels past its right edge.
  Tap({350, 130});  // beside it
  EXPECT_EQ(clicks, 1);

  // Pressed on the button, released outside: no click.
  const int f = nextFrame();
  // Press and release fall on consecutive frames. The release at y 400 is well above the button's
  // top edge at 180.
  At(f, InputEventType::TouchBegin, {150, 130});
  At(f + 1, InputEventType::TouchEnd, {150, 400});
  Frame(2);
  EXPECT_EQ(clicks, 1);

  // The mouse works the same way when there are no touches.
  InputEvent e;
  // One event object is reused, so the press and release happen at the position given for the
  // move. Move and press share a frame, in that order, so the pointer is over the button when it
  // goes down.
  e.type = InputEventType::MouseMove;
  e.position = {120, 110};
  script->Add(nextFrame(), e);
  e.type = InputEventType::MouseDown;
  script->Add(nextFrame(), e);
  e.type = InputEventType::MouseUp;
  script->Add(nextFrame() + 1, e);
  Frame(3);
  EXPECT_EQ(clicks, 2);
}

struct OverlapCase {
  const char* name;
  // When both buttons share a canvas, only firstOrder is used.
  int firstOrder, secondOrder;  // sorting orders of the canvases holding the first and second button
  bool sameCanvas;
  bool moveSecondToFront;       // second button made the first sibling
  const char* expected;
};

TEST_F(UiTest, TopmostOfOverlappingButtonsWins) {
  const OverlapCase cases[] = {
      {"later sibling on top", 0, 0, true, false, "Second"},
      {"earlier sibling after reorder", 0, 0, true, true, "First"},
      {"higher canvas order wins", 5, 0, false, false, "First"},
      {"higher canvas order wins, made later", 0, 5, false, false, "Second"},
  };
  MakeCanvas("Unused");  // makes the event system
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* a = MakeCanvas("A", c.firstOrder);
    // In the shared case b is the same canvas as a, which is why the cleanup compares them before
    // destroying b.
    Canvas* b = c.sameCanvas ? a : MakeCanvas("B", c.secondOrder);
    std::vector<std::string> clicked;
    // The buttons cover 100 to 300 and 150 to 350 on both axes, so the probe at (200, 200) lies
    // inside both.
    Button* first = MakeButton(a->transform(), "First", {100, 100, 200, 200});
    Button* second = MakeButton(b->transform(), "Second", {150, 150, 200, 200});
    first->onClick.AddListener([&] { clicked.push_back("First"); });
    second->onClick.AddListener([&] { clicked.push_back("Second"); });
    // Later siblings lie on top, so making the second button the first sibling puts it underneath.
    if (c.moveSecondToFront) second->transform()->SetAsFirstSibling();

    std::vector<RaycastResult> hits;
    PointerEventData probe;
    probe.position = {200, 200};
    EventSystem::current()->RaycastAll(probe, hits);
    // Both buttons must be reported, front one first; the assertion also guards the read of
    // hits[0].
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), c.expected);
    Tap({200, 200});
    EXPECT_EQ(clicked, std::vector<std::string>{c.expected});

    // Buttons left over from one row would sit at the same spot and add hits in the next.
    Object::DestroyImmediate(a->gameObject());
    if (b != a) Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(UiTest, CanvasGroupsDecideWhatTheTapReaches) {
  struct Case {
    const char* name;
    bool groupOnPanel;        // else on the top button itself
    // The two flags act differently: without blocksRaycasts the tap goes on to the bottom button,
    // while without interactable the top button still takes the tap but does not click, so both
    // counters stay 0.
    bool blocksRaycasts, interactable;
    bool innerIgnoresParent;  // a second group on the top button re-enables it
    int bottomClicks, topClicks;
  };
  const Case cases[] = {
      {"top button passes taps through", false, false, true, false, 1, 0},
      {"panel group passes taps through", true, false, true, false, 1, 0},
      {"inner group ignoring the panel takes the tap", true, false, true, true, 0, 1},
      {"non-interactable top still absorbs the tap", false, true, false, false, 0, 0},
  };
  Canvas* canvas = MakeCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int bottomClicks = 0, topClicks = 0;
    RectTransform* screen = Box(canvas->transform(), "Screen", {0, 0, 1080, 1920});
    MakeButton(screen->transform(), "Bottom", {0, 0, 500, 500}, &bottomClicks);
    RectTransform* panel = Box(screen->transform(), "Panel", {0, 0, 500, 500});
    Button* top = MakeButton(panel->transform(), "Top", {0, 0, 500, 500}, &topClicks);
    auto* group = (c.groupOnPanel ? panel->gameObject() : top->gameObject())->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(c.blocksRaycasts);
    group->SetInteractable(c.interactable);
    // The row using this has its first group on the panel, so the top button ends up with one
    // group of its own, which overrides the panel's refusal of raycasts.
    if (c.innerIgnoresParent) top->gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);

    Tap({250, 250});
    EXPECT_EQ(bottomClicks, c.bottomClicks);
    EXPECT_EQ(topClicks, c.topClicks);
    // The canvas serves every row, so only the row's own subtree is removed.
    Object::DestroyImmediate(screen->gameObject());
  }
}

TEST_F(UiTest, IsPointerOverGameObjectOnlyOverRaycastTargets) {
  Canvas* canvas = MakeCanvas();
  RectTransform* hud = Box(canvas->transform(), "Hud", {0, 1700, 1080, 220});
  hud->gameObject()->AddComponent<Image>();
  RectTransform* label = Box(canvas->transform(), "Label", {0, 0, 1080, 200});
  // The label covers the probe at (500, 100), but with its raycast target off it does not count as
  // being under the pointer.
  label->gameObject()->AddComponent<Text>()->SetRaycastTarget(false);
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);

  struct Probe {
    Vector2 point;
    bool over;
  };
  const Probe probes[] = {{{500, 1800}, true}, {{500, 900}, false}, {{500, 100}, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.point.x << "," << p.point.y);
    const int f = nextFrame();
    At(f, InputEventType::TouchBegin, p.point, 3);
    Frame();
    EXPECT_EQ(es->IsPointerOverGameObject(3), p.over);
    EXPECT_EQ(es->IsPointerOverGameObject(), p.over);
    // Finger 4 never touches the screen, so asking about it gives false even while finger 3 is
    // over the hud.
    EXPECT_FALSE(es->IsPointerOverGameObject(4));
    At(f + 1, InputEventType::TouchEnd, p.point, 3);
    Frame();
    EXPECT_EQ(es->IsPointerOverGameObject(3), p.over) << "still known on the frame the finger lifts";
  }
  // Hiding the hud leaves nothing under the finger.
  hud->gameObject()->SetActive(false);
  At(nextFrame(), InputEventType::TouchBegin, {500, 1800}, 1);
  Frame();
  EXPECT_FALSE(es->IsPointerOverGameObject(1));
}

TEST_F(UiTest, DraggingAShopListScrollsItInsteadOfClickingTheCard) {
  Canvas* canvas = MakeCanvas();
  RectTransform* view = Box(canvas->transform(), "Shop", {0, 500, 1080, 600});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->SetHorizontal(false);
  RectTransform* content = RectTransform::Create("Content", view);
  // Anchored and pivoted at the view's top edge, the content has an anchored y equal to the
  // distance scrolled. Its height of 1800 in a 600-high view leaves 1200 to scroll.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 1800});
  scroll->SetContent(content);
  int clicks = 0, downs = 0;
  // The card fills the top 300 of the content, which is y 800 to 1100 on screen while the list is
  // unscrolled. Both the first drag and the final tap therefore start on it.
  Button* card = MakeButton(content->transform(), "Card", {0, 1500, 1080, 300}, &clicks);
  card->gameObject()->AddComponent<EventTrigger>()->AddListener(EventTriggerType::PointerDown,
                                                               [&](PointerEventData&) { ++downs; });
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);

  // The press reaches the card, but the drag goes to the scroll view and cancels the click. Moving
  // 300 of the 1200 range takes the normalized position from 1 to 0.75.
  Drag({500, 900}, {500, 1200});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);

  // Clamped: dragging far past the end stops at the bottom of the content.
  Drag({500, 600}, {500, 1900});
  // A further 1300 on top of 300 would give 1600, which is held at 1200.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
  EXPECT_NEAR(content->anchoredPosition().y, 1200.0f, 1e-3f);

  // Scrolling back to the top returns the card to the point tapped next.
  scroll->SetVerticalNormalizedPosition(1.0f);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
  Tap({500, 1000});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TogglesInAGroupAndASliderFollowTaps) {
  Canvas* canvas = MakeCanvas();
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  for (int i = 0; i < 3; ++i) {
    RectTransform* rt = Box(canvas->transform(), "Tab", {i * 200.0f, 1700, 200, 100});
    rt->gameObject()->AddComponent<Image>();
    auto* t = rt->gameObject()->AddComponent<Toggle>();
    t->SetIsOn(i == 0);
    t->SetGroup(group);
    tabs.push_back(t);
  }
  std::vector<bool> secondChanges;
  tabs[1]->onValueChanged.AddListener([&](bool on) { secondChanges.push_back(on); });

  Tap({300, 1750});
  EXPECT_FALSE(tabs[0]->isOn());
  EXPECT_TRUE(tabs[1]->isOn());
  Tap({300, 1750});  // the only tab on stays on
  EXPECT_TRUE(tabs[1]->isOn());
  Tap({500, 1750});
  // The second tap on this tab adds no entry: true comes from the first tap, false from tapping
  // the third tab.
  EXPECT_EQ(secondChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{tabs[2]});

  RectTransform* bar = Box(canvas->transform(), "Volume", {100, 500, 800, 50});
  bar->gameObject()->AddComponent<Image>();
  auto* slider = bar->gameObject()->AddComponent<Slider>();
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  RectTransform* fill = RectTransform::Create("Fill", bar);
  slider->SetFillRect(fill);
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  // The tap lands at 0.72 of the bar, or 7.2 on a scale of 10, and rounds to 7. The fill follows
  // the rounded value, hence 0.7.
  Tap({100 + 800 * 0.72f, 520});
  EXPECT_EQ(slider->value(), 7.0f);
  EXPECT_EQ(values, std::vector<float>{7.0f});
  EXPECT_NEAR(fill->anchorMax().x, 0.7f, 1e-5f);
  // The drag ends far beyond the bar's right edge at 900; the slider keeps following it and clamps
  // to its maximum.
  Drag({100 + 800 * 0.7f, 520}, {2000, 520});
  EXPECT_EQ(slider->value(), 10.0f);
}

}  // namespace
}  // namespace engine::test
