// The quick-bar on the shipped Base and Level1 scenes: which buttons it builds, what a choice
// changes, and the bursts its fire button sends from the camera's fire point on the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/app/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/play/swipe_input.h"
#include "game/play/vexor_projectile_script.h"
#include "game/ui/bottom_inventory.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

using T = EquipmentType;
using PassportPtr = std::shared_ptr<EquipmentPassport>;

/// A projectile as first seen after a press or a frame.
struct Shot {
  // Game time when the projectile was noticed. Projectiles are looked for once a frame, so this is
  // exact to a frame, not finer.
  float time;
  PassportPtr weapon;
  std::string name;
  Vector3 position, forward;
};

// Fixture that loads the shipped Level1, finds the quick-bar and records projectiles as they
// appear. Play steps one frame at a time and collects after each, so shots are stored in order of
// appearance with the state they had when first seen. Tests choose a record through Select or a
// button, fire with Press, then check the shots list.
struct QuickBar : game::test::LevelScene {
  BottomInventory* bar = nullptr;
  std::vector<Shot> shots;
  // Instance ids already recorded. It is kept when a test clears shots, so projectiles still
  // flying from an earlier burst aren't counted again.
  std::set<int> seen;

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    bar = hub->UiView->FindView<BottomInventory>(EquipViewTypes::BottomInventory);
    ASSERT_NE(bar, nullptr);
  }

  /// Records every projectile not seen before.
  void Collect() {
    for (Scene scene : world.loadedScenes())
      for (GameObject* root : scene.GetRootGameObjects()) {
        // Root objects alone are searched; a projectile parented under another object would go
        // unnoticed.
        auto* p = root->GetComponent<VexorProjectileScript>();
        // insert reports false for an id already in the set, which drops projectiles recorded in
        // an earlier frame.
        if (!p || !seen.insert(root->instanceId()).second) continue;
        shots.push_back({Time::time(), p->currentWeapon, root->name(), root->transform()->position(),
                         root->transform()->forward()});
      }
  }
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      PlayFrames(1);
      Collect();
    }
  }
  // Collects before another frame runs, so the first shot is recorded where it was made and not
  // after it has flown on.
  void Press() {
    bar->FireCameraPressed();
    Collect();
  }
  /// A weapon record of its own (a copy of the revolver's) with `extra` shots after the first.
  PassportPtr Weapon(int extra, const char* effect = "BulletSmallFireOBJ") {
    auto record = ext->GetEquipmentByType(T::SM_Wep_Revolver_01)->Clone();
    record->eqSer.healthAmount = extra;
    record->eqSer.EffectName = effect;
    return record;
  }
  // Raises the selection event directly, which lets a test choose cloned records that have no
  // button in the bar.
  void Select(const PassportPtr& record) { BottomInventoryItemUI::SetCurrentBottomEquipment.Invoke(record); }
  std::vector<T> ButtonTypes() const {
    std::vector<T> out;
    for (const auto& b : bar->itemsList) out.push_back(b->passport->equipmentType);
    return out;
  }
  BottomInventoryItemUI* Button(T type) const {
    for (const auto& b : bar->itemsList)
      if (b && b->passport->equipmentType == type) return b.Get();
    return nullptr;
  }
  /// Where the screen centre's ray meets the level.
  Vector3 CentreHit() const {
    RaycastHit hit;
    const Ray ray = Camera::main()->ScreenPointToRay(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0));
    // A non-fatal check, as gtest's fatal ones need a function returning void. On a miss the test
    // fails but still runs on with the hit's default point.
    EXPECT_TRUE(Physics::Raycast(ray, hit, 100, ~0));
    return hit.point;
  }
};

TEST_F(QuickBar, StartUpBuildsTheBarAndFoldsItWithTheHandSelectable) {
  EXPECT_FALSE(bar->isShowing);
  ASSERT_TRUE(bar->content);
  // Folding slides the bar away and leaves its content active; steering an NPC is what deactivates
  // it.
  EXPECT_TRUE(bar->content->activeSelf());
  // Half a second, enough for the slide to settle before the position is compared.
  Play(30);
  EXPECT_FLOAT_EQ(bar->rectTransform->anchoredPosition().y, bar->startPos - bar->initPos);
  EXPECT_EQ(ButtonTypes(), std::vector<T>{T::Hand}) << "every ranged weapon of the catalogue is priced";
  EXPECT_EQ(bar->itemsList[0]->bg->sprite(), bar->bgIcons[0].Get());
}

TEST_F(QuickBar, ButtonsForTheHandAndForWeaponsOwnedOrFreeInCategoryOrder) {
  // A weapon is listed when it is owned or when both of its prices are zero. The revolver shows
  // that a gem price alone keeps it out, the bow that owning outweighs a price.
  struct Row {
    T type;
    int gold, gems;
    bool owned, listed;
  };
  const Row rows[] = {
      {T::MagicRed, 150, 0, false, false},   // priced, not owned
      {T::MagicCross, 0, 0, false, true},    // free
      {T::MagicHorns, 0, 0, false, true},    // free
      {T::BowTree, 40, 0, true, true},       // owned
      {T::SM_Wep_Revolver_01, 0, 1, false, false},
      {T::SM_Wep_Hybrid_01, 0, 0, false, true},
  };
  for (const Row& r : rows) {
    auto record = ext->GetEquipmentByType(r.type);
    ASSERT_TRUE(record);
    record->priceGold = r.gold;
    record->priceGems = r.gems;
    if (r.owned) {
      // The weapon is really created and then picked up, so ownership comes about through the
      // equipment loader and not through a flag set by the test.
      GameObject* vo = loaderEq->CreateEquipment(record, true, loaderEq->sceneContainer->transform(), true);
      ext->PickUpEquipment(vo->GetComponent<Equipment>()->equipment);
    }
  }
  // The prices and pick-ups came after the bar was first built, so it has to be opened for the
  // list to be made anew.
  bar->Show();
  ASSERT_TRUE(bar->isShowing);
  EXPECT_EQ(ButtonTypes(), (std::vector<T>{T::Hand, T::MagicCross, T::MagicHorns, T::BowTree, T::SM_Wep_Hybrid_01}));
  // Sprites count from 1 again in each category; the hand has the first.
  const std::vector<size_t> sprites = {0, 1, 2, 1, 1};
  // The cross and the horns share a category and take sprites 1 and 2; the bow and the hybrid each
  // open another and start at 1 again.
  for (size_t i = 0; i < sprites.size(); ++i)
    EXPECT_EQ(bar->itemsList[i]->bg->sprite(), bar->bgIcons[sprites[i]].Get()) << i;
  EXPECT_EQ(bar->itemsList[1]->image->sprite(), ext->GetEquipmentByType(T::MagicCross)->icon.Get());
}

TEST_F(QuickBar, OpeningThreeTimesLeavesOneSetOfButtonsAndOneToggle) {
  for (int i = 0; i < 3; ++i) {
    bar->Show();
    ASSERT_TRUE(bar->isShowing);
    Play(1);
    // Show works as a toggle: called on an open bar, it folds it.
    bar->Show();
    ASSERT_FALSE(bar->isShowing);
  }
  bar->Show();
  Play(1);
  EXPECT_EQ(bar->itemsList.size(), 1u);
  // The child count would expose old button objects left under the parent even if itemsList had
  // been emptied correctly.
  EXPECT_EQ(bar->itemsParent->childCount(), 1);
  // One toggle folds the open bar (its fold tells twice: the toggle and the fold); a second
  // binding would open it again straight after.
  std::vector<bool> raised;
  BottomInventory::onBottomInventoryShow.AddListener([&](bool open) { raised.push_back(open); });
  bar->activeBtn->Press();
  // A doubled binding would add a true to this list, so the whole sequence is compared and not
  // just the final state.
  EXPECT_EQ(raised, (std::vector<bool>{false, false}));
  EXPECT_FALSE(bar->isShowing);
  Play(30);
  EXPECT_FLOAT_EQ(bar->rectTransform->anchoredPosition().y, bar->startPos - bar->initPos);
  bar->activeBtn->Press();
  Play(30);
  EXPECT_TRUE(bar->isShowing);
  EXPECT_FLOAT_EQ(bar->rectTransform->anchoredPosition().y, bar->startPos);
}

TEST_F(QuickBar, ChoosingAButtonSelectsOutsideTheCrystalDefenceAndAlwaysFolds) {
  struct Case {
    SceneNames scene;
    bool selects;
  };
  auto staff = ext->GetEquipmentByType(T::MagicCross);
  // Without a gem price the staff is free and gets a button although the player doesn't own it.
  staff->priceGems = 0;
  for (const Case c : {Case{SceneNames::Level1, true}, Case{SceneNames::Level2, false}}) {
    SCOPED_TRACE(ToString(c.scene));
    // Taking and releasing control puts the choice back to the hand, so a selection left from the
    // first case can't pass for one made in the second.
    bar->IsUnderControl(true);  // back to the hand
    bar->IsUnderControl(false);
    ASSERT_FALSE(bar->controls->activeSelf());
    // Just the current scene value changes; Level1 stays loaded. This is enough to switch the rule
    // that decides whether a choice selects.
    loader->currScene = c.scene;
    if (!bar->isShowing) bar->Show();
    BottomInventoryItemUI* button = Button(T::MagicCross);
    ASSERT_NE(button, nullptr);
    // Read after the reset to the hand, since in the crystal defence the icon must stay exactly as
    // it was before the press.
    const auto iconBefore = bar->activeIcon->sprite();
    button->button->Press();
    EXPECT_FALSE(bar->isShowing);
    EXPECT_EQ(bar->currentEquipment == staff, c.selects);
    EXPECT_EQ(bar->controls->activeSelf(), c.selects);
    EXPECT_EQ(bar->activeIcon->sprite(), c.selects ? staff->icon.Get() : iconBefore);
    // The swipe camera hears every choice; it never writes into the catalogue record.
    EXPECT_EQ(hub->swipeInput->currentEquipment, staff);
    EXPECT_FALSE(staff->gO);
    loader->currScene = SceneNames::Level1;
  }
}

TEST_F(QuickBar, SteeringAnNpcHidesTheBarAndSelectsTheHand) {
  // A weapon is chosen first, so the return to the hand below is a real change.
  Select(Weapon(0));
  ASSERT_TRUE(bar->controls->activeSelf());
  NPCController::isUnderControl.Invoke(true);
  EXPECT_FALSE(bar->content->activeSelf());
  EXPECT_EQ(bar->currentEquipment->equipmentType, T::Hand);
  EXPECT_FALSE(bar->controls->activeSelf());
  NPCController::isUnderControl.Invoke(false);
  EXPECT_TRUE(bar->content->activeSelf());
}

TEST_F(QuickBar, ABurstHasOneShotMoreThanItsCountAPointOneSecondApartFromTheFirePoint) {
  for (int extra : {0, 3}) {
    SCOPED_TRACE(extra);
    shots.clear();
    // 70 frames are about 1.17 s, longer than the 1 s cool-down.
    Play(70);  // past the cool-down of the previous burst
    const auto weapon = Weapon(extra);
    Select(weapon);
    // Both points are taken just before the press, while the camera stands as it will for the
    // first shot.
    const Vector3 target = CentreHit();
    const Vector3 from = hub->swipeInput->firePoint->position();
    Press();
    // One second leaves ample room: the longest burst here has its last shot about 0.3 s after the
    // press.
    Play(60);
    ASSERT_EQ(shots.size(), static_cast<size_t>(extra + 1));
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].weapon, weapon);
      if (i > 0) {
        // Shots can appear only on frame steps, so a gap may exceed 0.1 s by up to one frame: 6 or
        // 7 frames at 60 a second.
        EXPECT_GE(shots[i].time - shots[i - 1].time, 0.1f - 1e-4f) << i;
        EXPECT_LE(shots[i].time - shots[i - 1].time, 0.1f + 1.0f / 60 + 1e-4f) << i;
      }
    }
    // The first shot is made at the fire point, turned toward the centre's hit.
    EXPECT_LT((shots[0].position - from).magnitude(), 1e-3f);
    // A dot product above 0.999 allows an error of about 2.5 degrees.
    EXPECT_GT(Vector3::Dot(shots[0].forward, (target - from).normalized()), 0.999f);
  }
}

TEST_F(QuickBar, NoNewBurstWithinTheCoolDownAndNoneWithTheHand) {
  Select(Weapon(0));
  Press();
  Play(30);
  // This refused press must not restart the cool-down. The third comes 65 frames (1.08 s) after
  // the first but just 35 after this one, and it has to fire.
  Press();  // 0.5 s later
  Play(35);
  EXPECT_EQ(shots.size(), 1u);
  Press();  // past 1 s
  Play(2);
  EXPECT_EQ(shots.size(), 2u);

  // Waits out the cool-down, so that it can't be the reason the hand fires nothing.
  Play(70);
  Select(ext->GetEquipmentByType(T::Hand));
  EXPECT_FALSE(bar->controls->activeSelf());
  const float delay = bar->fireDelay;
  Press();
  Play(10);
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_EQ(bar->fireDelay, delay) << "the hand spends no cool-down";
}

TEST_F(QuickBar, ABurstKeepsItsRecordWhenTheChoiceChangesMidway) {
  const auto first = Weapon(3, "BulletSmallFireOBJ");
  const auto second = Weapon(3, "ArrowOBJ");
  Select(first);
  Press();
  // 8 frames are about 0.13 s: the second shot is out and two are still to come when the choice
  // changes.
  Play(8);
  Select(second);
  Play(60);
  // Exactly four: the change neither cuts the running burst short nor starts one for the second
  // record.
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) {
    // The record and the template name are checked separately, as a shot could carry the first
    // weapon and still be built from the second's effect.
    EXPECT_EQ(s.weapon, first);
    EXPECT_NE(s.name.find("BulletSmallFire"), std::string::npos) << s.name;
  }
}

TEST_F(QuickBar, AShotWithoutAMatchingTemplateIsSkippedWithALogLine) {
  Select(Weapon(2, "NoSuchShot"));
  LogCapture log;
  Press();
  Play(30);
  EXPECT_TRUE(shots.empty());
  // Two extra shots make three attempts, each logging its own error, so one failure doesn't end
  // the burst.
  EXPECT_EQ(log.Count(LogLevel::Error, "no projectile template named \"NoSuchShot\""), 3);
}

}  // namespace
