// Interaction: focus by looking, active and inactive once for many senders, perform on the interact
// press, disabled receivers, the seat of a moving vehicle, the pick-up, and subscriptions that end
// with their owners.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/content_event.h"
#include "engine/json/json.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/avatar_seat_controller.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/controls_types.h"
#include "game/controls/interaction_receiver_controller.h"
#include "game/controls/interaction_sender_controller.h"
#include "game/controls/object_pickup_controller.h"
#include "tests/support/physics_fixture.h"

using namespace engine;
using game::AvatarOverallInput;
using game::AvatarSeatController;
using game::CameraCollisionController;
using game::InteractionReceiverController;
using game::InteractionSenderController;
using game::ObjectPickupController;

namespace {

/// What a receiver announced, in order: "focus A", "unfocus A", "perform A", and "active n" /
/// "inactive n" with n the senders listed at that moment. Attached after the receiver's first frame,
/// so its own listeners have run before these.
struct ReceiverLog {
  // Shared with the listeners, which may still run while the world is torn down after the test.
  std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
  // Counts are read inside the event, which shows the order of work: "active 0" means the event
  // came before the sender was listed, and "inactive 1" that it came before the last sender was
  // removed.
  void Attach(InteractionReceiverController* r) {
    auto who = [](InteractionSenderController* s) { return s ? s->gameObject()->name() : std::string("none"); };
    auto out = heard;
    r->OnSenderFocused.AddListener([out, who](InteractionSenderController* s) { out->push_back("focus " + who(s)); });
    r->OnSenderUnfocused.AddListener([out, who](InteractionSenderController* s) { out->push_back("unfocus " + who(s)); });
    r->OnInteractionActive.AddListener([out, r] { out->push_back(fmt::format("active {}", r->focusedSenders.size())); });
    r->OnInteractionInactive.AddListener([out, r] { out->push_back(fmt::format("inactive {}", r->focusedSenders.size())); });
    r->OnInteractionPerform.AddListener([out, who](InteractionSenderController* s) { out->push_back("perform " + who(s)); });
  }
  // Empties the shared vector in place, so the listeners go on writing to the same one and each
  // call returns only what was heard since the last.
  std::vector<std::string> Take() { return std::exchange(*heard, {}); }
};

/// A content-bound target of the perform event.
struct SenderProbe : Behaviour {
  std::vector<InteractionSenderController*> heard;
  void Heard(InteractionSenderController* sender) { heard.push_back(sender); }
  // The name given here is what a PersistentCall looks up, so it must match the `method` string in
  // the test that binds it.
  static void Reflect(TypeBuilder<SenderProbe>& t) { t.Method("Heard", &SenderProbe::Heard); }
};

/// A walking character: capsule body (no gravity, so it stays put), its avatar inputs, a sender on
/// the root and a head to cast from.
struct Character {
  GameObject* root = nullptr;
  AvatarOverallInput* input = nullptr;
  InteractionSenderController* sender = nullptr;
  Rigidbody* body = nullptr;
  Transform* head = nullptr;

  // Press and release follow each other with no step between them. The listeners run inside the
  // call, so a test can check the outcome right after it. The button must exist in the input's
  // list.
  void Press(const char* button) {
    input->Find(button)->SetIsPressed(true);
    input->Find(button)->SetIsPressed(false);
  }
};

class InteractionTest : public physics_test::PhysicsTest {
 protected:
  // Registration comes first because the tests bind a stored call by method name and read a
  // receiver from JSON, and both go through the reflected types.
  void SetUp() override {
    game::RegisterControlsTypes();
    TypeRegistry::Register<SenderProbe>("SenderProbe");
  }

  Character MakeCharacter(const char* name, Vector3 at) {
    Character c;
    c.root = GameObject::Create(name);
    c.root->transform()->SetPosition(at);
    // The inputs are listed before any frame runs, because the sender subscribes to "Interact" in
    // its first frame.
    c.input = c.root->AddComponent<AvatarOverallInput>();
    c.input->Inputs.push_back({"Interact", {}});
    c.input->Inputs.push_back({"Exit", {}});
    // Centre 1 and height 2 put the feet of the capsule at `at` and its top 2 above.
    c.root->AddComponent<CapsuleCollider>(Vector3(0, 1, 0), 0.4f, 2.0f);
    c.body = c.root->AddComponent<Rigidbody>();
    c.body->SetUseGravity(false);
    GameObject* head = GameObject::Create("Head");
    head->transform()->SetParent(c.root->transform(), false);
    // At 1.6 the head is level with the crates of most tests, so looking at their centres casts a
    // horizontal ray.
    head->transform()->SetLocalPosition({0, 1.6f, 0});
    c.head = head->transform();
    c.sender = c.root->AddComponent<InteractionSenderController>();
    c.sender->RayOrigin = c.head;
    return c;
  }

  /// A static box carrying a receiver.
  InteractionReceiverController* MakeReceiver(const char* name, Vector3 at, Vector3 size = {1, 1, 1}) {
    GameObject* go = StaticBox(at, size, 0, name);
    return go->AddComponent<InteractionReceiverController>();
  }
};

// Runs the same looks with a plain ray and with a thick one, since both kinds of cast must agree.
// The sender keeps track of the collider it hit apart from the receiver found for it.
TEST_F(InteractionTest, LookingFocusesTheReceiverHitAndLookingAwayUnfocusesIt) {
  for (float thickness : {0.0f, 0.2f}) {
    SCOPED_TRACE(thickness);
    Character c = MakeCharacter("Player", {0, 0, 0});
    c.sender->RayThickness = thickness;
    InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.6f, 2});
    // The near face is 7.5 from the head, which is beyond the sender's default reach.
    MakeReceiver("FarCrate", {0, 1.6f, -8});
    GameObject* wall = StaticBox({2, 1.6f, 0}, {1, 3, 3}, 0, "Wall");
    StaticBox({-2, 1.6f, 0}, {1, 3, 3}, 0, "Trigger")->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Looks at empty sky during the first frame, so nothing is focused yet when the log is
    // attached.
    c.input->LookPosition = {0, 50, 0};
    Steps(1);
    ReceiverLog log;
    log.Attach(crate);

    struct Step {
      const char* what;
      Vector3 look;
      InteractionReceiverController* receiver;
      const char* collider;
      std::vector<std::string> heard;
    };
    // Gaining focus gives "active 0" and then "focus"; losing it gives "inactive 1" and then
    // "unfocus". Moving to (0.2, 1.7, 2) still hits the crate and raises nothing, and going from
    // one empty look to the next is silent too.
    const Step steps[] = {
        {"the crate", {0, 1.6f, 2}, crate, "Crate", {"active 0", "focus Player"}},
        {"the crate again", {0.2f, 1.7f, 2}, crate, "Crate", {}},
        {"a wall without a receiver", {2, 1.6f, 0}, nullptr, "Wall", {"inactive 1", "unfocus Player"}},
        {"the crate from the wall", {0, 1.6f, 2}, crate, "Crate", {"active 0", "focus Player"}},
        {"through a trigger at nothing", {-2, 1.6f, 0}, nullptr, nullptr, {"inactive 1", "unfocus Player"}},
        {"a receiver out of reach", {0, 1.6f, -8}, nullptr, nullptr, {}},
        {"the sky", {0, 50, 2}, nullptr, nullptr, {}},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      c.input->LookPosition = s.look;
      Steps(1);
      EXPECT_EQ(c.sender->Receiver(), s.receiver);
      EXPECT_EQ(c.sender->HasReceiver(), s.receiver != nullptr);
      // The wall is reported as the collider though it has no receiver, so a collider alone does
      // not mean there is something to interact with.
      EXPECT_EQ(c.sender->receiverCollider ? c.sender->receiverCollider->name() : std::string("none"),
                s.collider ? s.collider : "none");
      EXPECT_EQ(log.Take(), s.heard);
      EXPECT_EQ(crate->IsFocusedBy(c.sender), s.receiver == crate);
    }
    // The second thickness builds the same scene again, so leftovers would be hit by its rays and
    // found by name in place of the new objects.
    for (GameObject* go : {c.root, crate->gameObject(), wall}) Object::DestroyImmediate(go);
    Object::DestroyImmediate(GameObject::Find("FarCrate"));
    Object::DestroyImmediate(GameObject::Find("Trigger"));
  }
}

TEST_F(InteractionTest, ARayFromBehindTheAvatarLooksPastItsOwnBody) {
  // A third-person view: the ray starts at the camera, behind the character's capsule.
  Character c = MakeCharacter("Player", {0, 0, 0});
  // The ray runs from z = -3 through the capsule, which spans z -0.4 to 0.4, to the crate's face
  // at z = 1.5. That is 4.5 away, within the ray length of 8.
  c.head->SetLocalPosition({0, 1.2f, -3});
  c.sender->RayLength = 8;
  InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.2f, 2});
  c.input->LookPosition = {0, 1.2f, 2};
  Steps(1);
  EXPECT_EQ(c.sender->Receiver(), crate);
  EXPECT_EQ(c.sender->receiverCollider->name(), "Crate");
}

// The receiver is active while at least one sender is listed: only the first focus and the last
// unfocus raise the active and inactive events, while each sender still gets its own focus and
// unfocus.
TEST_F(InteractionTest, TwoSendersMakeTheReceiverActiveOnceAndInactiveOnce) {
  Character a = MakeCharacter("A", {-1, 0, 0});
  Character b = MakeCharacter("B", {1, 0, 0});
  InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.6f, 2}, {3, 1, 1});
  const Vector3 atCrate(0, 1.6f, 2), away(0, 50, 0);
  a.input->LookPosition = b.input->LookPosition = away;
  Steps(1);
  ReceiverLog log;
  log.Attach(crate);

  a.input->LookPosition = atCrate;
  // Each sender gets its own step, which fixes the order in which the two focus events arrive.
  Steps(1);
  b.input->LookPosition = atCrate;
  Steps(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"active 0", "focus A", "focus B"}));
  ASSERT_EQ(crate->focusedSenders.size(), 2u);

  a.input->LookPosition = away;
  Steps(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"unfocus A"})) << "B still looks at it";
  b.input->LookPosition = away;
  Steps(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"inactive 1", "unfocus B"}));
  EXPECT_TRUE(crate->focusedSenders.empty());

  // Content raising the events out of turn changes nothing twice.
  crate->OnSenderFocused.Invoke(a.sender);
  // The log hears "focus A" twice because the event itself was raised twice, but the sender is
  // listed once and no second "active" follows.
  crate->OnSenderFocused.Invoke(a.sender);
  // B is not listed, so its unfocus neither removes A nor raises "inactive".
  crate->OnSenderUnfocused.Invoke(b.sender);
  EXPECT_EQ(crate->focusedSenders.size(), 1u);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"active 0", "focus A", "focus A", "unfocus B"}));
}

TEST_F(InteractionTest, MovingTheLookBetweenCollidersOfOneReceiverDoesNotRefocus) {
  Character c = MakeCharacter("Player", {0, 0, 0});
  GameObject* car = GameObject::Create("Car");
  car->transform()->SetPosition({0, 1.6f, 2});
  // The receiver sits on the parent and the colliders on its children, so the sender has to search
  // upwards from the collider it hits.
  auto* receiver = car->AddComponent<InteractionReceiverController>();
  // Each part is 1 wide, so the door covers x -1.1 to -0.1 and the bonnet 0.1 to 1.1. They do not
  // overlap, and each look hits just one of them.
  for (auto [name, x] : {std::pair{"Door", -0.6f}, std::pair{"Bonnet", 0.6f}}) {
    GameObject* part = GameObject::Create(name);
    part->transform()->SetParent(car->transform(), false);
    part->transform()->SetLocalPosition({x, 0, 0});
    part->AddComponent<BoxCollider>(Vector3::zero, Vector3(1, 1, 1));
  }
  c.input->LookPosition = {0, 50, 0};
  Steps(1);
  ReceiverLog log;
  log.Attach(receiver);
  for (auto [part, x] : {std::pair{"Door", -0.6f}, std::pair{"Bonnet", 0.6f}, std::pair{"Door", -0.6f}}) {
    c.input->LookPosition = {x, 1.6f, 2};
    Steps(1);
    EXPECT_EQ(c.sender->receiverCollider->name(), part);
    EXPECT_EQ(c.sender->Receiver(), receiver);
  }
  // Three looks, each at another collider than the one before, give a single focus: the focus
  // follows the receiver and not the collider.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"active 0", "focus Player"}));
}

TEST_F(InteractionTest, TheInteractPressPerformsOnTheFocusedReceiverOnly) {
  Character c = MakeCharacter("Player", {0, 0, 0});
  InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.6f, 2});
  auto* probe = GameObject::Create("Probe")->AddComponent<SenderProbe>();
  PersistentCall call;
  call.target = probe;
  call.method = "Heard";
  // A dynamic call passes on the argument of the event, which is how the probe receives the
  // sender.
  call.dynamic = true;
  ASSERT_TRUE(crate->OnInteractionPerform.AddCall(call)) << "content binds a method taking the sender";
  c.input->LookPosition = {0, 50, 0};
  Steps(1);
  ReceiverLog log;
  log.Attach(crate);

  struct Case {
    const char* what;
    Vector3 look;
    std::vector<std::string> heard;
  };
  // In the second row the focus events come from the step and "perform" from the press after it.
  // The first row presses with nothing focused and is dropped.
  const Case cases[] = {
      {"looking at nothing", {0, 50, 2}, {}},
      {"looking at the crate", {0, 1.6f, 2}, {"active 0", "focus Player", "perform Player"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.input->LookPosition = k.look;
    Steps(1);
    AvatarOverallInput::VirtualInputComponent* interact = c.input->Find("Interact");
    interact->SetIsPressed(true);
    interact->SetIsPressed(true);  // held: no second perform
    interact->SetIsPressed(false);
    EXPECT_EQ(log.Take(), k.heard);
  }
  // One entry after both rows: the press at nothing did not reach the probe, nor did the repeated
  // press while held.
  EXPECT_EQ(probe->heard, (std::vector<InteractionSenderController*>{c.sender}));
  c.Press("Exit");
  EXPECT_TRUE(log.Take().empty()) << "another button performs nothing";

  // Content locks the event: a press is dropped, not kept for later.
  Json stored;
  std::string why;
  // The JSON names only the lock, so reading it over the live receiver must leave the calls
  // already bound to the event alone.
  ASSERT_TRUE(ParseJson(R"({"OnInteractionPerform": {"Locked": true}})", stored, why)) << why;
  JsonReadContext ctx;
  ASSERT_TRUE(TypeOf<InteractionReceiverController>().ReadJson(crate, stored, ctx)) << ctx.error;
  c.Press("Interact");
  EXPECT_TRUE(log.Take().empty());
  crate->OnInteractionPerform.Locked = false;
  c.Press("Interact");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"perform Player"}));
  // The count is one from the table above and one after unlocking; the press made while locked is
  // missing.
  EXPECT_EQ(probe->heard.size(), 2u) << "the stored call stays bound";
}

// Disabling acts on both sides at different times. The receiver clears its list and raises
// "inactive" at once, while the senders notice only in their next step and then raise their own
// unfocus.
TEST_F(InteractionTest, ADisabledReceiverEndsItsFocusAndIsIgnoredUntilEnabled) {
  Character a = MakeCharacter("A", {-1, 0, 0});
  Character b = MakeCharacter("B", {1, 0, 0});
  InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.6f, 2}, {3, 1, 1});
  a.input->LookPosition = b.input->LookPosition = {0, 1.6f, 2};
  Steps(1);
  ReceiverLog log;
  log.Attach(crate);

  LogCapture cap;
  crate->SetEnabled(false);
  // The count is 0 here, unlike the usual 1, because the list is emptied before the event is
  // raised.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"inactive 0"})) << "once, though two senders focused it";
  EXPECT_TRUE(crate->focusedSenders.empty());
  EXPECT_EQ(cap.Count(LogLevel::Info, "Receiver has been disabled"), 1);

  Steps(1);
  EXPECT_FALSE(a.sender->HasReceiver()) << "senders drop a disabled receiver";
  EXPECT_FALSE(b.sender->HasReceiver());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"unfocus A", "unfocus B"}));
  EXPECT_TRUE(crate->focusedSenders.empty()) << "an unfocus of a dropped sender raises no second inactive";
  // A still looks at the crate, so only the disabled state keeps this press from performing.
  a.Press("Interact");
  Steps(2);
  EXPECT_TRUE(log.Take().empty()) << "a disabled receiver is neither focused nor performed on";

  crate->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"active 0", "focus A", "focus B"})) << "still in view: focused again";

  a.input->LookPosition = b.input->LookPosition = {0, 50, 2};
  Steps(1);
  // Throws away the events of looking away, so the check below hears only what disabling raises.
  log.Take();
  crate->SetEnabled(false);
  EXPECT_TRUE(log.Take().empty()) << "a receiver nobody focused raises nothing when disabled";
}

/// A moving vehicle: a body on the root with the camera collision list and its avatar inputs, and
/// a seat object whose own collider carries the receiver.
class SeatTest : public InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0, 3});
    vehicle = car->AddComponent<AvatarOverallInput>();
    // The seat is left by a button of the vehicle, so the "Exit" input belongs on the car and not
    // just on the character.
    vehicle->Inputs.push_back({"Exit", {}});
    car->AddComponent<CameraCollisionController>();
    carBody = car->AddComponent<Rigidbody>();
    carBody->SetUseGravity(false);
    carBody->SetMass(500);
    GameObject* hull = GameObject::Create("Hull");
    hull->transform()->SetParent(car->transform(), false);
    // In the world the hull covers z 4 to 5 and the seat z 2.5 to 3.5, so a character at the
    // origin hits the seat first.
    hull->transform()->SetLocalPosition({0, 0.5f, 1.5f});
    hull->AddComponent<BoxCollider>(Vector3::zero, Vector3(2, 1, 1));
    GameObject* seatObject = GameObject::Create("Seat");
    seatObject->transform()->SetParent(car->transform(), false);
    seatObject->transform()->SetLocalPosition({0, 1, 0});
    // The seat is turned, so a sitter parented by its local values instead of its world pose would
    // jump when it sits down.
    seatObject->transform()->SetLocalEulerAngles({0, 90, 0});
    seatObject->AddComponent<BoxCollider>(Vector3::zero, Vector3(1, 1, 1));
    receiver = seatObject->AddComponent<InteractionReceiverController>();
    seat = seatObject->AddComponent<AvatarSeatController>();
    // Linked before the first frame, in which the seat subscribes to the perform event of this
    // receiver.
    seat->InteractionReceiver = receiver;
    seat->OnEnter.AddListener([this] { heard.push_back("enter"); });
    seat->OnExit.AddListener([this] { heard.push_back("exit"); });
  }

  GameObject* car = nullptr;
  AvatarOverallInput* vehicle = nullptr;
  Rigidbody* carBody = nullptr;
  InteractionReceiverController* receiver = nullptr;
  AvatarSeatController* seat = nullptr;
  std::vector<std::string> heard;
};

// Sitting makes the character a child of the seat and takes its body out of the simulation;
// leaving undoes both and hands over the speed of the car.
TEST_F(SeatTest, ACharacterSitsDownRidesAlongAndLeavesWithTheVehiclesVelocity) {
  Character a = MakeCharacter("A", {0, 0, 0});
  Character b = MakeCharacter("B", {1, 0, 0});
  a.input->LookPosition = b.input->LookPosition = {0, 1, 3};
  Steps(1);
  ASSERT_EQ(a.sender->Receiver(), receiver);
  ASSERT_EQ(b.sender->Receiver(), receiver);

  // Read just before the press with no step in between, so any difference afterwards comes from
  // sitting down and not from motion.
  const Vector3 before = a.root->transform()->position();
  a.Press("Interact");
  EXPECT_EQ(heard, (std::vector<std::string>{"enter"}));
  EXPECT_EQ(a.root->transform()->parent(), seat->transform());
  EXPECT_LT((a.root->transform()->position() - before).magnitude(), 1e-4f) << "the world pose stays";
  // The sitter's capsule overlaps the car's colliders, so with a body still simulated the two
  // would push each other apart.
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_FALSE(a.body->detectCollisions());
  EXPECT_FALSE(carBody->isKinematic()) << "the vehicle's own body is left alone";

  // B still has the seat's receiver in focus, so the press does reach the seat, and the seat
  // itself turns it down.
  b.Press("Interact");
  EXPECT_EQ(heard.size(), 1u) << "an occupied seat takes nobody else";
  EXPECT_EQ(b.root->transform()->parent(), nullptr);
  EXPECT_EQ(seat->transform()->childCount(), 1);

  // The vehicle drives off with the sitter.
  carBody->SetVelocity({4, 0, 0});
  Steps(30);
  const Vector3 riding = a.root->transform()->position();
  // 30 steps of 0.02 s at speed 4 carry the sitter 2.4 along x, although its own kinematic body
  // has no speed of its own.
  EXPECT_NEAR(riding.x, before.x + 4 * 30 * 0.02f, 0.1f) << "the sitter rides along";

  const Vector3 atExit = a.root->transform()->position();
  vehicle->Find("Exit")->SetIsPressed(true);
  vehicle->Find("Exit")->SetIsPressed(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter", "exit"}));
  // The character goes to the level of the car in the tree, here the scene root, so it no longer
  // moves along with the vehicle.
  EXPECT_EQ(a.root->transform()->parent(), car->transform()->parent());
  EXPECT_LT((a.root->transform()->position() - atExit).magnitude(), 1e-4f);
  EXPECT_FALSE(a.body->isKinematic());
  EXPECT_TRUE(a.body->detectCollisions());
  EXPECT_NEAR(a.body->velocity().x, 4, 1e-3f) << "the vehicle's velocity is given to the character";
  EXPECT_FALSE(a.body->IsSleeping()) << "a body let out keeps moving";
  Steps(10);
  // Ten steps at speed 4 make 0.8, so the body really moves on with the velocity it was given.
  EXPECT_NEAR(a.root->transform()->position().x, atExit.x + 4 * 10 * 0.02f, 0.05f);

  vehicle->Find("Exit")->SetIsPressed(true);
  EXPECT_EQ(heard.size(), 2u) << "exit from an empty seat does nothing";
}

TEST_F(InteractionTest, APickUpFollowsItsSenderFromWhereItWas) {
  Character c = MakeCharacter("Player", {0, 0, 0});
  c.root->transform()->SetEulerAngles({0, 30, 0});
  // Physics must not shift the carrier, so that its only movement is the one set by hand below.
  c.body->SetIsKinematic(true);
  InteractionReceiverController* ball = MakeReceiver("Ball", {0, 1.6f, 2});
  // With both the carrier and the ball turned, the rotation check fails unless the world rotation
  // is kept on parenting.
  ball->transform()->SetEulerAngles({10, 20, 0});
  Rigidbody* ballBody = ball->gameObject()->AddComponent<Rigidbody>();
  ballBody->SetUseGravity(true);
  ball->gameObject()->AddComponent<ObjectPickupController>();
  c.input->LookPosition = {0, 1.6f, 2};
  Steps(1);
  ASSERT_EQ(c.sender->Receiver(), ball);

  // Taken after the step, because gravity has already begun to pull the ball down from its
  // starting place.
  const Vector3 position = ball->transform()->position();
  const Quaternion rotation = ball->transform()->rotation();
  c.Press("Interact");
  EXPECT_EQ(ball->transform()->parent(), c.root->transform());
  EXPECT_LT((ball->transform()->position() - position).magnitude(), 1e-4f);
  // The dot product of two unit rotations is 1 when they are equal, so this bound allows only
  // rounding.
  EXPECT_GT(Quaternion::Dot(ball->transform()->rotation(), rotation), 0.99999f);
  EXPECT_TRUE(ballBody->isKinematic()) << "carried, it does not fall off its carrier";

  c.root->transform()->SetPosition({3, 0, 0});
  Steps(30);
  // The ball must be off by exactly the carrier's 3 along x. In 30 steps a falling ball would have
  // dropped far beyond this tolerance.
  EXPECT_LT((ball->transform()->position() - (position + Vector3(3, 0, 0))).magnitude(), 1e-3f);

  // The body is released as soon as the parent changes; no step is needed before the check.
  ball->transform()->SetParent(nullptr, true);
  EXPECT_FALSE(ballBody->isKinematic()) << "taken off its carrier it falls again";
}

TEST_F(SeatTest, ADestroyedOwnerNoLongerListens) {
  // `make` returns the component to destroy, and `listeners` counts the subscriptions on the
  // events that component listens to.
  struct Case {
    const char* what;
    std::function<Component*(Character&)> make;
    std::function<int(Character&)> listeners;
  };
  // The fixture's own seat listens to this event as well, so the counts are compared with a
  // baseline and not with zero.
  auto performs = [this](Character&) { return receiver->OnInteractionPerform.listenerCount(); };
  // The order matters. The sender row runs first, and its steps give the fixture's seat its first
  // frame; otherwise that seat would subscribe during the seat row and spoil its baseline.
  const Case cases[] = {
      {"sender", [](Character& c) { return c.sender; },
       [](Character& c) { return c.input->Find("Interact")->OnPress.listenerCount(); }},
      {"seat",
       [this](Character&) {
         GameObject* second = GameObject::Create("SecondSeat");
         second->transform()->SetParent(car->transform(), false);
         auto* s = second->AddComponent<AvatarSeatController>();
         s->InteractionReceiver = receiver;
         return s;
       },
       [this, performs](Character& c) { return performs(c) + vehicle->Find("Exit")->OnPress.listenerCount(); }},
      {"pick-up", [this](Character&) { return receiver->gameObject()->AddComponent<ObjectPickupController>(); }, performs},
  };
  Character c = MakeCharacter("Player", {0, 0, 0});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Component* owner = k.make(c);
    // Read before the new component has had a frame, so its own subscriptions are not in the
    // baseline.
    const int live = k.listeners(c);
    Steps(1);
    EXPECT_GT(k.listeners(c), live) << "listening after its first frame";
    // Destroy takes effect during the next step, not at once, which is why a step runs before the
    // count is read again.
    Object::Destroy(owner);
    Steps(1);
    EXPECT_EQ(k.listeners(c), live) << "its subscriptions end with it";
  }
}

TEST_F(InteractionTest, ADestroyedSenderUnfocusesAndNoLongerPerforms) {
  Character c = MakeCharacter("Player", {0, 0, 0});
  InteractionReceiverController* crate = MakeReceiver("Crate", {0, 1.6f, 2});
  c.input->LookPosition = {0, 1.6f, 2};
  Steps(1);
  ReceiverLog log;
  log.Attach(crate);
  // Only the component goes. Its object stays, so the log can still read the name "Player" while
  // the sender takes its leave.
  Object::Destroy(c.sender);
  Steps(1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"inactive 1", "unfocus Player"}));
  // The avatar's input outlives the sender, so the press is still raised but no longer has a
  // listener that performs.
  c.Press("Interact");
  EXPECT_TRUE(log.Take().empty());
}

}  // namespace
