/*
 * Drives a PlayerAnimator on a spawned humanoid and reads back animator parameters, played states,
 * the movement and action flags, and what the weapon tool was asked to do. The fixture builds the
 * world, the NPC and the driver, then steps a few frames before a test body starts. Tests call the
 * driver either directly, which leaves a fired trigger pending until the next frame, or through
 * InUpdate, which hands the call to a behaviour and steps one frame. Timed locks are checked by
 * stepping the same world further in whole frames. Items made by the fixture carry their own
 * recording tool, and tool_ follows the newest one.
 */
#include "game/npc/player_animator.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/core/random.h"
#include "game/boot/game_state.h"
#include "game/equipment/equipment_passport.h"
#include "game/play/i_tool.h"
#include "tests/support/humanoid_fixture.h"

namespace game {
namespace {

using engine::Animator;
using engine::GameObject;

/// A weapon's tool that records what the driver asks of it.
class RecordingTool : public ITool {
 public:
  void Init(PlayerAnimator* driver, std::shared_ptr<EquipmentPassport> owner) override {
    boundTo = driver;
    boundOwner = std::move(owner);
  }
  void VisualEffect(engine::Transform* target) override { effects.push_back(target); }
  // Stays null until Init runs, which is how a test tells that a refused item's tool was not
  // bound.
  PlayerAnimator* boundTo = nullptr;
  std::shared_ptr<EquipmentPassport> boundOwner;
  std::vector<engine::Transform*> effects;
};

/// Runs a call in its Update, before the frame's animation step, as the NPC's own code does.
class UpdateCaller : public engine::Behaviour {
 public:
  void Update() override {
    // The slot is emptied before the call runs, so a call happens in one frame and is not repeated
    // in the next, and a call that queues another one does not have it wiped.
    if (auto call = std::exchange(next, nullptr)) call();
  }
  std::function<void()> next;
};

/// The humanoid character template with the shipped controller and the driver, in a fresh world.
class PlayerAnimatorTest : public testing::Test {
 public:
  void SetUp() override {
    ResetGameState();
    ragdoll_test::PrepareContent();
    // A fixed seed makes draws from this generator repeat from run to run.
    engine::Random::InitState(7);
    npc_ = ragdoll_test::Spawn(ragdoll_test::kCharacter);
    // A fatal failure here ends SetUp and keeps the test body from running, so the pointers used
    // below and in the tests are not null.
    ASSERT_NE(npc_, nullptr);
    animator_ = npc_->AddComponent<Animator>();
    animator_->SetRuntimeAnimatorController(engine::Resources::Load<engine::AnimatorController>("Animations/Humanoid"));
    ASSERT_NE(animator_->runtimeAnimatorController(), nullptr);
    driver_ = npc_->AddComponent<PlayerAnimator>();
    caller_ = npc_->AddComponent<UpdateCaller>();
    person_ = std::make_shared<EquipmentPassport>();
    driver_->Init(person_, animator_);
    Run(0.1f);
  }
  void TearDown() override { ResetGameState(); }

  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so float error cannot drop one: 0.1 s gives 6.5, cut
    // to 6 frames, and 0.15 s gives 9.5, cut to 9.
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) world_.RunFrame(1.0f / 60);
  }
  /// Calls into the driver from an Update and runs that frame.
  void InUpdate(std::function<void()> call) {
    // The call runs inside the frame stepped on the next line, so lambdas may capture the test's
    // locals by reference.
    caller_->next = std::move(call);
    world_.RunFrame(1.0f / 60);
  }
  /// A held item with a tool on its real object.
  std::shared_ptr<EquipmentPassport> Item(EquipmentCategory category, EquipmentType type = EquipmentType::None) {
    auto item = std::make_shared<EquipmentPassport>();
    item->equipmentCategory = category;
    item->equipmentType = type;
    GameObject* real = GameObject::Create("Weapon");
    // Overwrites the pointer to the previous item's tool; a test that still needs the old one must
    // copy it before calling Item again.
    tool_ = real->AddComponent<RecordingTool>();
    item->gO = engine::Ref<GameObject>(real);
    return item;
  }
  bool InState(const char* name, int layer = 0) const { return animator_->GetCurrentAnimatorStateInfo(layer).IsName(name); }

  // Owned by the fixture, while the raw pointers below do not own what they point to and are
  // filled in by SetUp and Item.
  engine::World world_;
  GameObject* npc_ = nullptr;
  Animator* animator_ = nullptr;
  PlayerAnimator* driver_ = nullptr;
  UpdateCaller* caller_ = nullptr;
  RecordingTool* tool_ = nullptr;
  std::shared_ptr<EquipmentPassport> person_;
};

TEST_F(PlayerAnimatorTest, InitTakesTheHandBonesAndAllowsEverything) {
  ASSERT_TRUE(driver_->rightHand);
  ASSERT_TRUE(driver_->leftHand);
  EXPECT_EQ(driver_->rightHand->name(), "RightHand");
  EXPECT_EQ(driver_->leftHand->name(), "LeftHand");
  EXPECT_TRUE(driver_->rightHand->transform()->IsChildOf(npc_->transform()));
  EXPECT_TRUE(driver_->canMove());
  EXPECT_TRUE(driver_->canAction());
}

TEST_F(PlayerAnimatorTest, SetAnimatorTriggerWritesNumberThenActionThenFires) {
  const struct {
    AnimatorTrigger trigger;
    int action, expectedAction;
  } cases[] = {{AnimatorTrigger::GetHit, 2, 2}, {AnimatorTrigger::Eat, 0, 0}, {AnimatorTrigger::Revive, -1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.trigger));
    // No row passes 5, so a written 0 can be told from a kept value. Clearing the trigger next
    // means a set trigger afterwards comes from this call, and no frame runs in between to consume
    // it.
    animator_->SetInteger("Action", 5);
    animator_->ResetTrigger("Trigger");
    driver_->SetAnimatorTrigger(c.trigger, c.action);
    EXPECT_EQ(animator_->GetInteger("TriggerNumber"), static_cast<int>(c.trigger));
    EXPECT_EQ(animator_->GetInteger("Action"), c.expectedAction) << "a negative action keeps the previous one";
    EXPECT_TRUE(animator_->GetBool("Trigger"));
  }
}

// The weapon index table: the type overrides the category; a category without an index is refused.
TEST_F(PlayerAnimatorTest, ChangeCurrentEquipmentPicksTheWeaponLayerAndBindsTheTool) {
  // The last row shows the override best: Food without a type is refused at the end of this test,
  // yet with the revolver type it yields 4.
  const struct {
    EquipmentCategory category;
    EquipmentType type;
    int weapon;
    const char* attack;
  } cases[] = {
      {EquipmentCategory::Hand, EquipmentType::Hand, 0, "AttackHand"},
      {EquipmentCategory::SteelArms, EquipmentType::None, 5, "AttackSteelArms"},
      {EquipmentCategory::FireArms, EquipmentType::None, 3, "AttackFireArms"},
      {EquipmentCategory::MagicStaff, EquipmentType::None, 3, "AttackFireArms"},
      {EquipmentCategory::Bows, EquipmentType::None, 6, "AttackBow"},
      {EquipmentCategory::FireArms, EquipmentType::SM_Wep_Revolver_01, 4, "AttackPistol"},
      {EquipmentCategory::Food, EquipmentType::SM_Wep_Revolver_01, 4, "AttackPistol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attack);
    auto item = Item(c.category, c.type);
    InUpdate([&] { driver_->ChangeCurrentEquipment(item); });
    EXPECT_EQ(driver_->current_equip, c.weapon);
    EXPECT_EQ(animator_->GetInteger("Weapon"), c.weapon);
    EXPECT_EQ(animator_->GetInteger("TriggerNumber"), static_cast<int>(AnimatorTrigger::InstantSwitch));
    EXPECT_FALSE(animator_->GetBool("Trigger")) << "the weapon layer takes the switch";
    EXPECT_EQ(driver_->currentEquipment, item);
    EXPECT_EQ(driver_->_tool.Get(), tool_);
    EXPECT_EQ(tool_->boundTo, driver_);
    EXPECT_EQ(tool_->boundOwner, person_);

    engine::Transform* target = GameObject::Create("Target")->transform();
    InUpdate([&] { driver_->Attack(target); });
    EXPECT_TRUE(InState(c.attack, 1));
    // Both the tool and the target are new in this pass, so a list of exactly one entry proves a
    // single strike at this target.
    EXPECT_EQ(tool_->effects, std::vector<engine::Transform*>{target});
    // Lets the attack's movement lock run out; otherwise the next row's Attack would be ignored.
    Run(2.5f);
  }

  auto held = driver_->currentEquipment;
  // Saved because the Item call below points tool_ at the refused item's tool.
  RecordingTool* heldTool = tool_;
  animator_->SetInteger("TriggerNumber", 0);
  engine::LogCapture cap;
  driver_->ChangeCurrentEquipment(Item(EquipmentCategory::Food));
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning, "Can't find current weapon"), 1);
  EXPECT_EQ(driver_->currentEquipment, held);
  EXPECT_EQ(driver_->_tool.Get(), heldTool);
  EXPECT_EQ(tool_->boundTo, nullptr) << "not bound";
  // Still the index from the table's last row, so the refusal left the animator's weapon alone.
  EXPECT_EQ(animator_->GetInteger("Weapon"), 4);
  EXPECT_EQ(animator_->GetInteger("TriggerNumber"), 0);
}

// An attack locks movement (not actions) for as many seconds as clips play on layer 0 at the end of
// that frame: one while standing, two while the layer cross-fades.
TEST_F(PlayerAnimatorTest, AttackLocksMovementForTheClipCountInSeconds) {
  const struct {
    const char* name;
    bool crossFade;
    float seconds;
  } cases[] = {{"standing", false, 1}, {"cross-fading", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = Item(EquipmentCategory::SteelArms);
    driver_->ChangeCurrentEquipment(item);
    InUpdate([&] {
      // Started before the attack in the same Update, and at 0.5 s long it is still blending when
      // the frame ends, so two clips are counted and the lock lasts 2 s.
      if (c.crossFade) animator_->CrossFadeInFixedTime("Eat", 0.5f, 0);
      driver_->Attack(npc_->transform());
    });
    EXPECT_FALSE(driver_->_canMove);
    EXPECT_TRUE(driver_->_canAction);
    ASSERT_EQ(tool_->effects.size(), 1u);

    // A second attack while movement is locked does nothing.
    animator_->SetInteger("TriggerNumber", 0);
    InUpdate([&] { driver_->Attack(npc_->transform()); });
    EXPECT_EQ(animator_->GetInteger("TriggerNumber"), 0);
    EXPECT_EQ(tool_->effects.size(), 1u);

    // For the 1 s row this is 54 frames, plus the one spent on the second attack: 55 frames, about
    // 0.92 s after the attack's frame. The 9 frames that follow bring it to 64, about 1.07 s, just
    // past the release.
    Run(c.seconds - 0.1f);
    EXPECT_FALSE(driver_->_canMove) << "still locked just before";
    Run(0.15f);
    EXPECT_TRUE(driver_->_canMove) << "released";
    Run(2.5f);
  }
}

TEST_F(PlayerAnimatorTest, DeathLocksForGoodAfterATenthAndVetoesEverything) {
  InUpdate([&] { driver_->Death(); });
  EXPECT_TRUE(person_->eqSer.isDead);
  // The accessors consult the record's isDead as well as the raw flags, so they refuse at once
  // while the raw flags are still set.
  EXPECT_FALSE(driver_->canMove());
  EXPECT_FALSE(driver_->canAction());
  EXPECT_TRUE(driver_->_canMove) << "the raw flags wait 0.1 s";
  const int action = animator_->GetInteger("Action");
  EXPECT_GE(action, 0);
  EXPECT_LT(action, 8);
  Run(0.1f);
  EXPECT_FALSE(driver_->_canMove);
  EXPECT_FALSE(driver_->_canAction);
  Run(5);
  EXPECT_FALSE(driver_->_canMove) << "not timed: stays locked past the lock time";
  EXPECT_FALSE(driver_->_canAction);
  // Action 0 maps to the state "Dead" and the others to a numbered one, such as 3 to "Death3". The
  // temporary string lives until the whole expression is done, so its c_str() stays valid for the
  // lookup.
  EXPECT_TRUE(InState(action == 0 ? "Dead" : ("Death" + std::to_string(action)).c_str()));
  EXPECT_LT(animator_->GetBoneTransform(engine::HumanoidBone::Hips)->position().y, 0.4f) << "on the ground";

  // Hits and attacks on the dead do nothing.
  animator_->SetInteger("TriggerNumber", 0);
  driver_->GetHit();
  driver_->Attack(npc_->transform());
  EXPECT_EQ(animator_->GetInteger("TriggerNumber"), 0);
  EXPECT_FALSE(animator_->GetBool("Trigger"));

  // Revive plays the rise and frees the raw flags after a second; the record's death still vetoes.
  InUpdate([&] { driver_->Revive(); });
  EXPECT_EQ(animator_->GetInteger("Action"), 0) << "revive keeps the action";
  Run(0.2f);
  EXPECT_TRUE(InState("Revive"));
  // With the 0.2 s before it this reaches 0.9 s after the revive, still locked; the next 0.2 s
  // crosses the one second mark.
  Run(0.7f);
  EXPECT_FALSE(driver_->_canMove);
  Run(0.2f);
  EXPECT_TRUE(driver_->_canMove);
  EXPECT_TRUE(driver_->_canAction);
  EXPECT_FALSE(driver_->canMove());
  // Revive leaves isDead set, so the test clears it by hand to show that the record was the last
  // thing blocking canMove.
  person_->eqSer.isDead = false;
  EXPECT_TRUE(driver_->canMove());
  Run(2);
  EXPECT_GT(animator_->GetBoneTransform(engine::HumanoidBone::Head)->position().y, 1.5f) << "standing again";
}

TEST_F(PlayerAnimatorTest, GetHitPlaysOneOfTwoReactions) {
  for (int i = 0; i < 6; ++i) {
    InUpdate([&] { driver_->GetHit(); });
    const int action = animator_->GetInteger("Action");
    ASSERT_TRUE(action == 1 || action == 2) << action;
    Run(0.1f);
    EXPECT_TRUE(InState(("GetHit" + std::to_string(action)).c_str()));
    // Gives the reaction time to play out before the next hit, so the state seen in the next pass
    // belongs to that hit.
    Run(1);
  }
}

TEST_F(PlayerAnimatorTest, ClimbUpLocksBothFlagsForOneAndAHalfSeconds) {
  driver_->ClimbUp();
  EXPECT_TRUE(animator_->GetBool("ClimbUp"));
  Run(0.05f);
  EXPECT_FALSE(driver_->_canMove);
  EXPECT_FALSE(driver_->_canAction);
  // 3 frames have already run, and these 84 make 87, or 1.45 s, just inside the lock. The 6 frames
  // after them reach 93, or 1.55 s, just outside it.
  Run(1.4f);
  EXPECT_FALSE(driver_->_canMove);
  Run(0.1f);
  EXPECT_TRUE(driver_->_canMove);
  EXPECT_TRUE(driver_->_canAction);

  // Set directly to reach the refusal without waiting on another lock. The trigger is cleared too,
  // so a leftover from the first climb cannot be mistaken for a new one.
  driver_->_canAction = false;
  animator_->ResetTrigger("ClimbUp");
  driver_->ClimbUp();
  EXPECT_FALSE(animator_->GetBool("ClimbUp")) << "no climb without actions";
}


// An item without a tool unbinds the old one, so the next attack neither reaches the previous weapon's
// tool nor plays a strike; both steps say so in the log.
TEST_F(PlayerAnimatorTest, AnItemWithoutAToolLeavesNothingToStrikeWith) {
  driver_->ChangeCurrentEquipment(Item(EquipmentCategory::SteelArms));
  RecordingTool* oldTool = tool_;
  // Built by hand because Item adds a tool to the object it creates. The type is set so that the
  // log message has a name to show.
  auto bare = std::make_shared<EquipmentPassport>();
  bare->equipmentCategory = EquipmentCategory::SteelArms;
  bare->equipmentType = EquipmentType::Sword_Small_03;
  bare->gO = engine::Ref<GameObject>(GameObject::Create("BareSword"));
  engine::LogCapture cap;
  driver_->ChangeCurrentEquipment(bare);
  EXPECT_EQ(driver_->currentEquipment, bare);
  EXPECT_EQ(driver_->_tool.Get(), nullptr);
  EXPECT_EQ(cap.Count(engine::LogLevel::Info, "Sword_Small_03 has no tool to strike with"), 1);

  // Zero marks the number as untouched: an attack that got past the tool check would overwrite it
  // and lock movement.
  animator_->SetInteger("TriggerNumber", 0);
  InUpdate([&] { driver_->Attack(npc_->transform()); });
  EXPECT_EQ(cap.Count(engine::LogLevel::Info, "Attack: no tool in hand"), 1);
  EXPECT_TRUE(oldTool->effects.empty());
  EXPECT_EQ(animator_->GetInteger("TriggerNumber"), 0) << "no strike animation";
  EXPECT_TRUE(driver_->_canMove) << "no lock";
}

}  // namespace
}  // namespace game
