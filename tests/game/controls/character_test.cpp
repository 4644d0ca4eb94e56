// The basic character on real physics: the ground probe, landing and leaving a ledge, walking along
// the view's yaw, and jumping only from the ground.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/physics_fixture.h"

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/character_basic_controller.h"

using namespace engine;
using game::AvatarOverallInput;
using game::CharacterBasicController;

namespace {

constexpr float kCapsuleRadius = 0.3f;
constexpr float kCapsuleHeight = 1.8f;

/// A capsule character standing on its object's origin, with the avatar inputs it reads and a
/// trace of its landing events.
struct Character {
  GameObject* go = nullptr;
  Rigidbody* body = nullptr;
  AvatarOverallInput* avatar = nullptr;
  CharacterBasicController* controller = nullptr;
  std::string events;  // 'L' per OnLand, 'A' per OnAirborne

  // The lookup dereferences its result, so both accessors need the inputs that MakeCharacter
  // pushes under exactly these names.
  AvatarOverallInput::VirtualInputComponent& movement() { return *avatar->Find("Movement"); }
  AvatarOverallInput::VirtualInputComponent& jump() { return *avatar->Find("Jump"); }
  Vector3 feet() const { return go->transform()->position(); }
};

/// Built inactive and switched on once whole, as an instantiated template is.
void MakeCharacter(Character& c, Vector3 feet, bool gravity = true) {
  c.go = GameObject::Create("Character", nullptr, false);
  c.go->transform()->SetPosition(feet);
  // The centre sits at half the height, 0.9, so the capsule spans 0 to 1.8 above the origin and
  // the object's position is where the feet are.
  c.go->AddComponent<CapsuleCollider>(Vector3(0, kCapsuleHeight / 2, 0), kCapsuleRadius, kCapsuleHeight);
  c.body = c.go->AddComponent<Rigidbody>();
  // Contacts and falls must not tip the capsule over; its heading comes from the look rotation.
  c.body->SetConstraints(kFreezeRotation);
  c.body->SetUseGravity(gravity);
  c.avatar = c.go->AddComponent<AvatarOverallInput>();
  c.avatar->Inputs.push_back({"Movement", {AvatarOverallInput::InputType::Direction, {}, 0, {}, {}, false}});
  c.avatar->Inputs.push_back({"Jump", {}});
  c.controller = c.go->AddComponent<CharacterBasicController>();
  // Both listeners hold a reference to the caller's struct, so a Character must stay at one
  // address while they can fire. They are added before activation so that the first landing is
  // traced too.
  c.controller->OnLand.AddListener([&c] { c.events += 'L'; });
  c.controller->OnAirborne.AddListener([&c] { c.events += 'A'; });
  c.go->SetActive(true);
}

// The case tables use captureless lambdas that reach the helpers through a CharacterTest
// reference, which needs the helpers to be public here.
class CharacterTest : public physics_test::PhysicsTest {
 public:
  // For the case tables, which build each case in a world of its own.
  using PhysicsTest::DynamicBox;
  using PhysicsTest::StaticBox;
};

}  // namespace

TEST_F(CharacterTest, GroundProbeCountsOnlySolidGroundOfOthersWithinReach) {
  // The character hovers (no gravity) with its feet at y = 1; what lies below decides.
  struct Case {
    const char* name;
    bool grounded;
    void (*below)(CharacterTest&, Character&);
  };
  // Each floor is 1 high, so its top is its centre plus 0.5: a centre at 0.45 puts it at 0.95,
  // 0.05 under the feet, and 0.35 puts it at 0.85, 0.15 under them.
  static const Case cases[] = {
      {"a floor 0.05 below the feet", true,
       [](CharacterTest& t, Character&) { t.StaticBox({0, 0.45f, 0}, {4, 1, 4}); }},
      {"a floor 0.15 below, out of the probe's reach", false,
       [](CharacterTest& t, Character&) { t.StaticBox({0, 0.35f, 0}, {4, 1, 4}); }},
      {"a trigger under the feet", false,
       [](CharacterTest& t, Character&) { t.StaticBox({0, 0.45f, 0}, {4, 1, 4})->GetComponent<BoxCollider>()->SetIsTrigger(true); }},
      {"a floor on the ignore-raycast layer", false,
       [](CharacterTest& t, Character&) { t.StaticBox({0, 0.45f, 0}, {4, 1, 4}, 2); }},
      {"its own foot collider and nothing else", false,
       [](CharacterTest&, Character& c) {
         GameObject* foot = GameObject::Create("Foot", c.go->transform());
         // With a height of 0.04 the foot spans y 0.95 to 0.99, right where the probe looks for
         // ground.
         foot->transform()->SetLocalPosition({0, -0.03f, 0});
         foot->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.2f, 0.04f, 0.2f));
       }},
      {"its own foot collider above a floor", true,
       [](CharacterTest& t, Character& c) {
         GameObject* foot = GameObject::Create("Foot", c.go->transform());
         foot->transform()->SetLocalPosition({0, -0.03f, 0});
         foot->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.2f, 0.04f, 0.2f));
         // The top is at 0.91, 0.09 below the feet and lower than the foot's underside, so the
         // probe has to look past the character's own collider to find it.
         t.StaticBox({0, 0.41f, 0}, {4, 1, 4});
       }},
      {"another body's collider", true,
       [](CharacterTest& t, Character&) {
         // Kinematic, so that gravity does not pull this ground away during the five steps.
         t.DynamicBox({0, 0.45f, 0}, {4, 1, 4})->SetIsKinematic(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsSettings::ResetToDefaults();
    World w;
    Character ch;
    MakeCharacter(ch, {0, 1, 0}, false);
    c.below(*this, ch);
    // A frame as long as the fixed step gives one physics step, and several steps show that
    // landing is not reported again while grounded.
    for (int i = 0; i < 5; ++i) w.RunFrame(w.time().fixedDeltaTime);
    EXPECT_EQ(ch.controller->IsGrounded(), c.grounded);
    EXPECT_EQ(ch.events, c.grounded ? "L" : "") << "starts in the air; the first grounded step lands once";
  }
}

TEST_F(CharacterTest, WalkingOffALedgeGoesAirborneOnceAndLandsOnceBelow) {
  StaticBox({-2.5f, -0.5f, 0}, {6, 1, 4}, 0, "upper");  // x -5.5 .. 0.5, top at 0
  StaticBox({5, -2.5f, 0}, {9, 1, 4}, 0, "lower");      // x 0.5 .. 9.5, top at -2
  Character c;
  MakeCharacter(c, {-2, 0.02f, 0});
  c.avatar->LookRotation = Quaternion::Euler(0, 90, 0);  // looking along +x

  // The feet start 0.02 above the upper floor, so a few steps settle the character and produce the
  // first landing before the walk begins.
  Steps(10);
  EXPECT_TRUE(c.controller->IsGrounded());
  EXPECT_EQ(c.events, "L") << "standing on the upper floor";
  std::vector<bool> trace;
  c.movement().Direction = Vector2(0, 1);
  // 200 steps of 0.02 s are 4 s, at most 8 units at speed 2: from x = -2 past the edge at 0.5, but
  // not past the lower floor's end at 9.5.
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    // Only changes are recorded, so a flicker of the probe at the edge would add entries to the
    // expected three.
    if (trace.empty() || trace.back() != c.controller->IsGrounded()) trace.push_back(c.controller->IsGrounded());
  }
  EXPECT_EQ(c.events, "LAL") << "one OnAirborne at the edge, one OnLand below";
  EXPECT_EQ(trace, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(c.controller->IsGrounded());
  EXPECT_NEAR(c.feet().y, -2, 0.05f);
  EXPECT_GT(c.feet().x, 2);
}

TEST_F(CharacterTest, MovesAlongTheViewYawAtMoveSpeedKeepingItsVerticalSpeed) {
  struct Case {
    Vector3 lookEuler;
    Vector2 direction;
    Vector3 horizontal;  // expected horizontal velocity
    float yaw;
  };
  // In the last row yaw 180 turns the view's right to -x, so -0.5 sideways at speed 2 gives +1
  // along x; the pitch of -20 and the roll of 15 have no effect.
  const Case cases[] = {
      {{0, 0, 0}, {0, 1}, {0, 0, 2}, 0},
      {{0, 90, 0}, {0, 1}, {2, 0, 0}, 90},
      {{40, 90, 0}, {1, 0}, {0, 0, -2}, 90},  // pitch does not tilt or slow the walk
      {{-20, 180, 15}, {-0.5f, 0}, {1, 0, 0}, 180},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "look " << k.lookEuler.x << "," << k.lookEuler.y << "," << k.lookEuler.z);
    PhysicsSettings::ResetToDefaults();
    World w;
    Character c;
    // High up and without gravity, neither a floor nor a fall can change the vertical speed set
    // next.
    MakeCharacter(c, {0, 10, 0}, false);
    c.body->SetVelocity({0, -1, 0});
    c.avatar->LookRotation = Quaternion::Euler(k.lookEuler);
    c.movement().Direction = k.direction;
    w.RunFrame(w.time().fixedDeltaTime);  // the controller's first physics step comes after its Start
    const Vector3 start = c.feet();
    for (int i = 0; i < 10; ++i) w.RunFrame(w.time().fixedDeltaTime);
    const Vector3 v = c.body->velocity();
    EXPECT_NEAR(v.x, k.horizontal.x, 1e-3f);
    EXPECT_NEAR(v.y, -1, 1e-3f) << "the body's own vertical speed is kept";
    EXPECT_NEAR(v.z, k.horizontal.z, 1e-3f);
    const Vector3 moved = c.feet() - start;
    // Ten steps of 0.02 s make 0.2 s, so speed 2 covers 0.4 units.
    EXPECT_NEAR(moved.x, k.horizontal.x * 0.2f, 0.02f);
    EXPECT_NEAR(moved.z, k.horizontal.z * 0.2f, 0.02f);
    EXPECT_LT(Quaternion::Angle(c.go->transform()->localRotation(), Quaternion::Euler(0, k.yaw, 0)), 0.5f)
        << "the object turns to the yaw alone";
  }
}

TEST_F(CharacterTest, JumpsOnlyFromTheGround) {
  StaticBox({0, -0.5f, 0}, {10, 1, 10});
  Character c;
  MakeCharacter(c, {0, 3, 0});
  c.jump().SetIsPressed(true);  // held from the start, in the air

  // IsGrounded after a step is what the probe found when that step began.
  float lastY = c.feet().y;
  // The guard ends the loop if the ground is never found; falling 3 units takes about 0.8 s, some
  // 40 of the 200 steps.
  int guard = 0;
  while (!c.controller->IsGrounded() && guard++ < 200) {
    Steps(1);
    // A step that reports ground may already contain the takeoff, so the height is compared only
    // while still airborne.
    if (!c.controller->IsGrounded()) {
      EXPECT_LE(c.feet().y, lastY + 1e-4f) << "a held jump does nothing in the air";
    }
    lastY = c.feet().y;
  }
  ASSERT_TRUE(c.controller->IsGrounded());

  float peak = c.feet().y;
  for (int i = 0; i < 40; ++i) {
    Steps(1);
    peak = std::max(peak, c.feet().y);
  }
  // The rise of a throw is v squared over 2g; a speed of 5, for example, gives 25 / 19.62, about
  // 1.27. The margins below allow for fixed steps and for a takeoff slightly above the floor.
  const float expected = c.controller->JumpPower * c.controller->JumpPower / (2 * 9.81f);
  EXPECT_GT(peak, expected * 0.85f) << "on the ground the held jump takes off at JumpPower";
  EXPECT_LT(peak, expected * 1.3f);
  // The jump stays held, so the character may land and take off again within the 40 steps; only
  // the first two events are certain.
  EXPECT_EQ(c.events.substr(0, 2), "LA");
}
