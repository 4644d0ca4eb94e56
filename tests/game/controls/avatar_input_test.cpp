// Avatar inputs: press and release fire once per change, the player flag, and the input map.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "game/controls/avatar_overall_input.h"

using namespace engine;
using game::AvatarOverallInput;

TEST(AvatarInput, ButtonEventsFireOncePerChangeBeforeTheStateIsStored) {
  AvatarOverallInput::VirtualInputComponent button;
  int presses = 0, releases = 0;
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
  avatar->SetHasPlayer(false);
  EXPECT_EQ(enters + exits, 0) << "writing the current value raises nothing";
  avatar->SetHasPlayer(true);
  avatar->SetHasPlayer(true);
  avatar->SetHasPlayer(false);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);

  avatar->Inputs.push_back({"Jump", {}});
  avatar->Inputs.push_back({"Movement", {AvatarOverallInput::InputType::Direction, {}, 0, {}, {}, false}});
  AvatarOverallInput::VirtualInputComponent* jump = avatar->Find("Jump");
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(avatar->Find("Jump"), jump) << "every reader gets the same object";
  avatar->Inputs.push_back({"Interact", {}});
  LogCapture log;
  EXPECT_EQ(avatar->Find("Interact"), nullptr) << "added after the first read";
  EXPECT_EQ(log.Count(LogLevel::Error, "Interact"), 1);
  EXPECT_EQ(avatar->inputs().size(), 2u);
}
