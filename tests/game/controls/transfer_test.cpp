// Input transfer between two avatars: the names both share, mirroring by mode, and undoing what a
// connection wrote when it ends (also when the other avatar was destroyed).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/input_transfer_controller.h"
#include "tests/support/scripted_world_fixture.h"

using namespace engine;
using game::AvatarOverallInput;
using game::InputTransferController;
using TransferMode = InputTransferController::TransferMode;
using Type = AvatarOverallInput::InputType;
using Virtual = AvatarOverallInput::VirtualInputComponent;

namespace {

// The order of these rows becomes the order of the avatar's Inputs, and the connection test
// depends on that order.
struct Named {
  const char* name;
  Type type;
};

// The component is added first and the rows are pushed afterwards, so the list is still empty
// while AddComponent runs. Only name and type vary; the rest of each entry starts empty, zero or
// false.
AvatarOverallInput* MakeAvatar(const char* objectName, std::vector<Named> inputs) {
  auto* avatar = GameObject::Create(objectName)->AddComponent<AvatarOverallInput>();
  for (const Named& n : inputs) avatar->Inputs.push_back({n.name, {n.type, {}, 0, {}, {}, false}});
  return avatar;
}

// Counts press and release events of one button; the counts outlive this (listeners stay on).
struct ButtonEvents {
  struct Counts {
    int presses = 0, releases = 0;
  };
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();
  explicit ButtonEvents(Virtual* button) {
    // Each lambda holds its own copy of the shared pointer. Capturing `this` would dangle, because
    // the tests make a ButtonEvents inside a loop pass while the button lives on with its
    // listeners.
    button->OnPress.AddListener([c = counts] { ++c->presses; });
    button->OnRelease.AddListener([c = counts] { ++c->releases; });
  }
  int presses() const { return counts->presses; }
  int releases() const { return counts->releases; }
};

// Needs an avatar with all three shared names, since the result of Find is used unchecked. Jump
// goes through its setter, which can raise events, while the other two are plain fields. The
// values are exact in binary, so a mirrored Direction can be compared with ==.
void Fill(AvatarOverallInput* a) {
  a->Find("Jump")->SetIsPressed(true);
  a->Find("Movement")->Direction = {0.25f, -1.0f};
  a->Find("Throttle")->Axis = 0.5f;
}

}  // namespace

class Transfer : public test::ScriptedWorldTest {
 protected:
  // This avatar: Jump, Movement, Look, Throttle. The other: Throttle, Jump, Exit, Movement.
  void SetUp() override {
    ScriptedWorldTest::SetUp();
    // The two lists differ in order, and each has a name the other lacks (Look here, Exit there).
    // Following the other avatar's order would give Throttle, Jump, Movement, so the expected list
    // tells the two orders apart.
    self = MakeAvatar("Vehicle", {{"Jump", Type::Button},
                                  {"Movement", Type::Direction},
                                  {"Look", Type::Direction},
                                  {"Throttle", Type::Axis}});
    transfer = self->gameObject()->AddComponent<InputTransferController>();
    other = MakeAvatar("Driver", {{"Throttle", Type::Axis},
                                  {"Jump", Type::Button},
                                  {"Exit", Type::Button},
                                  {"Movement", Type::Direction}});
  }
  AvatarOverallInput* self = nullptr;
  AvatarOverallInput* other = nullptr;
  InputTransferController* transfer = nullptr;
};

TEST_F(Transfer, ConnectsTheSharedNamesInThisAvatarsOrderAndOnlyForAnotherAvatar) {
  EXPECT_FALSE(transfer->enabled()) << "disabled until connected";
  EXPECT_EQ(transfer->thisAvatar.Get(), self);

  transfer->SetOtherAvatar(other);
  EXPECT_TRUE(transfer->enabled());
  EXPECT_EQ(transfer->ConnectedInputs, (std::vector<std::string>{"Jump", "Movement", "Throttle"}));

  struct Case {
    AvatarOverallInput* value;
    bool enabled;
  };
  // The rows run on one transfer that is already connected, so each is a transition: other to self
  // disables, self to other enables, other to null disables. The getter must return the value
  // given even when it is this avatar and nothing is connected.
  for (const Case& c : {Case{self, false}, Case{other, true}, Case{nullptr, false}}) {
    transfer->SetOtherAvatar(c.value);
    EXPECT_EQ(transfer->otherAvatar(), c.value);
    EXPECT_EQ(transfer->enabled(), c.enabled);
  }
}

TEST_F(Transfer, MirrorsEachFrameFromSourceToDestinationByMode) {
  for (TransferMode mode : {TransferMode::Send, TransferMode::Receive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    AvatarOverallInput* source = mode == TransferMode::Send ? self : other;
    AvatarOverallInput* destination = mode == TransferMode::Send ? other : self;
    transfer->mode = mode;
    transfer->SetOtherAvatar(other);
    // Attached after connecting and before the source is filled, so the counts cover just what
    // mirroring does to the destination.
    ButtonEvents jump(destination->Find("Jump"));
    Fill(source);
    // Two frames with the button held: writing the same state again in the second frame must not
    // raise a second press.
    Frame(2);
    EXPECT_TRUE(destination->Find("Jump")->isPressed());
    EXPECT_EQ(destination->Find("Movement")->Direction, Vector2(0.25f, -1.0f));
    EXPECT_FLOAT_EQ(destination->Find("Throttle")->Axis, 0.5f);
    EXPECT_EQ(jump.presses(), 1) << "the state goes through the button property, once";
    source->Find("Jump")->SetIsPressed(false);
    Frame();
    EXPECT_EQ(jump.releases(), 1);
    // Disconnecting comes before the source is cleared. The next pass swaps the roles, so a value
    // left on either avatar would look like a mirrored one.
    transfer->SetOtherAvatar(nullptr);
    source->Find("Movement")->Direction = {};
    source->Find("Throttle")->Axis = 0;
  }
}

TEST_F(Transfer, DisconnectingReleasesAndZeroesTheDestinationOnly) {
  for (TransferMode mode : {TransferMode::Send, TransferMode::Receive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    AvatarOverallInput* source = mode == TransferMode::Send ? self : other;
    AvatarOverallInput* destination = mode == TransferMode::Send ? other : self;
    transfer->mode = mode;
    transfer->SetOtherAvatar(other);
    Fill(source);
    Frame();
    // Attached after the mirrored press, so the release count starts at zero and the press is left
    // out.
    ButtonEvents jump(destination->Find("Jump"));

    // If this call dropped the connection and made it anew, the button would be released here, and
    // the count of one release checked below would be off as well.
    transfer->SetOtherAvatar(other);
    EXPECT_TRUE(destination->Find("Jump")->isPressed()) << "connecting the same avatar again changes nothing";

    transfer->SetOtherAvatar(nullptr);
    // No frame has run since the disconnect, so the release and the zeroing must happen inside
    // SetOtherAvatar itself.
    EXPECT_EQ(jump.releases(), 1);
    EXPECT_FALSE(destination->Find("Jump")->isPressed());
    EXPECT_EQ(destination->Find("Movement")->Direction, Vector2());
    EXPECT_EQ(destination->Find("Throttle")->Axis, 0.0f);
    EXPECT_TRUE(source->Find("Jump")->isPressed()) << "the source keeps its own state";
    EXPECT_FLOAT_EQ(source->Find("Throttle")->Axis, 0.5f);
    // The source still holds 0.5 on Throttle, so a connection that lived on would write it back in
    // this frame.
    Frame();
    EXPECT_EQ(destination->Find("Throttle")->Axis, 0.0f) << "no longer mirrored";
    source->Find("Jump")->SetIsPressed(false);
    source->Find("Movement")->Direction = {};
    source->Find("Throttle")->Axis = 0;
  }
}

TEST_F(Transfer, ADestroyedOtherAvatarIsLetGoSafely) {
  // Sending: the old destination is gone, so a new avatar simply connects.
  transfer->mode = TransferMode::Send;
  transfer->SetOtherAvatar(other);
  Frame();
  // No frame runs between this and the next connect, so SetOtherAvatar itself has to cope with an
  // old destination that is gone.
  Object::DestroyImmediate(other->gameObject());
  // Sharing Movement alone shows that Jump and Throttle from the former connection are dropped
  // from ConnectedInputs.
  AvatarOverallInput* next = MakeAvatar("Next", {{"Movement", Type::Direction}});
  transfer->SetOtherAvatar(next);
  EXPECT_EQ(transfer->ConnectedInputs, (std::vector<std::string>{"Movement"}));
  EXPECT_TRUE(transfer->enabled());

  // Receiving: this avatar is released when the one it mirrored disappears.
  transfer->SetOtherAvatar(nullptr);
  transfer->mode = TransferMode::Receive;
  AvatarOverallInput* driver = MakeAvatar("Driver2", {{"Jump", Type::Button}, {"Throttle", Type::Axis}});
  transfer->SetOtherAvatar(driver);
  driver->Find("Jump")->SetIsPressed(true);
  driver->Find("Throttle")->Axis = -1.0f;
  Frame();
  ASSERT_TRUE(self->Find("Jump")->isPressed());
  ButtonEvents jump(self->Find("Jump"));
  Object::DestroyImmediate(driver->gameObject());
  // Here the loss is noticed by running a frame, not by a call to SetOtherAvatar: that one frame
  // releases the button, zeroes the axis, disables the transfer and clears the other avatar.
  Frame();
  EXPECT_EQ(jump.releases(), 1);
  EXPECT_EQ(self->Find("Throttle")->Axis, 0.0f);
  EXPECT_FALSE(transfer->enabled());
  EXPECT_EQ(transfer->otherAvatar(), nullptr);
}
