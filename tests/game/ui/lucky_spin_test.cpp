// The lucky spin of the shipped base scene: the slot under the pointer by angle, when the wheel is
// offered, the prize set each show draws, and a whole spin on the frame loop from the advert to the
// payout (claimed or closed), with the room check and no spin without an advert.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/reflect/json_text.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/player_info.h"
#include "game/equipment/saver_equipment.h"
#include "game/services/simple_popup.h"
#include "game/ui/inventory_view.h"
#include "game/ui/lucky_spin_view.h"
#include "game/ui/spin_item_ui.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

using Ptr = std::shared_ptr<EquipmentPassport>;

/// The first level over the base scene with the wheel, the player record and the adverts at hand.
struct Wheel : game::test::LevelScene {
  UIView* views = nullptr;
  LuckySpinView* wheel = nullptr;
  PlayerInfo* player = nullptr;
  /// Whether the offline advert service fills its adverts; off, no advert is ever ready.
  bool fill = true;

  // The cast is on a reference, so it throws std::bad_cast if another provider is installed,
  // rather than giving a null to check.
  OfflineAdsProvider& Adverts() { return dynamic_cast<OfflineAdsProvider&>(AdsService::Current().provider()); }

  void SetUp() override {
    LevelScene::SetUp();
    // The failure is set before the level loads, so that even the first advert request goes
    // unfilled.
    if (!fill) Adverts().config().failure = OfflineAdsFailure::NoFill;
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    views = hub->UiView.Get();
    ASSERT_NE(views, nullptr);
    wheel = views->FindView<LuckySpinView>(EquipViewTypes::LuckySpin);
    ASSERT_NE(wheel, nullptr);
    // The tests address slots 0 to 7 by number and Slot does not check its index, so a wheel of
    // another size stops here.
    ASSERT_EQ(wheel->itemList.size(), 8u);
    ASSERT_TRUE(wheel->spin && wheel->btnRoulet && wheel->btnDailySpin);
    player = PlatformSDK::Instance.Get()->PlayerInfo.get();
    ASSERT_NE(player, nullptr);
    Seconds(1.0f);  // the first rewarded advert loads
  }

  // Time is turned into frames at 60 a second and rounded to the nearest: 0.1 s is 6 frames and
  // 1.2 s is 72. Rounding keeps a product that falls just under a whole number from losing a
  // frame.
  void Seconds(float s) { PlayFrames(static_cast<int>(std::lround(s * 60.0f))); }
  SpinItemUI& Slot(size_t i) const { return *wheel->itemList[i].Get(); }
  Ptr Record(EquipmentType type) const { return ext->GetEquipmentByType(type); }

  // These two tests restate which records may be prizes, apart from the wheel's own lists. An item
  // with both prices passes both; building parts are kept out of the gold prizes, and the Gems
  // category out of the gem prizes.
  bool IsGoldCandidate(const Ptr& p) const {
    return p->priceGold > 0 && p->equipmentCategory != EquipmentCategory::Building;
  }
  bool IsGemCandidate(const Ptr& p) const { return p->priceGems > 0 && p->equipmentCategory != EquipmentCategory::Gems; }

  /// Keeps only the first `keep` gold candidates in the catalogue.
  void KeepGoldCandidates(int keep) {
    auto& all = loaderEq->eqRes;
    // The counter goes down only on gold candidates, because the left side of the && is tested
    // first. With keep at 3, the first three see 3, 2 and 1 and stay, and the fourth sees 0 and
    // goes. The lambda holds keep by reference, so copies made by the algorithm share one count.
    // The records are gone for the rest of the test.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Ptr& p) { return IsGoldCandidate(p) && keep-- <= 0; }),
              all.end());
  }

  /// Fills the wheel with the first seed whose draw satisfies `wanted`; the draw.
  int FillWithDraw(const std::function<bool(int)>& wanted) {
    // This relies on FillSpin taking Range(0, 10) as its first random number. The loop looks at
    // that number for a seed and, if it suits, sets the same seed again so that FillSpin draws it
    // too. A random call added ahead of that draw in FillSpin would break the match.
    for (uint32_t seed = 1; seed < 500; ++seed) {
      Random::InitState(seed);
      const int r = Random::Range(0, 10);
      if (!wanted(r)) continue;
      Random::InitState(seed);
      wheel->FillSpin();
      return r;
    }
    // ADD_FAILURE does not return, so the function can still hand back -1, which callers reject by
    // asserting a draw of at least 0 or 4.
    ADD_FAILURE() << "no seed gives the wanted draw";
    return -1;
  }

  /// Puts the wheel at `z` degrees.
  void TurnTo(float z) { wheel->spin->transform()->SetLocalEulerAngles(Vector3(0, 0, z)); }

  std::string Counter() const { return wheel->btnDailySpin->text(); }

  /// The stored copy of the player's item `id`, read back from the saved player record.
  bool SavedItem(const std::string& id, EqPassSerializable& out) {
    // The save is JSON inside JSON: the stored text gives the player record, and its PlayersData
    // holds the items as text of their own. A failure at either step, or no item with this id
    // marked as the player's own, returns false and leaves out untouched.
    PlayerInfoSave saved;
    if (!JsonText::FromJsonOverwrite(Stored(), saved)) return false;
    EquipPassStruct items;
    if (!ItemsFromJson(saved.PlayersData, items)) return false;
    for (const EquipmentPassSer& e : items.objects)
      if (e.id == id && e.isPlayerOwn) {
        out = e.eqSer;
        return true;
      }
    return false;
  }

  /// The pieces of `type` the player owns, over all stacks (an amount of 0 is one piece).
  int Pieces(EquipmentType type) {
    int n = 0;
    // An amount of 0 stands for a single item, so stacks of 0 and 4 make 1 + 4 = 5 pieces.
    for (const Ptr& p : Owned(type)) n += std::max(1, p->eqSer.amount);
    return n;
  }

  // The result is a vector of its own that shares the passports, so a caller may destroy the items
  // while going through it.
  std::vector<Ptr> Owned(EquipmentType type) {
    std::vector<Ptr> out;
    for (const Ptr& p : ext->GetAllPlayerEquipments())
      if (p->equipmentType == type) out.push_back(p);
    return out;
  }
};

struct WheelWithoutAdverts : Wheel {
  // The constructor runs before SetUp, which is where fill is read; setting it in a test body
  // would be too late.
  WheelWithoutAdverts() { fill = false; }
};

TEST_F(Wheel, TheSlotUnderThePointerFollowsTheAngleTable) {
  // Showing the wheel fills the slots, and GetWinner below needs a prize in them.
  views->ShowView(EquipViewTypes::LuckySpin);
  struct Row {
    float z;
    int slot;
  };
  // A slot spans 45 degrees around its middle, with the lower edge included: 22.4 is still slot 0
  // and 22.5 is slot 1. The edge rows fit an angle rounded to tenths first: 22.46 counts as 22.5,
  // and 337.45 as 337.5, which is slot 0 again. Angles outside one turn wrap, so 382.5 acts as
  // 22.5 and -22.6 as 337.4.
  const Row rows[] = {{0, 0},     {22.4f, 0},  {22.5f, 1},  {45, 1},    {180, 4},
                      {337.4f, 7}, {337.5f, 0}, {359.9f, 0}, {382.5f, 1}, {-22.6f, 7}, {22.46f, 1}, {337.45f, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    TurnTo(r.z);
    EXPECT_EQ(LuckySpinView::WinnerIndex(wheel->spin->transform()->localEulerAngles().z), r.slot);
    // The popup offers that slot's prize.
    popupRequests.clear();
    wheel->GetWinner();
    ASSERT_EQ(popupRequests.size(), 1u);
    // The name is looked for with its quotation marks, so a prize whose name is merely part of
    // another's does not match.
    EXPECT_NE(popupRequests[0]->Body.find('"' + Slot(static_cast<size_t>(r.slot)).passport->GetName() + '"'),
              std::string::npos)
        << popupRequests[0]->Body;
    hub->popupManager->ClearQueue();
  }
}

TEST_F(Wheel, CanShowAllowsTheNinthSpinWithAnAdvertAndEnoughGoldItems) {
  views->ShowView(EquipViewTypes::LuckySpin);
  // With at least six gold items to begin with and an advert loaded, the spin count alone decides
  // the first half of the test.
  ASSERT_GE(wheel->GetAvailiableItemsGold().size(), 6u);
  for (int spins = 0; spins < 8; ++spins) {
    // Spins start from the call made after an advert has paid, so no advert is used up. Each one
    // runs past its end, and its popup is thrown away unclaimed.
    wheel->StartSpinAfterRewarded();
    Seconds(LuckySpinView::kSpinSeconds + 0.1f);
    hub->popupManager->ClearQueue();
  }
  EXPECT_EQ(wheel->rouletCnt, 8);
  EXPECT_EQ(Counter(), "Daily spin<br><#ffffff><size=120%>8/8");
  EXPECT_TRUE(wheel->CanShow()) << "eight spins made: the ninth is still offered";
  // The count goes up when the wheel starts turning, not when it stops, so the label reads 9/8 at
  // once. CanShow accepts a count of 8 and refuses 9.
  wheel->StartSpinAfterRewarded();
  EXPECT_EQ(Counter(), "Daily spin<br><#ffffff><size=120%>9/8");
  EXPECT_FALSE(wheel->CanShow());

  // With the count back at 0, the number of gold items is what decides: six are enough and five
  // are not. The second cut works on the six left by the first.
  wheel->rouletCnt = 0;
  KeepGoldCandidates(6);
  EXPECT_TRUE(wheel->CanShow());
  KeepGoldCandidates(5);
  EXPECT_FALSE(wheel->CanShow()) << "fewer than six gold items";
}

TEST_F(WheelWithoutAdverts, CanShowWantsAReadyAdvertAndTheSpinButtonSpinsNothingWithout) {
  EXPECT_FALSE(wheel->CanShow());
  views->ShowView(EquipViewTypes::LuckySpin);
  popupRequests.clear();
  // The angle is compared exactly afterwards, since a wheel that was not turned must not have
  // moved at all.
  const float z = wheel->spin->transform()->localEulerAngles().z;
  wheel->btnRoulet->Press();
  // The wait is longer than a whole spin, so one started by mistake would have shown itself by the
  // end.
  Seconds(LuckySpinView::kSpinSeconds + 1);
  EXPECT_EQ(wheel->rouletCnt, 0);
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_EQ(wheel->spin->transform()->localEulerAngles().z, z);
  ASSERT_EQ(popupRequests.size(), 1u) << "only the advert service's no-advert popup";
  EXPECT_NE(popupRequests[0]->Title, "Congratulations!");
}

TEST_F(Wheel, EachShowCountsInThePlayerRecordAndStartsUpright) {
  LogCapture log;
  for (int show = 0; show < 2; ++show) {
    const int n = player->spinCnt();
    // The wheel is turned away from 0 first, so the upright check proves that showing it resets
    // the angle.
    TurnTo(100);
    views->ShowView(EquipViewTypes::LuckySpin);
    EXPECT_EQ(player->spinCnt(), n + 1);
    EXPECT_EQ(Stored(), JsonText::ToJson(player->playerInfoSave));
    // The event carries the count before this show: from 0 it logs 0 while the record already
    // holds 1.
    EXPECT_TRUE(log.Contains("analytics: SHOW_SPIN count " + std::to_string(n)));
    EXPECT_NEAR(wheel->spin->transform()->localEulerAngles().z, 0, 1e-3);
    // Showing the wheel is not a spin, so the label stays at 0 of 8 on both passes.
    EXPECT_EQ(Counter(), "Daily spin<br><#ffffff><size=120%>0/8");
    EXPECT_EQ(wheel->title->text(), "Lucky spin");
    views->HideView(EquipViewTypes::LuckySpin);
    EXPECT_FALSE(wheel->content->activeSelf());
    // Hiding the wheel puts the victory time 45 seconds ahead of now rather than at the present
    // moment.
    EXPECT_FLOAT_EQ(UI_Controller::victoryLastShowTime, Time::time() + 45);
  }
}

TEST_F(Wheel, TheDrawDecidesTheThirdSlotAndGoldItemsFillTheRest) {
  enum class Third { GemPack, GemItem, GoldItem };
  struct Row {
    const char* what;
    std::function<bool(int)> draw;
    bool gemItems;
    Third third;
  };
  // Draws are picked by condition, not by seed, so a row holds for whichever seed first meets it.
  // A draw of 3 asks for a gem item and falls back to a gold one when the catalogue has none.
  const Row rows[] = {
      {"r below 3", [](int r) { return r < 3; }, true, Third::GemPack},
      {"r = 3", [](int r) { return r == 3; }, true, Third::GemItem},
      {"r from 4", [](int r) { return r >= 4; }, true, Third::GoldItem},
      // Last: it takes the gem prices off the catalogue for good.
      {"r = 3 without gem items", [](int r) { return r == 3; }, false, Third::GoldItem},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.gemItems)
      for (Ptr& p : loaderEq->eqRes)
        if (IsGemCandidate(p)) {
          // The catalogue entry is replaced by a clone before its price is cleared, so others
          // still holding the old record, such as slots filled by an earlier row, keep the price
          // they had.
          p = p->Clone();
          p->priceGems = 0;
        }
    ASSERT_EQ(wheel->GetAvailiableItemsGems().empty(), !row.gemItems);
    ASSERT_GE(FillWithDraw(row.draw), 0);

    // The first two slots are the same for every draw; the draw changes the third.
    EXPECT_EQ(Slot(0).passport, Record(EquipmentType::SkipRewarded));
    EXPECT_EQ(Slot(1).passport, Record(EquipmentType::Gold1));
    const Ptr third = Slot(2).passport;
    ASSERT_NE(third, nullptr);
    switch (row.third) {
      case Third::GemPack: EXPECT_EQ(third, Record(EquipmentType::Gems1)); break;
      case Third::GemItem: EXPECT_TRUE(IsGemCandidate(third)) << ToString(third->equipmentType); break;
      case Third::GoldItem: EXPECT_TRUE(IsGoldCandidate(third)) << ToString(third->equipmentType); break;
    }
    std::set<EquipmentPassport*> goldItems;
    // When the third slot fell to a gold item, it belongs to the run that must not repeat, so
    // slots 2 to 7 give six different records. Otherwise slots 3 to 7 give five. The set drops
    // repeats by record address, so a double would lower its size.
    for (size_t i = row.third == Third::GoldItem ? 2 : 3; i < 8; ++i) {
      ASSERT_NE(Slot(i).passport, nullptr) << i;
      EXPECT_TRUE(IsGoldCandidate(Slot(i).passport)) << i;
      goldItems.insert(Slot(i).passport.get());
    }
    EXPECT_EQ(goldItems.size(), row.third == Third::GoldItem ? 6u : 5u) << "no gold item twice";

    struct Range {
      EquipmentType type;
      int lo, hi;
    };
    for (size_t i = 0; i < 8; ++i) {
      const SpinItemUI& s = Slot(i);
      EXPECT_TRUE(s.gameObject()->activeSelf()) << i;
      // A prize outside the three ranges keeps 0 for both bounds, so its quantity must be exactly
      // 0 and its label empty. Gold1 must lie from 50 to 200, both ends allowed, and its label
      // shows that number.
      int lo = 0, hi = 0;
      for (const Range& q : {Range{EquipmentType::SkipRewarded, 1, 2}, Range{EquipmentType::Gold1, 50, 200},
                             Range{EquipmentType::Gems1, 1, 2}})
        if (s.passport->equipmentType == q.type) lo = q.lo, hi = q.hi;
      EXPECT_GE(s.countVal, lo) << i;
      EXPECT_LE(s.countVal, hi) << i;
      EXPECT_EQ(s.count->text(), s.countVal ? std::to_string(s.countVal) : "") << i;
    }
  }
}

TEST_F(Wheel, ASeededFillRepeatsAndTooFewGoldItemsHideTheSlotsLeft) {
  auto prizes = [this] {
    std::vector<std::pair<EquipmentPassport*, int>> out;
    for (size_t i = 0; i < 8; ++i) out.emplace_back(Slot(i).passport.get(), Slot(i).countVal);
    return out;
  };
  Random::InitState(77);
  wheel->FillSpin();
  const auto first = prizes();
  // The fill in between, without a seed, moves the random sequence on and changes the slots. The
  // match afterwards then shows that the prizes come from the seed and not from what the wheel
  // held before.
  wheel->FillSpin();
  Random::InitState(77);
  wheel->FillSpin();
  EXPECT_EQ(prizes(), first);

  KeepGoldCandidates(3);
  // A draw of 4 or more gives slot 2 to a gold item too, so the three left in the catalogue fill
  // slots 2, 3 and 4. With the two fixed prizes that makes five filled slots, and 5 to 7 are
  // hidden with no passport.
  ASSERT_GE(FillWithDraw([](int r) { return r >= 4; }), 4);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Slot(i).gameObject()->activeSelf(), i < 5) << i;
    EXPECT_EQ(Slot(i).passport != nullptr, i < 5) << i;
  }
  // Landing on a hidden slot gives the nearest filled one before it.
  TurnTo(270);
  popupRequests.clear();
  wheel->GetWinner();
  ASSERT_EQ(popupRequests.size(), 1u);
  // At 270 degrees the pointer is on slot 6. Slots 6 and 5 are empty, so the search goes back to
  // slot 4.
  EXPECT_NE(popupRequests[0]->Body.find('"' + Slot(4).passport->GetName() + '"'), std::string::npos);
}

TEST_F(Wheel, ASpinPaysItsPrizeOnceWhenClaimedOrClosed) {
  enum class Prize { Gold, Gems, NewTokens, MoreTokens, Item };
  struct Row {
    const char* what;
    Prize prize;
    bool close;
  };
  const Row rows[] = {
      {"gold, claimed", Prize::Gold, false},        {"gems, closed", Prize::Gems, true},
      {"new tokens, claimed", Prize::NewTokens, false}, {"more tokens, closed", Prize::MoreTokens, true},
      {"an item, claimed", Prize::Item, false},     {"an item, closed", Prize::Item, true},
  };
  const Ptr item = Record(EquipmentType::Axe_Large_01);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(IsGoldCandidate(item));
  InventoryView* inventory = views->FindView<InventoryView>(EquipViewTypes::Inventory);
  ASSERT_NE(inventory, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Tokens left by an earlier row would turn the new-tokens case into a top-up, so every row
    // starts with none.
    for (const Ptr& p : Owned(EquipmentType::SkipRewarded)) ext->DestroyItem(p);
    Seconds(1.0f);  // the next rewarded advert loads
    Ptr tokens;
    // This case needs a stack the player already holds: one is made, picked up and set to 4, so
    // that winning 2 must bring the same item to 6.
    if (row.prize == Prize::MoreTokens) {
      tokens = loaderEq->CreateEquipment(Record(EquipmentType::SkipRewarded), false,
                                         loaderEq->sceneContainer->transform(), true)
                   ->GetComponent<Equipment>()
                   ->equipment;
      ext->PickUpEquipment(tokens);
      tokens->eqSer.amount = 4;
    }
    views->ShowView(EquipViewTypes::LuckySpin);
    // The tab is set to a value the payout does not choose, so the check at the end can tell
    // whether the claim switched it.
    inventory->currentCat = EquipmentCategory::FireArms;
    // Every slot holds the prize under test, so wherever the wheel stops it pays that one.
    Ptr record;
    int quantity = 0;
    switch (row.prize) {
      case Prize::Gold: record = Record(EquipmentType::Gold1), quantity = 120; break;
      case Prize::Gems: record = Record(EquipmentType::Gems1), quantity = 2; break;
      case Prize::NewTokens:
      case Prize::MoreTokens: record = Record(EquipmentType::SkipRewarded), quantity = 2; break;
      case Prize::Item: record = item; break;
    }
    // The slots are overwritten after the wheel is shown, since showing it draws prizes of its
    // own.
    for (size_t i = 0; i < 8; ++i) Slot(i).Init(record, quantity);
    const int gold = player->Gold(), gems = player->Gems();
    // The axe is won in two rows and the second may join the first one's stack, so pieces are
    // compared instead of the number of items.
    const int piecesBefore = Pieces(item->equipmentType);
    const int cnt = wheel->rouletCnt;

    wheel->btnRoulet->Press();
    ASSERT_TRUE(Adverts().isShowing());
    EXPECT_EQ(wheel->rouletCnt, cnt) << "nothing turns before the advert pays";
    // The run goes 0.2 s past the advert's length, so the reward has come and the wheel has only
    // just begun to turn.
    Seconds(Adverts().config().showDuration + 0.2f);
    EXPECT_EQ(wheel->rouletCnt, cnt + 1);
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_FALSE(wheel->btnRoulet->IsInteractable()) << "held off while the wheel turns";
    EXPECT_FALSE(wheel->btnClose->IsInteractable());
    wheel->btnRoulet->Press();
    EXPECT_FALSE(Adverts().isShowing()) << "a press while turning asks no advert";
    popupRequests.clear();
    // At most 0.2 s of the turn has passed by now, so after this wait about 0.8 to 1 s is left and
    // the wheel must still be turning. The 1.2 s that follow carry it past the end.
    Seconds(LuckySpinView::kSpinSeconds - 1);
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_TRUE(popupRequests.empty());
    Seconds(1.2f);
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_TRUE(wheel->btnRoulet->IsInteractable());

    ASSERT_EQ(popupRequests.size(), 1u);
    const std::shared_ptr<PopUpInfo> popup = popupRequests[0];
    EXPECT_EQ(popup->Title, "Congratulations!");
    // Gold reads as the name followed by " 120 pcs", while an item with quantity 0 has just the
    // name and the full stop.
    std::string suffix;
    if (quantity) suffix.append(" ").append(std::to_string(quantity)).append(" pcs");
    EXPECT_EQ(popup->Body, "You won the<br><#5285B8><size=120%>\"" + record->GetName() + "\"" + suffix + ".");
    ASSERT_EQ(popup->ButtonsActions.size(), 1u);
    EXPECT_EQ(popup->ButtonsActions[0].Name(), "Claim");
    EXPECT_EQ(player->Gold(), gold) << "nothing is paid before the popup closes";

    auto* view = dynamic_cast<SimplePopup*>(hub->popupManager->openView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(hub->popupManager->lastOpened, popup);
    (row.close ? view->close : view->buttons[0])->Press();
    // The other way out afterwards pays nothing more.
    if (row.close)
      popup->ButtonsActions[0].Action()();
    else
      popup->OnDismiss();
    // By now both ways out have run, the button pressed and the other callback called directly. A
    // payout that did not guard against this would show as double in the checks below, 240 gold
    // instead of 120.
    Seconds(0.1f);

    EXPECT_FALSE(wheel->content->activeSelf()) << "the claim hides the wheel";
    EXPECT_EQ(player->Gold(), gold + (row.prize == Prize::Gold ? quantity : 0));
    EXPECT_EQ(player->Gems(), gems + (row.prize == Prize::Gems ? quantity : 0));
    // The whole stored record is compared with the one in memory, so any change the payout made
    // without saving it would fail here.
    EXPECT_EQ(Stored(), JsonText::ToJson(player->playerInfoSave)) << "paid into the saved record";
    EqPassSerializable saved;
    switch (row.prize) {
      case Prize::Gold:
      case Prize::Gems: break;
      case Prize::NewTokens: {
        const auto owned = Owned(EquipmentType::SkipRewarded);
        ASSERT_EQ(owned.size(), 1u);
        // The record's own amount counts on top of the quantity won, since the new item starts out
        // as a copy of that record.
        EXPECT_EQ(owned[0]->eqSer.amount, record->eqSer.amount + quantity);
        ASSERT_TRUE(SavedItem(owned[0]->eqSer.id, saved));
        EXPECT_EQ(saved.amount, record->eqSer.amount + quantity);
        break;
      }
      case Prize::MoreTokens: {
        // Passports are compared by pointer, so this holds only if the stack picked up earlier is
        // still the single one.
        EXPECT_EQ(Owned(EquipmentType::SkipRewarded), std::vector<Ptr>{tokens}) << "topped up, no new item";
        EXPECT_EQ(tokens->eqSer.amount, 4 + quantity);
        ASSERT_TRUE(SavedItem(tokens->eqSer.id, saved));
        EXPECT_EQ(saved.amount, 4 + quantity);
        break;
      }
      case Prize::Item: {
        // A second one may stack onto the first.
        EXPECT_EQ(Pieces(item->equipmentType), piecesBefore + std::max(1, item->eqSer.amount));
        const auto owned = Owned(item->equipmentType);
        ASSERT_FALSE(owned.empty());
        const Ptr won = owned.front();
        EXPECT_FALSE(won->gO) << "put into the inventory, not spawned";
        EXPECT_FALSE(won->eqSer.isActive);
        EXPECT_TRUE(SaverEquipment::IsPlayerOwned(*won));
        ASSERT_TRUE(SavedItem(won->eqSer.id, saved)) << "the owned tree is written at once";
        EXPECT_EQ(saved.amount, won->eqSer.amount);
        break;
      }
    }
    // Coins and gems leave the inventory on the tab it had, while tokens and items move it to the
    // NPC tab.
    EXPECT_EQ(inventory->currentCat,
              row.prize == Prize::Gold || row.prize == Prize::Gems ? EquipmentCategory::FireArms
                                                                   : EquipmentCategory::NPC);
  }
}

TEST_F(Wheel, AnItemPrizeWithoutRoomPaysNothingAndSaysWhy) {
  // A capacity of 0 leaves no room in either container. One of them may be missing, so each is
  // tested before it is changed.
  for (const Ptr& c : {equipment->pocket, equipment->backpack})
    if (c) c->eqSer.capacity = 0;
  const Ptr item = Record(EquipmentType::Axe_Large_01);
  views->ShowView(EquipViewTypes::LuckySpin);
  for (size_t i = 0; i < 8; ++i) Slot(i).Init(item, 0);
  const size_t before = Owned(item->equipmentType).size();
  popupRequests.clear();
  // GetWinner is called directly, without a spin. It has to look for room before it congratulates,
  // as the refusal must be the one popup raised.
  wheel->GetWinner();
  ASSERT_EQ(popupRequests.size(), 1u);
  EXPECT_EQ(popupRequests[0]->Title, "No room for this item") << "no congratulation";
  // The claim checks for room by itself and does not rely on GetWinner having done so. It returns
  // false, adds no item and raises the same refusal, which is then the last request in the list.
  EXPECT_FALSE(wheel->GetEquipment(0)) << "a direct claim is refused too";
  EXPECT_EQ(Owned(item->equipmentType).size(), before);
  EXPECT_EQ(popupRequests.back()->Title, "No room for this item");
}

}  // namespace
