// The crystal target: full at creation, one hit at a time, destroyed once with its popup and the
// stage's defeat; and the inert test kinds answering with nothing.
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/npc/health_bar.h"
#include "game/npc/minor_npc_kinds.h"
#include "game/npc/npc_static_target.h"
#include "game/play/level2.h"
#include "tests/support/base_scene_fixture.h"
#include "tests/support/stage_fixture.h"

using namespace engine;
using namespace game;
using namespace game::test;

namespace {

// Frame length in seconds. Against the 0.1 s hit delay used below, 5 frames (0.05 s) end inside
// the wait and 20 frames (0.2 s) end well after it.
constexpr float kStep = 0.01f;

struct CrystalTest : BaseScene {
  // A failed assertion here keeps the test body from running, so the tests can rely on a prepared
  // level.
  void SetUp() override {
    BaseScene::SetUp();
    ASSERT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    Build();
    AddStagePanels(views);
    ASSERT_TRUE(RunUntilLevelPrepared());
  }

  /// The crystal made from the catalogue, its record first given `health`.
  NPCStaticTarget* MakeCrystal(int health) {
    // The health goes into the catalogue record before the item is made, so the crystal is created
    // from a record already holding it. Failures return null, because ASSERT cannot be used in a
    // function that returns a value; callers assert on the result.
    auto record = ext->GetEquipmentByType(EquipmentType::CrystalRock);
    EXPECT_NE(record, nullptr) << "no crystal record";
    if (!record) return nullptr;
    record->eqSer.healthAmount = health;
    GameObject* real = MakeItem(loaderEq, EquipmentType::CrystalRock);
    auto* crystal = real ? real->GetComponent<NPCStaticTarget>() : nullptr;
    EXPECT_NE(crystal, nullptr) << "the crystal's body has no NPCStaticTarget";
    return crystal;
  }

  /// The stage as its start routine leaves it.
  void StageLive() {
    // Sets the stage's state directly instead of running its start routine. The defeat test needs
    // this for its live case.
    Level2* stage = hub->level2.Get();
    stage->uiView = views;
    stage->isInit = true;
    stage->isPlaying = true;
  }

  int Hp(NPCStaticTarget* c) const { return c->GetPassport()->eqSer.healthAmount; }
};

}  // namespace

TEST_F(CrystalTest, StartsFullWhateverHealthItsRecordHeld) {
  // Kept as they are, 0 and -3 would mean a crystal with no health at birth. The check compares
  // with maxHealth, so it holds whatever maximum the content sets.
  for (int held : {10, 0, -3, 5000}) {
    NPCStaticTarget* crystal = MakeCrystal(held);
    ASSERT_NE(crystal, nullptr);
    const auto& ser = crystal->GetPassport()->eqSer;
    EXPECT_GT(ser.maxHealth, 0) << held;
    EXPECT_EQ(ser.healthAmount, ser.maxHealth) << held;
    EXPECT_FALSE(ser.isDead) << held;
    EXPECT_NE(crystal->_healthBar.Get(), nullptr) << "the bar among its children";
    EXPECT_EQ(crystal->gameObject()->layer(), LayerMask::NameToLayer("NonNPC")) << "projectiles route by this layer";
  }
}

TEST_F(CrystalTest, AHitArrivingWhileAnotherIsPendingIsDropped) {
  NPCStaticTarget* crystal = MakeCrystal(0);
  ASSERT_NE(crystal, nullptr);
  const int full = Hp(crystal);
  // Lands at 0.1 s. The second hit, sent at 0.05 s, would land at 0.15 s; the check at 0.25 s is
  // past both, so a loss of 30 rather than 60 shows that it was dropped, not just late.
  crystal->ApplyHit(30, Vector3(), nullptr, 0.1f, true);
  Frames(5, kStep);
  EXPECT_TRUE(crystal->locked);
  crystal->ApplyHit(30, Vector3(), nullptr, 0.1f, true);
  Frames(20, kStep);
  EXPECT_EQ(Hp(crystal), full - 30) << "only the first of two hits 0.05 s apart counts";
  EXPECT_FALSE(crystal->locked);
  crystal->ApplyHit(30, Vector3(), nullptr, 0.1f, true);
  Frames(20, kStep);
  EXPECT_EQ(Hp(crystal), full - 60) << "once the first is over, the next one counts";
}

TEST_F(CrystalTest, AHitStartedByAnAttackerThatGoesStillLands) {
  NPCStaticTarget* crystal = MakeCrystal(0);
  ASSERT_NE(crystal, nullptr);
  const int full = Hp(crystal);
  GameObject* attacker = GameObject::Create("Attacker");
  // The health bar serves only as a behaviour on the attacker that can start the coroutine.
  auto* host = attacker->AddComponent<HealthBar>();
  host->StartCoroutine(crystal->GetHit(25, Vector3(), 0.1f, true));
  // Destroyed before a single frame runs, so the whole 0.1 s wait has to outlive the object that
  // started it. The lock must also clear, or later hits would be dropped.
  Object::DestroyImmediate(attacker);
  Frames(20, kStep);
  EXPECT_EQ(Hp(crystal), full - 25);
  EXPECT_FALSE(crystal->locked);
}

TEST_F(CrystalTest, HealthExactlyZeroDestroysItOnceWithPopupAndDefeat) {
  struct Case {
    bool stageLive;
    int defeats;
  };
  // Lost outside a live stage the crystal still tells the player, but there is no stage to lose.
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.stageLive ? "stage live" : "no stage");
    // Both cases share one hub and one popup list, so the stage flags, queue and recorded requests
    // are reset before each.
    hub->level2->isInit = hub->level2->isPlaying = false;
    if (c.stageLive) StageLive();
    popups->ClearQueue();
    popupRequests.clear();
    NPCStaticTarget* crystal = MakeCrystal(0);
    ASSERT_NE(crystal, nullptr);
    OpenedViews opened(views);
    LogCapture log;
    const int full = Hp(crystal);
    // Leaves exactly 40 health, so the next hit of 40 lands on zero itself: with a full 100, 60
    // goes first and then 40.
    crystal->ApplyHit(full - 40, Vector3(), nullptr, 0.1f, true);
    Frames(20, kStep);
    EXPECT_FALSE(crystal->GetPassport()->eqSer.isDead);
    EXPECT_TRUE(popupRequests.empty());
    crystal->ApplyHit(40, Vector3(), nullptr, 0.1f, true);
    Frames(20, kStep);
    EXPECT_EQ(Hp(crystal), 0);
    EXPECT_TRUE(crystal->GetPassport()->eqSer.isDead);
    // Each extra hit gets its full 0.2 s, so it is refused because the crystal is dead, not
    // because another hit is pending.
    for (int i = 0; i < 3; ++i) {
      crystal->ApplyHit(40, Vector3(), nullptr, 0.1f, true);
      Frames(20, kStep);
    }
    EXPECT_EQ(Hp(crystal), 0) << "a destroyed crystal takes no more hits";
    // Stops the test here if the list is empty, since front() on an empty list is undefined.
    ASSERT_EQ(popupRequests.size(), 1u);
    const PopUpInfo& popup = *popupRequests.front();
    EXPECT_EQ(popup.PopupType, PopupType::Simple);
    EXPECT_EQ(popup.Title, "The crystal is destroyed");
    // The key's first letter is a Cyrillic one that looks like a Latin C, so copy the key rather
    // than retype it.
    EXPECT_EQ(popup.Body, LocalizationManager::Localize("Сrystal_died_desc"));
    // Guards the comparison above, which would also pass if both texts were empty.
    EXPECT_FALSE(popup.Body.empty());
    ASSERT_EQ(popup.ButtonsActions.size(), 1u);
    EXPECT_EQ(popup.ButtonsActions[0].Name(), "Close");
    EXPECT_TRUE(popup.ButtonsActions[0].isActive());
    EXPECT_EQ(opened.Count(EquipViewTypes::Defeat), c.defeats);
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: LEVEL2_DEFEAT"), c.defeats);
  }
}

TEST_F(CrystalTest, TheTestKindsAnswerWithNothing) {
  GameObject* go = GameObject::Create("NavTest");
  auto* nav = go->AddComponent<NPCNavMeshTest>();
  LogCapture log;
  nav->Init(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "NPCNavMeshTest"), 1) << "no agent and no table: said, and nothing more";
  EXPECT_EQ(nav->GetPassport(), nullptr);
  EXPECT_EQ(nav->GetNPCStatus(), NPCStatus::None);
  EXPECT_FALSE(nav->GetIsControlled());
  EXPECT_EQ(nav->GetGameObject(), go);
  nav->ApplyHit(10, Vector3(), nullptr, 0.1f, true);
  // Runs the routine past its 0.1 s delay, so an error raised after the wait would be logged
  // before the count below.
  go->AddComponent<HealthBar>()->StartCoroutine(nav->GetHit(10, Vector3(), 0.1f, true));
  Frames(20, kStep);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
