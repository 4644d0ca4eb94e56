// Avatar inputs: press and release fire once per change, the player flag, and the input map
// sharing the list's own objects (also in copies).
#include <functional>

#include <gtest/gtest.h>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/controls_types.h"

using namespace engine;
using game::AvatarOverallInput;
using Input = AvatarOverallInput::VirtualInputComponent;

// The table holds running totals, so each row shows whether its own write raised an event. The
// second true leaves presses at 1, the second false leaves releases at 1, and the last true brings
// presses to 2.
TEST(AvatarInput, ButtonEventsFireOncePerChangeBeforeTheStateIsStored) {
  AvatarOverallInput::VirtualInputComponent button;
  int presses = 0, releases = 0;
  // Starts as true so that the final check passes only if the press listener ran and read the old,
  // unpressed state.
  bool stateDuringPress = true;
  button.OnPress.AddListener([&] {
    ++presses;
    stateDuringPress = button.isPressed();
  });
  button.OnRelease.AddListener([&] { ++releases; });
  struct Step {
    bool write;
    int presses, releases;
  };
  const Step steps[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 1}, {false, 1, 1}, {true, 2, 1}};
  for (const Step& s : steps) {
    button.SetIsPressed(s.write);
    EXPECT_EQ(presses, s.presses);
    EXPECT_EQ(releases, s.releases);
    EXPECT_EQ(button.isPressed(), s.write);
  }
  EXPECT_FALSE(stateDuringPress) << "listeners see the old state";
}

TEST(AvatarInput, PlayerFlagAndTheMapBuiltOnFirstRead) {
  World world;
  auto* avatar = GameObject::Create("Avatar")->AddComponent<AvatarOverallInput>();
  int enters = 0, exits = 0;
  avatar->OnPlayerEnter.AddListener([&] { ++enters; });
  avatar->OnPlayerExit.AddListener([&] { ++exits; });
  // A new avatar has no player, so false is already the current value. Summing both counters
  // catches an event of either kind.
  avatar->SetHasPlayer(false);
  EXPECT_EQ(enters + exits, 0) << "writing the current value raises nothing";
  avatar->SetHasPlayer(true);
  avatar->SetHasPlayer(true);
  avatar->SetHasPlayer(false);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);

  // Inputs must be in the list before the first Find, because that read builds the map and later
  // additions are not picked up.
  avatar->Inputs.push_back({"Jump", {}});
  avatar->Inputs.push_back({"Movement", {AvatarOverallInput::InputType::Direction, {}, 0, {}, {}, false}});
  AvatarOverallInput::VirtualInputComponent* jump = avatar->Find("Jump");
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(avatar->Find("Jump"), jump) << "every reader gets the same object";
  avatar->Inputs.push_back({"Interact", {}});
  // Opened just before the failing lookup, so the one error counted is the one Find logs when it
  // returns null for an unmapped name.
  LogCapture log;
  EXPECT_EQ(avatar->Find("Interact"), nullptr) << "added after the first read";
  EXPECT_EQ(log.Count(LogLevel::Error, "Interact"), 1);
  // The list now has three entries, but the map still holds the two that were present at the first
  // read.
  EXPECT_EQ(avatar->inputs().size(), 2u);
}

namespace {

// The caller needs a live World. Jump is entry 0 and Movement entry 1, and the tests below index
// the list by those positions. No Find is made here, so the avatar is returned with its map still
// unbuilt.
AvatarOverallInput* MakeAvatar() {
  auto* avatar = GameObject::Create("Avatar")->AddComponent<AvatarOverallInput>();
  avatar->Inputs.push_back({"Jump", {}});
  avatar->Inputs.push_back({"Movement", {AvatarOverallInput::InputType::Direction, {}, 0, {}, {}, false}});
  return avatar;
}

}  // namespace

TEST(AvatarInput, TheMapAndTheListShareOneObjectPerInput) {
  struct Case {
    const char* name;
    // Both accessors return references. A copy would take the write or the listener on a temporary
    // and prove nothing about sharing.
    std::function<Input&(AvatarOverallInput*)> writer, reader;
  };
  // The return type is spelled out because a lambda's deduced return type drops the reference and
  // would yield a copy of the input.
  auto viaMap = [](AvatarOverallInput* a) -> Input& { return *a->Find("Movement"); };
  auto viaList = [](AvatarOverallInput* a) -> Input& { return a->Inputs[1].value; };
  auto viaInputs = [](AvatarOverallInput* a) -> Input& { return *a->inputs().at("Movement"); };
  const Case cases[] = {{"map to list", viaMap, viaList}, {"list to map", viaList, viaMap}, {"list to inputs()", viaList, viaInputs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    AvatarOverallInput* avatar = MakeAvatar();
    int presses = 0, releases = 0;
    // In the "map to list" case the map does not exist yet. It is built by the writer's first Find
    // below, so this listener also has to survive the building.
    c.reader(avatar).OnPress.AddListener([&] { ++presses; });
    c.reader(avatar).OnRelease.AddListener([&] { ++releases; });
    c.writer(avatar).Direction = Vector2(0.5f, -1);
    c.writer(avatar).Axis = 0.25f;
    c.writer(avatar).SetIsPressed(true);
    EXPECT_EQ(presses, 1) << "a listener on the reader's object hears the writer";
    EXPECT_TRUE(c.reader(avatar).isPressed());
    EXPECT_EQ(c.reader(avatar).Direction, Vector2(0.5f, -1));
    EXPECT_EQ(c.reader(avatar).Axis, 0.25f);
    c.writer(avatar).SetIsPressed(false);
    EXPECT_EQ(releases, 1);
    // Equal addresses rule out two objects that are merely kept in step.
    EXPECT_EQ(&c.writer(avatar), &c.reader(avatar));
  }
}

TEST(AvatarInput, MapEntriesStayValidAsTheListGrowsAndFollowAReplacedList) {
  World world;
  AvatarOverallInput* avatar = MakeAvatar();
  Input* jump = avatar->Find("Jump");
  ASSERT_NE(jump, nullptr);
  // The map holds pointers into the list, so a container that moved its entries while growing
  // would leave them dangling. A thousand additions would make a contiguous array reallocate many
  // times.
  for (int i = 0; i < 1000; ++i) avatar->Inputs.push_back({"Extra", {}});
  EXPECT_EQ(avatar->Find("Jump"), jump);
  EXPECT_EQ(&avatar->Inputs.front().value, jump) << "growing the list keeps its entries in place";

  // Unlike an addition, assigning a whole list must rebuild the map, since the old pointers refer
  // to entries that are gone.
  avatar->Inputs = {{"Fire", {}}};
  Input* fire = avatar->Find("Fire");
  ASSERT_NE(fire, nullptr) << "a replaced list is mapped again";
  EXPECT_EQ(fire, &avatar->Inputs.front().value);
  LogCapture log;
  EXPECT_EQ(avatar->Find("Jump"), nullptr) << "nothing left pointing into the old list";
  EXPECT_EQ(avatar->inputs().size(), 1u);
}

TEST(AvatarInput, CopiesMapTheirOwnInputs) {
  World world;
  // The template names its component by text, so the types are registered before it is parsed and
  // instantiated.
  game::RegisterControlsTypes();
  AvatarOverallInput* original = MakeAvatar();
  int originalPresses = 0;
  // This Find builds the original's map before it is cloned. A clone that took over the pointers
  // would then reach the original's inputs.
  original->Find("Jump")->OnPress.AddListener([&] { ++originalPresses; });

  auto tmpl = Template::Parse(R"({ "name": "Avatar", "components": [ { "type": "AvatarOverallInput", "fields": {
      "Inputs": [ { "key": "Jump", "value": {} }, { "key": "Movement", "value": { "Type": 2 } } ] } } ] })",
                              "avatar template");
  ASSERT_TRUE(tmpl);
  AvatarOverallInput* fromTemplate[2] = {};
  // The loop variable is a reference to the array slot; a plain pointer would leave both slots
  // null.
  for (auto*& copy : fromTemplate) {
    GameObject* go = Instantiate(*tmpl);
    ASSERT_NE(go, nullptr);
    copy = go->GetComponent<AvatarOverallInput>();
    ASSERT_NE(copy, nullptr);
  }
  // Covers both ways to get a copy: cloning a live avatar whose map is built, and instantiating
  // one template twice.
  AvatarOverallInput* copies[] = {Instantiate(original), fromTemplate[0], fromTemplate[1]};
  for (AvatarOverallInput* copy : copies) {
    ASSERT_NE(copy, nullptr);
    SCOPED_TRACE(copy->gameObject()->instanceId());
    ASSERT_EQ(copy->Inputs.size(), 2u);
    EXPECT_EQ(copy->Inputs[1].value.Type, AvatarOverallInput::InputType::Direction);
    Input* jump = copy->Find("Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump, &copy->Inputs[0].value) << "the copy's map points into the copy's own list";
    int presses = 0;
    copy->Inputs[0].value.OnPress.AddListener([&] { ++presses; });
    jump->SetIsPressed(true);
    EXPECT_EQ(presses, 1);
  }
  // Two instances of one template must not share inputs through the template either.
  EXPECT_NE(fromTemplate[0]->Find("Jump"), fromTemplate[1]->Find("Jump"));
  EXPECT_FALSE(original->Find("Jump")->isPressed());
  EXPECT_EQ(originalPresses, 0) << "presses on copies never reach the original";
}
