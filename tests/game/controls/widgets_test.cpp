// The kit's small pieces: mode events of a configuration, the example vector set, the layout switch
// following the hubs, the binding prompts, the rectangle follower and the random gravity example.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ui_fixture.h"

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/controls/character_gravity_physics_example.h"
#include "game/controls/component_base_configuration.h"
#include "game/controls/component_example_configuration.h"
#include "game/controls/configuration_event_controller.h"
#include "game/controls/constraint_rect_ui.h"
#include "game/controls/controls_types.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/layout_switch_ui.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/mechanical_prompts_ui.h"

using namespace engine;
using namespace game;
using Mode = InputHubController::Mode;

namespace {

/// A post-processor that neither runs its hub nor looks for a camera: the prompts only read its
/// name and its children.
struct QuietPostprocessor : InputPostprocessController {
  // The three callbacks are emptied, but the component can still be enabled or disabled and its
  // object activated, which the prompt list takes into account.
  void Awake() override {}
  void OnDestroy() override {}
  void FixedUpdate() override {}
};

/// A device of no mechanical class.
struct OtherDevice : InputComponentController {};
/// A button device of a derived class: prompts go by the exact class.
struct DerivedButton : MechanicalButtonController {};

}  // namespace

// --- Mode events ------------------------------------------------------------------------------

TEST(ConfigurationEventController, RaisesTheFirstExactlyNamedEventAndLogsEveryMode) {
  World world;
  auto* configuration = GameObject::Create("Modes")->AddComponent<ComponentBaseConfiguration>();
  // Created inactive so that the configuration and the event list are filled in before the
  // controller comes to life; SetActive below starts it with everything in place.
  GameObject* go = GameObject::Create("Events", nullptr, false);
  auto* controller = go->AddComponent<ConfigurationEventController>();
  controller->Configuration = configuration;
  const char* names[] = {"Drive", "drive", "Walk", "Drive"};
  for (const char* n : names) controller->ModeEvents.push_back({n, {}});
  std::vector<int> raised(4, 0);
  // The index is captured by value, one per listener. The vector is captured by reference, so it
  // has to outlive the listeners and is refilled in place for each case.
  for (int i = 0; i < 4; ++i) controller->ModeEvents[i].Event.AddListener([&raised, i] { ++raised[i]; });
  go->SetActive(true);

  struct Case {
    std::string mode;
    std::vector<int> raised;
  };
  // "Driv" and "Drive " would match if names were compared by prefix or after trimming; neither
  // may raise an event.
  const Case cases[] = {
      {"Drive", {1, 0, 0, 0}},  // the first of two entries named so
      {"drive", {0, 1, 0, 0}},  // names match case and all
      {"Walk", {0, 0, 1, 0}},
      {"Swim", {0, 0, 0, 0}},  // no entry: only the log line
      {"Driv", {0, 0, 0, 0}},
      {"Drive ", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::fill(raised.begin(), raised.end(), 0);
    // A new capture for each case, so the count of one is for this switch alone. The line is
    // expected even when no entry matches.
    LogCapture log;
    configuration->OnActiveModeSwitched.Invoke(c.mode);
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(log.Count(LogLevel::Info, "Active mode = " + c.mode), 1);
  }

  // The configuration lives on and can still raise its event. If the controller left its listener
  // behind, the Invoke below would call into a destroyed object.
  Object::DestroyImmediate(go);
  LogCapture log;
  configuration->OnActiveModeSwitched.Invoke("Drive");
  EXPECT_FALSE(log.Contains("Active mode")) << "the listener ends with its controller";
}

TEST(ComponentExampleConfiguration, LooksUpTheFirstEntryOfAKeyAndLogsAMissingOne) {
  World world;
  // The template names its component by a string, so the types are registered before it is parsed
  // and instantiated.
  RegisterControlsTypes();
  // "Up" appears twice with different values. Getting (0, 1, 0) and not (0, 2, 0) shows that the
  // first entry wins, where a map filled in order would keep the last.
  auto tmpl = Template::Parse(R"({ "name": "Set", "components": [ { "type": "ComponentExampleConfiguration",
      "fields": { "ActiveMode": "Up", "Configurations": [ { "key": "Up", "value": [0, 1, 0] },
      { "key": "Side", "value": [1, 0, 0] }, { "key": "Up", "value": [0, 2, 0] } ] } } ] })",
                              "example set");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  ASSERT_NE(go, nullptr);
  auto* set = go->GetComponent<ComponentExampleConfiguration>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->ActiveMode, "Up");
  EXPECT_EQ((*set)["Up"], Vector3(0, 1, 0));
  EXPECT_EQ((*set)["Side"], Vector3(1, 0, 0));

  LogCapture log;
  // A missing key has two forms: the index operator falls back to a zero vector, while Find
  // returns an empty optional. Both log an error quoting the key, so a caller of the operator can
  // tell a real zero from a missing one only by the log.
  EXPECT_EQ((*set)["Down"], Vector3::zero);
  EXPECT_FALSE(set->Find("down").has_value()) << "keys match exactly";
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Down\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "\"down\""), 1);
}

// --- Layout switch and prompts ----------------------------------------------------------------

namespace {

class WidgetsUiTest : public engine::test::UiTest {
 protected:
  /// An input object as the content builds it: post-processor and hub, devices on named children.
  static GameObject* MakeInput(Transform* parent, const std::string& avatarInput) {
    GameObject* go = GameObject::Create(avatarInput, parent);
    // The object and its input share one name; the prompt tests expect it as the label before the
    // equals sign.
    go->AddComponent<QuietPostprocessor>()->AvatarInputName = avatarInput;
    go->AddComponent<InputHubController>();
    return go;
  }
  template <class D>
  static D* AddDevice(GameObject* input, const char* kind) {
    // The child's name, not a field, says which kind a device is: the prompts compare it with
    // filters such as "Keyboard". A different spelling would make the device disappear from the
    // text.
    return GameObject::Create(kind, input->transform())->AddComponent<D>();
  }
  static MechanicalDirection2DController* AddDirection(GameObject* input, const char* kind, const char* hNeg,
                                                        const char* hPos, const char* vNeg, const char* vPos) {
    auto* d = AddDevice<MechanicalDirection2DController>(input, kind);
    d->HorizontalNegativeName = hNeg;
    d->HorizontalPositiveName = hPos;
    d->VerticalNegativeName = vNeg;
    d->VerticalPositiveName = vPos;
    return d;
  }
  static MechanicalButtonController* AddButton(GameObject* input, const char* kind, const char* name) {
    auto* b = AddDevice<MechanicalButtonController>(input, kind);
    b->Name = name;
    return b;
  }
  // Stands in for a real change of device. The mode is stored before the event is raised because
  // the event carries no argument, so listeners have to read the mode from the hub.
  static void SwitchHub(GameObject* input, Mode mode) {
    auto* hub = input->GetComponent<InputHubController>();
    hub->InputMode = mode;
    hub->OnInputModeChanged.Invoke();
  }
};

}  // namespace

TEST_F(WidgetsUiTest, LayoutSwitchStartsInTouchFormAndFollowsTheHubsActiveAtItsStart) {
  GameObject* layout = GameObject::Create("Layout");
  auto* layoutSwitch = layout->AddComponent<LayoutSwitchUI>();
  std::string heard;  // K, G, T per event
  layoutSwitch->OnKeyboardMouseInput.AddListener([&] { heard += 'K'; });
  layoutSwitch->OnGamepadInput.AddListener([&] { heard += 'G'; });
  layoutSwitch->OnTouchscreenInput.AddListener([&] { heard += 'T'; });
  GameObject* group = GameObject::Create("Group", layout->transform());
  // This hub sits two levels below the layout, so the switch has to search the whole subtree and
  // not just its direct children.
  GameObject* move = MakeInput(group->transform(), "Movement");
  GameObject* hidden = MakeInput(layout->transform(), "Hidden");
  hidden->SetActive(false);
  GameObject* disabled = MakeInput(layout->transform(), "Disabled");
  disabled->GetComponent<InputHubController>()->SetEnabled(false);

  // The switch gathers its hubs in this first frame, which is why one object is deactivated and
  // one hub disabled before it.
  Frame();
  EXPECT_EQ(heard, "T") << "the layout starts in touch form";
  // From here on all three are active and enabled, yet the cases expect silence from them: the set
  // of hubs is fixed at the start and not refreshed.
  GameObject* late = MakeInput(layout->transform(), "Late");
  hidden->SetActive(true);
  disabled->GetComponent<InputHubController>()->SetEnabled(true);

  struct Case {
    GameObject* input;
    Mode mode;
    const char* heard;
  };
  // Keyboard and Mouse share one event, and None raises none, so the layout keeps the form it had.
  const Case cases[] = {
      {move, Mode::Keyboard, "K"}, {move, Mode::Mouse, "K"},       {move, Mode::Gamepad, "G"},
      {move, Mode::Touchscreen, "T"}, {move, Mode::None, ""},
      {hidden, Mode::Gamepad, ""},    // inactive at the switch's start
      {disabled, Mode::Gamepad, ""},  // disabled at the switch's start
      {late, Mode::Gamepad, ""},      // made after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input->name() << " mode " << static_cast<int>(c.mode));
    heard.clear();
    SwitchHub(c.input, c.mode);
    EXPECT_EQ(heard, c.heard);
  }

  // Only the switch is destroyed. The hub under Group still raises its event, which would reach a
  // dead object if the listener had stayed.
  Object::DestroyImmediate(layout->GetComponent<LayoutSwitchUI>());
  heard.clear();
  SwitchHub(move, Mode::Gamepad);
  EXPECT_EQ(heard, "") << "listeners end with the switch";
}

TEST_F(WidgetsUiTest, PromptsListTheBindingsOfTheDeviceKindInUse) {
  MakeCanvas();
  RectTransform* layout = RectTransform::Create("Layout");
  layout->gameObject()->AddComponent<LayoutSwitchUI>();
  // The prompt comes first, as in a template whose inputs follow it.
  RectTransform* promptRect = RectTransform::Create("Prompt", layout);
  auto* text = promptRect->gameObject()->AddComponent<Text>();
  auto* prompt = promptRect->gameObject()->AddComponent<MechanicalPromptsUI>();

  GameObject* inputs = GameObject::Create("Inputs", layout->transform());
  GameObject* movement = MakeInput(inputs->transform(), "Movement");
  AddDirection(movement, "Keyboard", "A", "D", "S", "W");
  // Both ends of each axis have the same name, as one signed control covers both directions. Such
  // a pair is printed once, giving leftStick/x/leftStick/y and not four names.
  AddDirection(movement, "Gamepad", "leftStick/x", "leftStick/x", "leftStick/y", "leftStick/y");
  // A matching kind is not enough: this device has no names to list and must leave the Movement
  // line as it is.
  AddDevice<OtherDevice>(movement, "Touchscreen");
  GameObject* jump = MakeInput(inputs->transform(), "Jump");
  AddButton(jump, "Keyboard", "Space");
  AddButton(jump, "Gamepad", "buttonSouth");
  GameObject* look = MakeInput(inputs->transform(), "Look");
  AddDirection(look, "Mouse", "Mouse X", "Mouse X", "Mouse Y", "Mouse Y");
  GameObject* fire = MakeInput(inputs->transform(), "Fire");
  AddButton(fire, "Mouse", "MouseLeft");
  AddButton(fire, "Keyboard", "F");  // listed before the mouse: the filters' order counts, not the children's
  GameObject* off = MakeInput(inputs->transform(), "Off");
  AddButton(off, "Keyboard", "O");
  // Disabling the post-processor takes its input off the list, so four of the five are expected
  // below.
  off->GetComponent<QuietPostprocessor>()->SetEnabled(false);

  Frame();
  ASSERT_EQ(prompt->postprocessors.size(), 4u) << "the active post-processors below the switch, in order";

  // The filters are Keyboard, then Mouse. Movement and Jump have just a keyboard child, Look just
  // a mouse child, and Fire has both, joined by a space in filter order. For the gamepad, Look and
  // Fire have no matching child but keep their line, without a space after the equals sign.
  const std::string keyboardMouse = "Movement = A/D/S/W\nJump = Space\nLook = Mouse X/Mouse Y\nFire = F MouseLeft\n";
  const std::string gamepad = "Movement = leftStick/x/leftStick/y\nJump = buttonSouth\nLook =\nFire =\n";
  struct Case {
    Mode mode;
    std::string label;
  };
  // The order of the rows matters. Touchscreen expects the gamepad text because it leaves the
  // label of the row before it, and None likewise keeps the keyboard and mouse text.
  const Case cases[] = {
      {Mode::Keyboard, keyboardMouse}, {Mode::Gamepad, gamepad}, {Mode::Touchscreen, gamepad},  // not listened to
      {Mode::Mouse, keyboardMouse},    {Mode::None, keyboardMouse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Only the hub under Jump changes, yet the whole label is rewritten: one hub's switch sets the
    // filter for every line.
    SwitchHub(jump, c.mode);
    EXPECT_EQ(text->text(), c.label);
  }
}

TEST_F(WidgetsUiTest, EachDeviceClassAddsItsNamesOnlyWhenAllAreSet) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // that captured a local would not convert.
    void (*add)(GameObject* input);
    std::string line;
  };
  // A device adds either its full set of names or nothing, so a half-configured axis does not show
  // up as "/E". The last rows cover the lookup: the derived class is refused although its name is
  // set, and a keyboard under an intermediate "Devices" child is missed because only direct
  // children count.
  const Case cases[] = {
      {"button", [](GameObject* in) { AddButton(in, "Keyboard", "Space"); }, "X = Space\n"},
      {"button without a name", [](GameObject* in) { AddButton(in, "Keyboard", ""); }, "X =\n"},
      {"axis of two keys", [](GameObject* in) {
         auto* a = AddDevice<MechanicalAxisController>(in, "Keyboard");
         a->NegativeName = "Q";
         a->PositiveName = "E";
       }, "X = Q/E\n"},
      {"axis of one signed control", [](GameObject* in) {
         auto* a = AddDevice<MechanicalAxisController>(in, "Keyboard");
         a->NegativeName = a->PositiveName = "Mouse ScrollWheel";
       }, "X = Mouse ScrollWheel\n"},
      {"axis missing a name", [](GameObject* in) { AddDevice<MechanicalAxisController>(in, "Keyboard")->PositiveName = "E"; },
       "X =\n"},
      {"direction with one signed horizontal control", [](GameObject* in) {
         AddDirection(in, "Keyboard", "leftStick/x", "leftStick/x", "S", "W");
       }, "X = leftStick/x/S/W\n"},
      {"direction missing a name", [](GameObject* in) { AddDirection(in, "Keyboard", "A", "D", "", "W"); }, "X =\n"},
      {"a derived button class", [](GameObject* in) { AddDevice<DerivedButton>(in, "Keyboard")->Name = "Space"; }, "X =\n"},
      {"another device class", [](GameObject* in) { AddDevice<OtherDevice>(in, "Keyboard"); }, "X =\n"},
      {"a child of another kind only", [](GameObject* in) { AddButton(in, "Gamepad", "buttonSouth"); }, "X =\n"},
      {"a grandchild of the filter's name", [](GameObject* in) {
         GameObject* holder = GameObject::Create("Devices", in->transform());
         AddButton(holder, "Keyboard", "Space");
       }, "X =\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh World for each row keeps the layouts and inputs of earlier rows out of this one.
    World w;
    RectTransform* layout = RectTransform::Create("Layout");
    layout->gameObject()->AddComponent<LayoutSwitchUI>();
    auto* text = layout->gameObject()->AddComponent<Text>();
    auto* prompt = layout->gameObject()->AddComponent<MechanicalPromptsUI>();  // on the switch's own object
    GameObject* input = MakeInput(layout->transform(), "X");
    c.add(input);
    // The prompt needs a frame to find the switch and collect the post-processors before it is
    // asked for text.
    w.RunFrame(1.0f / 60.0f);
    // UpdatePrompts returns the text and also writes it to the Text component, so both are
    // compared.
    EXPECT_EQ(prompt->UpdatePrompts({"Keyboard"}), c.line);
    EXPECT_EQ(text->text(), c.line);
  }
}

TEST_F(WidgetsUiTest, APromptWithoutALayoutSwitchLogsAndShowsNothing) {
  RectTransform* panel = RectTransform::Create("Panel");
  auto* text = panel->gameObject()->AddComponent<Text>();
  // Starts with text in place, so that an empty label afterwards proves it was cleared and not
  // merely left unset.
  text->SetText("stale");
  auto* prompt = panel->gameObject()->AddComponent<MechanicalPromptsUI>();
  // This input is complete and would give "Jump = Space" under a switch, so the empty result comes
  // from the missing switch alone.
  GameObject* jump = MakeInput(panel->transform(), "Jump");
  AddButton(jump, "Keyboard", "Space");

  LogCapture log;
  Frame();
  EXPECT_EQ(log.Count(LogLevel::Error, "LayoutSwitchUI"), 1);
  EXPECT_EQ(text->text(), "");
  // A direct call after the failed start must also give an empty string, not list what lies below
  // the panel.
  EXPECT_EQ(prompt->UpdatePrompts({"Keyboard", "Mouse"}), "");
  EXPECT_EQ(text->text(), "");
  Frame(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "LayoutSwitchUI"), 1) << "said once";
}

// --- Rectangle follower -------------------------------------------------------------------------

TEST_F(WidgetsUiTest, ConstraintRectCopiesItsSourceEveryFrame) {
  Canvas* canvas = MakeCanvas();
  auto* canvasRect = canvas->gameObject()->GetComponent<RectTransform>();
  RectTransform* holderA = RectTransform::Create("A", canvasRect);
  RectTransform* source = RectTransform::Create("Source", holderA);
  source->SetAnchors({0.2f, 0.3f}, {0.6f, 0.9f});
  source->SetSizeDelta({40, -20});
  source->SetAnchoredPosition({15, -7});
  source->transform()->SetLocalPosition({source->transform()->localPosition().x, source->transform()->localPosition().y, 3});
  source->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
  // The two holders have different anchors, so the same local values put the rectangles in
  // different places. The follower copies the values, not the place on screen.
  RectTransform* holderB = RectTransform::Create("B", canvasRect);
  holderB->SetAnchors({0.5f, 0}, {1, 0.5f});
  RectTransform* follower = RectTransform::Create("Follower", holderB);
  follower->SetPivot({0, 0});
  auto* constraint = follower->gameObject()->AddComponent<ConstraintRectUI>();
  // The target was not assigned: by default the component moves the rectangle it sits on.
  ASSERT_EQ(constraint->target.Get(), follower);

  // Reads the source at the time of each call, so it must not be called once the source is
  // destroyed.
  auto expectCopied = [&] {
    EXPECT_EQ(follower->anchorMin(), source->anchorMin());
    EXPECT_EQ(follower->anchorMax(), source->anchorMax());
    EXPECT_EQ(follower->sizeDelta(), source->sizeDelta());
    EXPECT_EQ(follower->anchoredPosition(), source->anchoredPosition());
    // Only z is compared. Local x and y also depend on the parent's rectangle and the pivot, and
    // both differ between the two.
    EXPECT_FLOAT_EQ(follower->transform()->localPosition().z, source->transform()->localPosition().z);
    // The angle is used because a quaternion and its negation are the same rotation, so comparing
    // components could fail for equal turns.
    EXPECT_LT(Quaternion::Angle(follower->transform()->localRotation(), source->transform()->localRotation()), 0.01f);
  };
  Frame();
  EXPECT_EQ(follower->anchorMin(), Vector2(0.5f, 0.5f)) << "without a source nothing moves";
  constraint->Source = source;
  Frame();
  expectCopied();
  EXPECT_EQ(follower->pivot(), Vector2(0, 0)) << "the pivot is its own";

  // A second set of values, stretched and turned the other way, shows that copying goes on and is
  // not done once when the source is assigned.
  source->SetAnchoredPosition({-30, 12});
  source->SetAnchors({0, 0}, {1, 1});
  source->transform()->SetLocalRotation(Quaternion::Euler(0, 0, -45));
  Frame();
  expectCopied();
  Object::DestroyImmediate(source->gameObject());
  Frame();  // a source gone leaves the rectangle where it was
  // The last copied position stays; a dead source neither resets the follower nor moves it.
  EXPECT_EQ(follower->anchoredPosition(), Vector2(-30, 12));
}

// --- Random gravity -------------------------------------------------------------------------------

namespace {

CharacterGravityPhysicsExample* MakeGravityExample(float period) {
  // Built inactive so that the period, the body and the constant force are there before the
  // example starts; the first pick may depend on the period.
  GameObject* go = GameObject::Create("Gravity", nullptr, false);
  auto* body = go->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  // A kinematic body is not moved by forces, and gravity is off as well, so the constant force is
  // just a value for the tests to read and the example to follow.
  body->SetIsKinematic(true);
  go->AddComponent<ConstantForce>();
  auto* example = go->AddComponent<CharacterGravityPhysicsExample>();
  example->GUpdatePeriod = period;
  go->SetActive(true);
  return example;
}

}  // namespace

TEST_F(WidgetsUiTest, GravityExamplePicksFromAllSevenDirectionsOncePerPeriod) {
  // A fixed seed makes the draws the same on every run, so the statistical bounds below cannot
  // fail by chance.
  Random::InitState(21);
  CharacterGravityPhysicsExample* example = MakeGravityExample(0.1f);
  const std::vector<Vector3> directions = example->GDirections;
  ASSERT_EQ(directions.size(), 7u);
  Frame();
  ASSERT_TRUE(example->force);

  // Holds one direction index per frame, not per draw. With 1200 frames and seven directions,
  // about 171 frames are expected for each, so the bound of 60 leaves wide room.
  std::multiset<int> framesWith;
  Vector3 last = example->force->force();
  int changes = 0;
  // A period of 0.1 s is 6 frames at 1/60 s.
  for (int i = 0; i < 6 * 200; ++i) {  // about 200 periods
    Frame();
    const Vector3 now = example->force->force();
    // Exact comparison works because the force is expected to be a listed direction as it stands,
    // not scaled or blended. An index past the end would otherwise be counted, hence the ASSERT.
    auto it = std::find(directions.begin(), directions.end(), now);
    ASSERT_NE(it, directions.end()) << "every force is one of the directions";
    framesWith.insert(static_cast<int>(it - directions.begin()));
    // Drawing the same direction twice in a row does not count as a change. With seven equally
    // likely directions that happens about once in seven, so some 171 changes are expected from
    // 200 draws, well inside the bounds of 100 and 201.
    if (now != last) ++changes;
    last = now;
  }
  for (int d = 0; d < 7; ++d)
    EXPECT_GE(framesWith.count(d), 60u) << "direction " << d << " is drawn about a seventh of the time";
  EXPECT_LE(changes, 201) << "at most one new force a period";
  EXPECT_GE(changes, 100) << "a new draw every period";
}

TEST_F(WidgetsUiTest, GravityExampleTurnsTheUpAxisAgainstTheForce) {
  struct Case {
    Vector3 force;
    bool ignore;
    Vector3 finalUp;
  };
  // The up axis should end opposite to the force. The second row needs a half turn, where the two
  // directions alone do not fix the axis to turn about. In the last two rows the force is zero or
  // too small to give a direction, so up stays as it is.
  const Case cases[] = {
      {{1000, 0, 0}, false, {-1, 0, 0}},
      {{0, 1000, 0}, false, {0, -1, 0}},  // straight against the current up
      {{0, 0, -1000}, false, {0, 0, 1}},
      {{0, 0, 0}, true, {0, 1, 0}},
      {{0, 5e-6f, 0}, true, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.force.x << "," << c.force.y << "," << c.force.z);
    World w;
    // With such a long period no new pick falls within the 42 frames of a case, so the force set
    // by hand below is not overwritten.
    CharacterGravityPhysicsExample* example = MakeGravityExample(1000);  // one pick, at the start
    w.RunFrame(1.0f / 60.0f);
    ASSERT_TRUE(example->force);
    example->force->SetForce(c.force);
    EXPECT_EQ(example->IgnoreGravity(), c.ignore);
    Transform* t = example->transform();
    // The first frame may already have turned the object towards the force it picked, so the start
    // is put back to a known rotation before the angle is measured.
    t->SetRotation(Quaternion::identity);
    const float startAngle = Vector3::Angle(t->up(), c.finalUp);
    w.RunFrame(1.0f / 60.0f);
    if (!c.ignore) {
      // From 90 degrees one frame leaves 63, and from 180 it leaves 126.
      EXPECT_NEAR(Vector3::Angle(t->up(), c.finalUp), startAngle * (1 - 0.3f), 0.5f) << "30% of the turn a frame";
    }
    // Each frame keeps 70% of the angle, so after 41 frames even 180 degrees is down to about
    // 0.0001, far below the limit. In the ignored rows the same frames show that up does not
    // drift.
    for (int i = 0; i < 40; ++i) w.RunFrame(1.0f / 60.0f);
    EXPECT_LT(Vector3::Angle(t->up(), c.finalUp), 0.5f);
  }
}
