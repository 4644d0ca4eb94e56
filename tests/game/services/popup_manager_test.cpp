// The popup queue on views built in code: one at a time in request order, the self-closing
// views' timings, buttons, refused kinds and clearing while a popup is up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/log.h"
#include "engine/core/wall_clock.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/boot/game_state.h"
#include "game/services/corner_popups.h"
#include "game/services/loading_popup.h"
#include "game/services/middle_tips_popup.h"
#include "game/services/popup_manager.h"
#include "game/services/side_popups.h"
#include "game/services/simple_popup.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

// The frame length used by Seconds, in seconds. Timing checks keep at least about this distance
// from the moment they test.
constexpr float kStep = 0.1f;

// Gives "B0", "B1" and so on. It adds a single character, so it is meant for indices 0 to 9.
std::string Label(size_t i) {
  std::string s = "B";
  s += static_cast<char>('0' + i);
  return s;
}

// Makes an interface object with a rect. Components a caller adds afterwards land on an object
// that is already inactive when active is false.
GameObject* Ui(const std::string& name, Transform* parent, bool active = true) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<RectTransform>();
  go->SetActive(active);
  return go;
}

// The view pointers stay null until the matching Add method has run. Views must be built and wired
// before the manager's onStart, which looks for them among its children.
struct Popups : ::testing::Test {
  World world;
  PopupManager* manager = nullptr;
  SimplePopup* simple = nullptr;
  Congrat* congrat = nullptr;
  LoadingPopup* loading = nullptr;
  MiddleTipsPopup* tip = nullptr;
  TopPopup* top = nullptr;
  TeasingPopup* teasing = nullptr;
  // In these tests a popup that holds the queue adds true when it opens and false when it closes,
  // while a middle tip adds false on opening.
  std::vector<bool> opened;  // PopupOpen as raised

  void SetUp() override {
    ResetGameState();
    manager = GameObject::Create("Popups")->AddComponent<PopupManager>();
    // The event is static and the lambda captures this fixture, so the listener must not outlive
    // the test.
    PopupManager::PopupOpen.AddListener([this](bool v) { opened.push_back(v); });
  }
  void TearDown() override { ResetGameState(); }

  Transform* root() { return manager->transform(); }

  // The outer object stays active so that the view can be registered, while the content starts
  // hidden, which lets its active flag tell whether the popup is up. buttons and buttonTexts are
  // parallel lists: index i in both belongs to the same button.
  void AddSimple() {
    GameObject* go = Ui("SimplePopup", root());
    simple = go->AddComponent<SimplePopup>();
    GameObject* content = Ui("Content", go->transform(), false);
    content->AddComponent<CanvasGroup>();
    simple->content = content;
    simple->rectTransform = content->GetComponent<RectTransform>();
    simple->Title = Ui("Title", content->transform())->AddComponent<RichText>();
    simple->Message = Ui("Message", content->transform())->AddComponent<RichText>();
    simple->ImgIcon = Ui("Icon", content->transform())->AddComponent<Image>();
    simple->close = Ui("Close", content->transform())->AddComponent<Button>();
    for (int i = 0; i < 2; ++i) {
      GameObject* b = Ui("Button" + std::to_string(i + 1), content->transform());
      simple->buttons.push_back(b->AddComponent<Button>());
      simple->buttonTexts.push_back(Ui("Label", b->transform())->AddComponent<RichText>());
    }
  }
  // There is no separate content object here. The panel carrying the canvas group is what gets
  // shown and hidden, and it starts active.
  void AddCongrat() {
    GameObject* go = Ui("Congrat", root());
    congrat = go->AddComponent<Congrat>();
    GameObject* panel = Ui("Panel", go->transform());
    congrat->canvasGroup = panel->AddComponent<CanvasGroup>();
    congrat->rectTransform = panel->GetComponent<RectTransform>();
    congrat->fishTitle = Ui("Title", panel->transform())->AddComponent<Text>();
  }
  // No title text is wired, so tests on this view judge it by its content and close button.
  void AddLoading() {
    GameObject* go = Ui("LoadingPopup", root());
    loading = go->AddComponent<LoadingPopup>();
    GameObject* content = Ui("Content", go->transform(), false);
    content->AddComponent<CanvasGroup>();
    loading->content = content;
    loading->close = Ui("Close", content->transform())->AddComponent<Button>();
  }
  void AddTip() {
    GameObject* go = Ui("MiddleTipsPopup", root());
    tip = go->AddComponent<MiddleTipsPopup>();
    GameObject* panel = Ui("Tip", go->transform());
    tip->canvasGroup = panel->AddComponent<CanvasGroup>();
    tip->message = Ui("Message", panel->transform())->AddComponent<Text>();
  }
  // Builds one view for each of six kinds and then starts the manager by hand, so the registry is
  // ready without running a frame. RateGame, ParentalGate and Dialog get no view, which the
  // refusal test relies on.
  void AddAll() {
    AddSimple();
    AddCongrat();
    AddLoading();
    AddTip();
    GameObject* t = Ui("TopPopup", root());
    top = t->AddComponent<TopPopup>();
    top->content = Ui("Content", t->transform(), false);
    GameObject* e = Ui("TeasingPopup", root());
    teasing = e->AddComponent<TeasingPopup>();
    teasing->content = Ui("Content", e->transform(), false);
    manager->onStart();
  }

  // Only builds the request. Nothing is queued or shown until the caller hands it to Add.
  std::shared_ptr<PopUpInfo> Request(PopupType type, const std::string& title) {
    auto info = manager->Build(type);
    info->AddTitle(title).AddBody(title + " body");
    return info;
  }
  // Runs whole steps, rounding a partial one up. The small slack absorbs float error in the
  // running sum: for 0.3 s the sum after three steps is about 0.3, which is not below 0.2999, so
  // no fourth frame runs.
  void Seconds(float s) {
    for (float t = 0; t < s - 1e-4f; t += kStep) world.RunFrame(kStep);
  }
  // Both parts matter, since the title text by itself does not tell whether the view is on screen.
  bool SimpleShows(const std::string& title) {
    return simple->content->activeSelf() && simple->Title->text() == title;
  }
};

TEST_F(Popups, RegistryTakesTheFirstActiveViewOfEachKindInChildOrder) {
  struct Case {
    const char* name;
    bool dialogFirst, dialogActive;
    bool dialogServes;
  };
  const Case cases[] = {
      {"simple first", false, true, false},
      {"dialog first", true, true, true},
      {"dialog first but inactive", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty registry, so the state is reset and the fixture's manager pointer
    // is moved to a new object. root() and AddSimple then build under that one.
    ResetGameState();
    World local;
    manager = GameObject::Create("Popups")->AddComponent<PopupManager>();
    // A dialog view competes with the simple view for the same kind, PopupType::Simple, so the
    // order among the children decides which one serves it.
    auto addDialog = [&] {
      GameObject* go = Ui("DialogPopup", root(), c.dialogActive);
      auto* d = go->AddComponent<DialogPopup>();
      GameObject* panel = Ui("Panel", go->transform());
      d->canvasGroup = panel->AddComponent<CanvasGroup>();
      return d;
    };
    DialogPopup* dialog = c.dialogFirst ? addDialog() : nullptr;
    AddSimple();
    if (!c.dialogFirst) dialog = addDialog();
    // A child without a view component has to be passed over, which the size check below confirms.
    Ui("NotAView", root());
    manager->onStart();
    ASSERT_TRUE(manager->IsRegistered(PopupType::Simple));
    // The casts give both branches one type, as pointers to two different view classes have no
    // common type for the conditional operator.
    EXPECT_EQ(manager->popUps[PopupType::Simple].Get(),
              c.dialogServes ? static_cast<PopUpBase*>(dialog) : static_cast<PopUpBase*>(simple));
    EXPECT_EQ(manager->popUps.size(), 1u);
    // Only the registered view is prepared: the dialog hides its panel in its onStart.
    EXPECT_EQ(dialog->canvasGroup->gameObject()->activeSelf(), !c.dialogServes);
    manager->Add(Request(PopupType::Simple, "hello"));
    EXPECT_EQ(manager->openView(), manager->popUps[PopupType::Simple].Get());
  }
}

TEST_F(Popups, BuildAloneShowsNothing) {
  AddAll();
  auto info = Request(PopupType::Simple, "later");
  // A second of frames shows that the request is not picked up later either.
  Seconds(1);
  EXPECT_FALSE(simple->content->activeSelf());
  EXPECT_TRUE(manager->_popUpQueue.empty());
  // Add opens the popup during the call when nothing holds the queue, so no frame is needed before
  // the check.
  manager->Add(info);
  EXPECT_TRUE(SimpleShows("later"));
}

TEST_F(Popups, TheNextSimpleWaitsUntilTheFirstIsClosed) {
  struct Case {
    const char* name;
    int press;  // 0, 1: a request button; -1 the close button
    std::vector<std::string> ran;
  };
  const Case cases[] = {{"first button", 0, {"yes"}}, {"second button", 1, {"no"}}, {"close button", -1, {"dismiss"}}};
  // The views are built once for all cases, so every case has to end with the queue empty and
  // nothing open.
  AddAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    std::vector<std::string> ran;
    auto first = Request(PopupType::Simple, "first");
    first->AddButton("Yes", [&] { ran.push_back("yes"); }, true)
        .AddButton("No", [&] { ran.push_back("no"); }, true)
        .AddDismiss([&] { ran.push_back("dismiss"); });
    manager->Add(first);
    manager->Add(Request(PopupType::Simple, "second"));
    // Three seconds pass to show that a simple popup does not close by itself and that the second
    // request stays queued behind it.
    Seconds(3);
    EXPECT_TRUE(SimpleShows("first"));
    EXPECT_EQ(manager->_popUpQueue.size(), 1u);
    // A press of -1 stands for the close button, which must not be used as an index.
    Button* b = c.press < 0 ? simple->close.Get() : simple->buttons[c.press].Get();
    b->Press();
    EXPECT_EQ(ran, c.ran);
    EXPECT_TRUE(SimpleShows("second"));
    EXPECT_TRUE(manager->_popUpQueue.empty());
    // The close of the first is reported before the second opens, and all of it happens inside the
    // one press.
    EXPECT_EQ(opened, (std::vector<bool>{true, false, true}));
    // Closes the second popup so that the next case starts idle.
    simple->close->Press();
    EXPECT_FALSE(simple->content->activeSelf());
    EXPECT_FALSE(manager->_isWaiting);
  }
}

TEST_F(Popups, ButtonsFollowTheRequest) {
  struct Case {
    const char* name;
    std::vector<bool> active;  // one button a flag: pressable
    std::vector<bool> shown;
    bool dropsSome;
  };
  // A false flag still takes up a button: {false, true} shows both, with the first not
  // interactable. With three requested and two in the view, B0 and B1 appear and B2 is dropped
  // with one error.
  const Case cases[] = {
      {"one button hides the second", {true}, {true, false}, false},
      {"two buttons", {true, true}, {true, true}, false},
      {"an unpressable button", {false, true}, {true, true}, false},
      {"more buttons than the view has", {true, true, true}, {true, true}, true},
  };
  AddAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto info = Request(PopupType::Simple, c.name);
    for (size_t i = 0; i < c.active.size(); ++i) info->AddButton(Label(i), nullptr, c.active[i]);
    manager->Add(info);
    EXPECT_EQ(log.Count(LogLevel::Error, "dropped"), c.dropsSome ? 1 : 0);
    for (size_t i = 0; i < c.shown.size(); ++i) {
      Button* b = simple->buttons[i].Get();
      EXPECT_EQ(b->gameObject()->activeSelf(), c.shown[i]) << i;
      // A hidden button's label and state carry no meaning, so they are not compared.
      if (!c.shown[i]) continue;
      EXPECT_EQ(simple->buttonTexts[i]->text(), Label(i));
      EXPECT_EQ(b->interactable(), static_cast<bool>(c.active[i])) << i;
    }
    // An unpressable button swallows the press; a pressable one with no callback only closes.
    simple->buttons[0]->Press();
    EXPECT_EQ(SimpleShows(c.name), !c.active[0]);
    // The popup is still open when the first button swallowed the press, so the second one closes
    // it and leaves the queue free for the next case.
    if (!c.active[0]) simple->buttons[1]->Press();
    EXPECT_FALSE(manager->_isWaiting);
  }
}

TEST_F(Popups, AMiddleTipDoesNotHoldTheQueue) {
  AddAll();
  manager->Add(Request(PopupType::MiddleTip, "tip"));
  manager->Add(Request(PopupType::Simple, "simple"));
  EXPECT_EQ(tip->message->text(), "tip");
  EXPECT_TRUE(SimpleShows("simple")) << "both on screen together";
  // The tip reports false and the simple popup true, so the tip does not count as an open popup.
  EXPECT_EQ(opened, (std::vector<bool>{false, true}));
  Seconds(2);
  EXPECT_NEAR(tip->canvasGroup->alpha(), 1, 1e-3);
  Seconds(3);  // 0.5 s grow and 4 s stay, then it fades away
  // The clock stands at 6.1 s here. Growing and staying end at 4.5 s, which leaves 1.6 s for the
  // fade.
  Seconds(1.1f);
  EXPECT_NEAR(tip->canvasGroup->alpha(), 0, 1e-3);
  EXPECT_TRUE(SimpleShows("simple"));
}

TEST_F(Popups, SelfClosingViewsLeaveAfterTheirTime) {
  AddAll();
  GameObject* panel = congrat->canvasGroup->gameObject();
  manager->Add(Request(PopupType::Congratulation, "sword"));
  EXPECT_FALSE(manager->_isWaiting) << "a congratulation lets the queue move on at once";
  // The close is due at 5.5 s, so the two checks sit at 5.4 s and 5.6 s, one step to either side.
  Seconds(5.4f);
  EXPECT_TRUE(panel->activeSelf());
  Seconds(0.2f);
  EXPECT_FALSE(panel->activeSelf()) << "0.5 s shake wait and the 5 s delay";

  // The teaser reports after 3 s of game time, the top notice after 5 s of wall clock.
  manager->Add(Request(PopupType::TeasingPopup, "soon"));
  manager->Add(Request(PopupType::Simple, "after teaser"));
  // The same bracket around 3 s: at 2.9 s the teaser still holds the queue, at 3.1 s the waiting
  // request has opened.
  Seconds(2.9f);
  EXPECT_FALSE(simple->content->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(SimpleShows("after teaser"));
  simple->close->Press();

  // The wall clock is held still so that running frames cannot move it, which separates the two
  // kinds of time.
  ASSERT_TRUE(WallClock::SetFixed(LocalDateTime{2026, 1, 1, 12, 0, 0}));
  manager->Add(Request(PopupType::TopPopup, "top"));
  manager->Add(Request(PopupType::Simple, "after top"));
  Seconds(10);  // game time alone does not end it
  EXPECT_TRUE(top->content->activeSelf());
  // Moving the clock does not close the notice in itself. The frame that follows lets the view see
  // that its 5 s have passed.
  WallClock::Advance(5.1);
  Seconds(kStep);
  EXPECT_FALSE(top->content->activeSelf());
  EXPECT_TRUE(SimpleShows("after top"));
  // The fixed clock is global and would otherwise carry over into later tests.
  WallClock::Reset();
}

TEST_F(Popups, AReopenedCongratulationDropsTheEarlierPendingClose) {
  AddAll();
  GameObject* panel = congrat->canvasGroup->gameObject();
  manager->Add(Request(PopupType::Congratulation, "first"));
  Seconds(3);
  // It opens at once although the first is still visible, because a congratulation does not hold
  // the queue. The same view is reused with the new title.
  manager->Add(Request(PopupType::Congratulation, "second"));
  EXPECT_EQ(congrat->fishTitle->text(), "second");
  Seconds(3);  // past the first one's close time
  EXPECT_TRUE(panel->activeSelf());
  // Counted from the start, the first close was due at 5.5 s and the second is due at 8.5 s. The
  // checks fall at 6.0, 8.3 and 8.8 s.
  Seconds(2.3f);
  EXPECT_TRUE(panel->activeSelf());
  Seconds(0.5f);
  EXPECT_FALSE(panel->activeSelf()) << "5.5 s after the second opened";
}

TEST_F(Popups, TheLoadingPopupClosesOnceHoweverOftenItOpened) {
  AddAll();
  int closes = 0;
  // If each opening added another handler to the close button, the press after these rounds would
  // report several closes.
  for (int i = 0; i < 3; ++i) {
    manager->Add(Request(PopupType::LoadingPopup, "loading"));
    manager->Close(PopupType::LoadingPopup);
  }
  manager->Add(Request(PopupType::LoadingPopup, "loading"));
  manager->Add(Request(PopupType::Simple, "next"));
  // Listening and clearing the record start after the rounds above, so the counts cover the single
  // press alone.
  loading->OnPopupClosed.AddListener([&](PopUpBase*) { ++closes; });
  opened.clear();
  loading->close->Press();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(opened, (std::vector<bool>{false, true}));
  EXPECT_TRUE(SimpleShows("next"));
  EXPECT_FALSE(loading->content->activeSelf());
  // Closing a kind that has no view does nothing.
  manager->Close(PopupType::RateGame);
  EXPECT_TRUE(SimpleShows("next"));
}

TEST_F(Popups, AKindWithoutAViewIsRefusedAndNeverJamsTheQueue) {
  AddAll();
  LogCapture log;
  // AddAll builds no view for these kinds. Each request must be refused with an error of its own
  // instead of waiting in the queue, where it would block those behind it.
  for (PopupType kind : {PopupType::RateGame, PopupType::ParentalGate, PopupType::Dialog}) {
    manager->Add(Request(kind, "nobody shows this"));
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "no view shows"), 3);
  EXPECT_TRUE(manager->_popUpQueue.empty());
  EXPECT_FALSE(manager->_isWaiting);
  manager->Add(Request(PopupType::Simple, "shown"));
  EXPECT_TRUE(SimpleShows("shown"));
}

TEST_F(Popups, RequestsBeforeStartUpWaitForTheRegistry) {
  // AddAll is not used because it would start the manager. Before onStart an unknown kind cannot
  // be told from one not yet registered, so the request is kept, not refused.
  AddSimple();
  manager->Add(Request(PopupType::Simple, "early"));
  EXPECT_EQ(manager->_popUpQueue.size(), 1u);
  manager->onStart();
  EXPECT_TRUE(SimpleShows("early"));
}

TEST_F(Popups, ClearQueueClosesTheShownPopupAndTheNextOpensAtOnce) {
  AddAll();
  manager->Add(Request(PopupType::Simple, "shown"));
  manager->Add(Request(PopupType::Simple, "queued"));
  // One popup is on screen and one is waiting at this point, so the call has to close the first
  // without letting the second open.
  manager->ClearQueue();
  EXPECT_TRUE(manager->_popUpQueue.empty());
  EXPECT_FALSE(manager->_isWaiting);
  EXPECT_FALSE(simple->content->activeSelf());
  manager->Add(Request(PopupType::Simple, "new"));
  EXPECT_TRUE(SimpleShows("new"));
  Seconds(2);
  // Had the queued request survived, this close would open it and the content would be active
  // again.
  simple->close->Press();
  EXPECT_FALSE(simple->content->activeSelf()) << "the queued one was dropped";
}

TEST_F(Popups, ACloseOrReopenStopsTheSlideOfTheShowBefore) {
  AddAll();
  RectTransform* rt = simple->rectTransform.Get();
  // The resting height is read once the manager has been started, and both later positions are
  // measured from it.
  const float rest = simple->startPos;
  manager->Add(Request(PopupType::Simple, "one"));
  // Closes the popup early in its show. If that show's slide kept running, it would pull the panel
  // back up towards rest while the close moves it down.
  Seconds(0.3f);
  simple->close->Press();
  Seconds(SimplePopup::fadeTime + 0.2f);
  EXPECT_NEAR(rt->anchoredPosition().y, rest - SimplePopup::initPos, 1e-3) << "out of sight below";
  manager->Add(Request(PopupType::Simple, "two"));
  // Long enough for the slide, the title's scaling and the fade to settle. An effect left over
  // from the close would show as a wrong height, scale or alpha.
  Seconds(SimplePopup::fadeTime + 0.6f);
  EXPECT_NEAR(rt->anchoredPosition().y, rest, 1e-3);
  EXPECT_NEAR(simple->Title->transform()->localScale().x, 1, 1e-3);
  EXPECT_NEAR(simple->canvasGroup->alpha(), 1, 1e-3);
}

// Works on the real base scene, so it checks the views and their order as the game has them
// instead of ones wired in code.
struct ShippedPopups : game::test::LevelScene {};

TEST_F(ShippedPopups, TheBaseSceneRegistersAViewForEveryKindTheGameRequests) {
  LogCapture log;
  // A fatal failure inside a helper returns from that helper alone. The macro makes it end the
  // test too, before the hub is used.
  ASSERT_NO_FATAL_FAILURE(LoadBase());
  ASSERT_TRUE(RunUntilLevelPrepared());
  PopupManager* manager = hub->popupManager.Get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "Popups"), 0);
  // The registry keeps the first active view of a kind, so a dialog placed earlier among the
  // children would take this slot.
  EXPECT_NE(dynamic_cast<SimplePopup*>(manager->popUps[PopupType::Simple].Get()), nullptr)
      << "the simple view comes before the dialog";
  struct Case {
    PopupType kind;
    // Each lambda casts without a check, so it must be paired with the kind whose view has that
    // class.
    std::function<std::string(PopUpBase*)> shown;  // the text the view shows of the title
    bool holdsTheQueue;
  };
  const Case cases[] = {
      {PopupType::Simple, [](PopUpBase* v) { return static_cast<SimplePopup*>(v)->Title->text(); }, true},
      {PopupType::Congratulation, [](PopUpBase* v) { return static_cast<Congrat*>(v)->fishTitle->text(); }, false},
      {PopupType::LoadingPopup, [](PopUpBase* v) { return static_cast<LoadingPopup*>(v)->title->text(); }, true},
      {PopupType::MiddleTip, [](PopUpBase* v) { return static_cast<MiddleTipsPopup*>(v)->message->text(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.kind));
    ASSERT_TRUE(manager->IsRegistered(c.kind));
    // The simple and loading popups hold the queue and nobody closes them here. Without the
    // clearing, the next kind would wait and its view would not show the new title.
    manager->ClearQueue();
    auto info = manager->Build(c.kind);
    // The title contains the kind's name, so text left over from another case cannot match.
    info->AddTitle(std::string("title of ") + ToString(c.kind)).AddButton("OK", nullptr, true);
    manager->Add(info);
    PopUpBase* view = manager->popUps[c.kind].Get();
    EXPECT_EQ(c.shown(view), info->Title);
    EXPECT_EQ(manager->_isWaiting, c.holdsTheQueue);
  }
  // These two are only checked for being registered and are not opened.
  for (PopupType kind : {PopupType::TopPopup, PopupType::TeasingPopup}) EXPECT_TRUE(manager->IsRegistered(kind));
  EXPECT_EQ(log.Count(LogLevel::Error, "Popup"), 0);
}

}  // namespace
