// The shop on the shipped Base and Level1 scenes: its pages and cards, buying with gold and with a
// rewarded advert (a record priced both ways has a card for each), refusing when the inventory is
// full, gold packs, and a purchase read back from the preference file as a new launch would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/screen.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/prefs/preference_store.h"
#include "engine/reflect/json_text.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/player_info.h"
#include "game/equipment/saver_equipment.h"
#include "game/services/popup_manager.h"
#include "game/ui/shop_item_ui.h"
#include "game/ui/shop_left_button_ui.h"
#include "game/ui/shop_view.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/sound_trace.h"

using namespace engine;
using namespace game;

namespace {

using T = EquipmentType;
using C = EquipmentCategory;

/// The shop of the first level, as a build opens it, with adverts that load.
struct Shop : game::test::LevelScene {
  // These pointers are borrowed from the loaded scene and the platform service, are filled in by
  // SetUp, and must not be deleted here.
  UIView* views = nullptr;
  ShopView* shop = nullptr;
  PlayerInfo* player = nullptr;
  /// Whether the offline advert service fills its adverts; off, no advert is ever ready.
  bool fill = true;
  // Starts listening at the end of SetUp. The tests take a count before the action and compare
  // with it afterwards, so earlier sounds do not matter.
  SoundTrace sounds;

  // The base SetUp runs first because Adverts() needs a current advert service. The no-fill
  // setting goes in before the level loads, so it already holds for adverts requested during the
  // load.
  void SetUp() override {
    LevelScene::SetUp();
    if (!fill) Adverts().config().failure = OfflineAdsFailure::NoFill;
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    views = hub->UiView.Get();
    ASSERT_NE(views, nullptr);
    shop = views->FindView<ShopView>(EquipViewTypes::Shop);
    ASSERT_NE(shop, nullptr);
    player = PlatformSDK::Instance.Get()->PlayerInfo.get();
    ASSERT_NE(player, nullptr);
    popups = hub->popupManager.Get();
    ASSERT_NE(popups, nullptr);
    sounds.Listen();
  }

  // The cast is to a reference, so it throws std::bad_cast when the current provider is not the
  // offline one, instead of handing back a null.
  OfflineAdsProvider& Adverts() { return dynamic_cast<OfflineAdsProvider&>(AdsService::Current().provider()); }
  void Seconds(float s) { PlayFrames(static_cast<int>(s * 60.0f + 0.5f)); }
  /// Waits until a rewarded advert has loaded.
  void AdvertReady() {
    // Gives up after 3600 frames, a minute at 60 a second. The assertion then reports the missing
    // advert, so the wait cannot hang.
    for (int i = 0; i < 3600 && !AdsManager::instance->isRewardedReady(); ++i) PlayFrames(1);
    ASSERT_TRUE(AdsManager::instance->isRewardedReady());
  }
  /// Lets a shown advert play to its end.
  void AdvertEnds() { Seconds(Adverts().config().showDuration + 0.2f); }

  // Writes to the catalogue record itself, and cards are built from it when a page opens. Set
  // prices before calling Open. A price of 0 means no card of that kind, and two prices above 0
  // give two cards.
  void Price(EquipmentType type, int gold, int gems) {
    auto record = ext->GetEquipmentByType(type);
    ASSERT_TRUE(record) << ToString(type);
    record->priceGold = gold;
    record->priceGems = gems;
  }
  /// Opens the shop on a page through its page button.
  void Open(int page) {
    // The view is shown before the button is pressed. Pressing rebuilds the cards, so a card
    // pointer taken earlier must not be used after this. The assertions only leave this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    views->ShowView(EquipViewTypes::Shop);
    ASSERT_LT(page, static_cast<int>(shop->leftButtonsUis.size()));
    shop->leftButtonsUis[page]->button->Press();
    ASSERT_EQ(shop->currentPage, page);
  }
  /// The card of a type offering a price.
  ShopItemUI* Card(EquipmentType type, ShopPrice price) const {
    // Searches only the page that is open now. The price is part of the key because a record
    // priced both ways has two cards of the same type. Null means there is no such card.
    for (const auto& card : shop->itemUis)
      if (card && card->passport->equipmentType == type && card->offer == price) return card.Get();
    return nullptr;
  }
  /// Pieces of a type the player owns (a purchase may join a stack).
  int Owned(EquipmentType type) const {
    int n = 0;
    // Adds up stack sizes and counts a record with amount 0 as one piece: records with 0 and 3
    // give 1 + 3 = 4.
    for (const auto& p : ext->GetAllPlayerEquipments())
      if (p->equipmentType == type) n += std::max(1, p->eqSer.amount);
    return n;
  }
  int Popups(PopupType type) const {
    // Counts the requests since popupRequests was last cleared, so a test either clears it first
    // or compares with an earlier count.
    return static_cast<int>(std::count_if(popupRequests.begin(), popupRequests.end(),
                                          [&](const auto& p) { return p->PopupType == type; }));
  }
  /// Fills the pocket and the backpack with full stacks of a type the tests never buy.
  void FillInventory() {
    // The probe type differs from the filler type, so the loop asks whether an item of another
    // type would still fit. The limit of 40 keeps it finite.
    for (int i = 0; i < 40 && ext->CanPickUpEquipment(ext->GetEquipmentByType(T::Sword_Small_06)); ++i) {
      GameObject* vo = loaderEq->CreateEquipment(ext->GetEquipmentByType(T::Axe_Large_01), false,
                                                 loaderEq->sceneContainer->transform(), true);
      auto item = vo->GetComponent<Equipment>()->equipment;
      // The amount is raised before the pick-up so that each axe arrives as a full stack, with no
      // room left for the next one to join it.
      item->eqSer.amount = EquipmentControllerExtensions::kStackLimit;
      ext->PickUpEquipment(item);
    }
    // Tells a full inventory from a loop that merely ran out of its 40 rounds.
    ASSERT_FALSE(ext->CanPickUpEquipment(ext->GetEquipmentByType(T::Sword_Small_06)));
  }
};

TEST_F(Shop, PagesListTheirCategoriesAndKeepTheSelectionAcrossHiding) {
  views->ShowView(EquipViewTypes::Shop);
  EXPECT_TRUE(shop->content->activeSelf());
  EXPECT_EQ(shop->title->text(), "Shop");
  // The order is the page index used throughout these tests: 1 is SteelArms, 2 is FireArms and 3
  // is Gems.
  const std::vector<std::string> titles = {"NPC", "SteelArms", "FireArms", "Gems"};
  ASSERT_EQ(shop->leftButtonsUis.size(), titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    ShopLeftButtonUI* b = shop->leftButtonsUis[i].Get();
    EXPECT_EQ(b->title->text(), LocalizationManager::Localize(titles[i])) << i;
    EXPECT_EQ(b->icon->sprite(), shop->leftBtnIcons[i].Get()) << i;
    EXPECT_EQ(b->bg->sprite(), (i == 0 ? b->hBtn : b->normalBtn).Get()) << "only the first page is lit at first";
  }
  // Every card of a page belongs to one of the page's item categories.
  for (size_t page = 0; page < titles.size(); ++page) {
    SCOPED_TRACE(titles[page]);
    ASSERT_NO_FATAL_FAILURE(Open(static_cast<int>(page)));
    for (size_t i = 0; i < shop->leftButtonsUis.size(); ++i) {
      ShopLeftButtonUI* b = shop->leftButtonsUis[i].Get();
      EXPECT_EQ(b->bg->sprite(), (i == page ? b->hBtn : b->normalBtn).Get()) << i;
    }
    // Each entry pairs something with the list of categories the page accepts. A page with no
    // cards passes this loop, which is why the last page is checked for cards separately.
    const auto& cats = shop->categoriesDict[page].second;
    for (const auto& card : shop->itemUis)
      EXPECT_NE(std::find(cats.begin(), cats.end(), card->passport->equipmentCategory), cats.end())
          << ToString(card->passport->equipmentType);
  }
  EXPECT_FALSE(shop->itemUis.empty()) << "the gold packs are offered";

  Open(1);
  views->HideView(EquipViewTypes::Shop);
  EXPECT_FALSE(shop->content->activeSelf());
  EXPECT_TRUE(shop->itemUis.empty());
  views->ShowView(EquipViewTypes::Shop);
  EXPECT_EQ(shop->currentPage, 1) << "the selected page survives hiding";
  EXPECT_EQ(shop->leftButtonsUis.size(), titles.size()) << "page buttons are built once";

  // Called while page 1 is selected and the shop is already shown, so it must change the page and
  // move the lit button without leaving the view.
  shop->ShowGemsPage();
  EXPECT_EQ(shop->currentPage, 3);
  EXPECT_EQ(views->currentView, EquipViewTypes::Shop);
  for (size_t i = 0; i < shop->leftButtonsUis.size(); ++i) {
    ShopLeftButtonUI* b = shop->leftButtonsUis[i].Get();
    EXPECT_EQ(b->bg->sprite(), (i == 3 ? b->hBtn : b->normalBtn).Get()) << i;
  }
}

TEST_F(Shop, CardsListGoldAscendingThenAdvertsAscendingAndShowTheirPriceCountAndBadge) {
  struct Row {
    EquipmentType type;
    int gold, gems, amount;
    SpecialOffer badge;
  };
  // The fire-arms page in collection order.
  const Row rows[] = {
      {T::SM_Wep_Revolver_01, 0, 0, 1, SpecialOffer::none},          // free: no card
      {T::SM_Wep_AssaultRifle_01, 50, 0, 1, SpecialOffer::popular},
      {T::SM_Wep_AssaultRifle_02, 0, 3, 5, SpecialOffer::cool},
      {T::SM_Wep_AssaultRifle_03, 30, 2, 2, SpecialOffer::limited},  // both prices: two cards
      {T::SM_Wep_Hybrid_01, 50, 0, 1, SpecialOffer::bestValue},      // a tie keeps collection order
      {T::SM_Wep_Hybrid_02, 0, 1, 1, SpecialOffer::crown},
      {T::SM_Wep_MachineGun_02, 0, 0, 1, SpecialOffer::none},
      {T::SM_Wep_Grenade_01, 10, 0, 3, SpecialOffer::none},
      {T::SM_Wep_PipeBomb_01, 0, 0, 1, SpecialOffer::none},
      {T::SM_Wep_Bomb_Propane_01, 0, 0, 1, SpecialOffer::none},
  };
  // Prices, amounts and badges all go into the records before the page opens, because the cards
  // take them over when they are built.
  for (const Row& r : rows) {
    ASSERT_NO_FATAL_FAILURE(Price(r.type, r.gold, r.gems));
    auto record = ext->GetEquipmentByType(r.type);
    record->eqSer.amount = r.amount;
    record->special_offer = r.badge;
  }
  ASSERT_NO_FATAL_FAILURE(Open(2));
  struct Want {
    EquipmentType type;
    ShopPrice price;
    const char* text;
    const char* count;
  };
  // Gold cards come first, by price: 10, 30, 50, 50, with the tie left in collection order. Advert
  // cards follow by their gem price 1, 2, 3, yet each shows "1". An amount of 1 leaves the count
  // text empty.
  const Want want[] = {
      {T::SM_Wep_Grenade_01, ShopPrice::Gold, "10", "3"},
      {T::SM_Wep_AssaultRifle_03, ShopPrice::Gold, "30", "2"},
      {T::SM_Wep_AssaultRifle_01, ShopPrice::Gold, "50", ""},
      {T::SM_Wep_Hybrid_01, ShopPrice::Gold, "50", ""},
      {T::SM_Wep_Hybrid_02, ShopPrice::Advert, "1", ""},
      {T::SM_Wep_AssaultRifle_03, ShopPrice::Advert, "1", "2"},
      {T::SM_Wep_AssaultRifle_02, ShopPrice::Advert, "1", "5"},
  };
  // Four of the ten records are free and six are priced. One of those has both prices, so there
  // are 6 + 1 = 7 cards.
  ASSERT_EQ(shop->itemUis.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    ShopItemUI* card = shop->itemUis[i].Get();
    SCOPED_TRACE(ToString(want[i].type));
    EXPECT_EQ(card->passport->equipmentType, want[i].type) << i;
    EXPECT_EQ(card->offer, want[i].price) << i;
    EXPECT_EQ(card->price->text(), want[i].text);
    EXPECT_EQ(card->count->text(), want[i].count);
    EXPECT_EQ(card->title->text(), card->passport->GetName());
    EXPECT_EQ(card->_image->sprite(), card->passport->icon.Get());
    EXPECT_EQ(card->gemPriceIcon->sprite(),
              (want[i].price == ShopPrice::Gold ? card->IconGold : card->IconRewarded).Get());
    EXPECT_FALSE(card->nonActive->activeSelf());
    const SpecialOffer badge = card->passport->special_offer;
    // The map may hold kinds without an object, so those are skipped. Of the rest, only the one
    // matching the record's badge may be active.
    for (const auto& [kind, go] : card->specialOffers)
      if (go) {
        EXPECT_EQ(go->activeSelf(), kind == badge) << ToString(kind);
      }
    // Compares two truth values, so it also fails when a card that is not limited carries the
    // limited background.
    EXPECT_EQ(card->bg->sprite() == card->limitedImg.Get(), badge == SpecialOffer::limited);
  }

  // A page of free records only shows no cards.
  for (const Row& r : rows) ASSERT_NO_FATAL_FAILURE(Price(r.type, 0, 0));
  // Page 2 is already open. Pressing its button again rebuilds the cards from the changed prices.
  shop->leftButtonsUis[2]->button->Press();
  EXPECT_TRUE(shop->itemUis.empty());
  PlayFrames(2);
  EXPECT_TRUE(shop->upperContentSizeFitter->enabled()) << "the fitter is back on after its pause";
}

TEST_F(Shop, GoldBuysWhenThereIsEnoughAndNeverGoesBelowZero) {
  struct Row {
    const char* name;
    int price, gold;
    bool bought;
  };
  // The boundary lies between 60 and 59: 60 - 60 leaves 0 and buys, while 59 is refused and stays
  // 59.
  const Row rows[] = {
      {"exactly the price", 60, 60, true},
      {"more than the price", 60, 100, true},
      {"one short", 60, 59, false},
      {"none", 60, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Medium_09, r.price, 0));
    player->SetGold(r.gold);
    popupRequests.clear();
    // Recorded requests and the manager's queue are both emptied, so the single popup expected
    // below belongs to this row.
    popups->ClearQueue();
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ShopItemUI* card = Card(T::Sword_Medium_09, ShopPrice::Gold);
    ASSERT_NE(card, nullptr);
    // Counts are taken before the press and compared as differences, because purchases and sounds
    // of earlier rows stay in the totals.
    const int owned = Owned(T::Sword_Medium_09), wrongs = sounds.Count(SoundsTitles::wrong), congrats = sounds.Count(SoundsTitles::congrat);
    // Created just before the press, so the counted log lines come from this purchase alone.
    LogCapture log;
    card->button->Press();
    EXPECT_EQ(player->Gold(), r.bought ? r.gold - r.price : r.gold);
    EXPECT_EQ(Owned(T::Sword_Medium_09), owned + (r.bought ? 1 : 0));
    ASSERT_EQ(popupRequests.size(), 1u);
    EXPECT_EQ(popupRequests[0]->PopupType, r.bought ? PopupType::Congratulation : PopupType::Simple);
    EXPECT_EQ(popupRequests[0]->Title,
              r.bought ? ext->GetEquipmentByType(T::Sword_Medium_09)->GetName()
                       : LocalizationManager::Localize("Insufficient funds"));
    EXPECT_EQ(sounds.Count(SoundsTitles::congrat), congrats + (r.bought ? 1 : 0));
    EXPECT_EQ(sounds.Count(SoundsTitles::wrong), wrongs + (r.bought ? 0 : 1));
    EXPECT_EQ(log.Count(LogLevel::Info, "spend_virtual_currency coins " + std::to_string(r.price)), r.bought ? 1 : 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "ShopView: bought Sword_Medium_09 for 60 gold"), r.bought ? 1 : 0);
    // Provider() is tested first, so the offline service is asked only when the manager has a
    // provider.
    EXPECT_FALSE(AdsManager::instance->Provider() && Adverts().isShowing()) << "the gold card never asks for an advert";
    PlayFrames(1);
  }
}

TEST_F(Shop, AnAdvertGrantsOnceOnItsRewardAndNeverChargesGold) {
  struct Row {
    const char* name;
    int gold, gems;  // the record's prices
    bool closeEarly;
    bool granted;
  };
  const Row rows[] = {
      {"watched", 0, 2, false, true},
      {"closed early", 0, 2, true, false},
      // The advert card of a record priced both ways, with gold enough to pay it.
      {"both prices, advert card", 40, 2, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Large_02, r.gold, r.gems));
    // Every row starts at 100. If the advert card of the record priced both ways charged its gold,
    // 60 would be left and the later check would fail.
    player->SetGold(100);
    Adverts().config().closeEarly = r.closeEarly;
    // Each row plays an advert, so each waits for a loaded one before it opens the shop.
    ASSERT_NO_FATAL_FAILURE(AdvertReady());
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ShopItemUI* card = Card(T::Sword_Large_02, ShopPrice::Advert);
    ASSERT_NE(card, nullptr);
    // The gold card must exist exactly when the record has a gold price, which shows that the
    // advert card is pressed beside it and not in its place.
    EXPECT_EQ(Card(T::Sword_Large_02, ShopPrice::Gold) != nullptr, r.gold > 0);
    const int owned = Owned(T::Sword_Large_02), congrats = Popups(PopupType::Congratulation);
    LogCapture log;
    card->button->Press();
    EXPECT_TRUE(Adverts().isShowing());
    EXPECT_EQ(Owned(T::Sword_Large_02), owned) << "nothing before the reward";
    // A page change while the advert plays destroys the card that asked.
    shop->leftButtonsUis[0]->button->Press();
    AdvertEnds();
    // Time beyond the end of the advert lets a second or late grant show up in the counts.
    Seconds(2.0f);
    EXPECT_EQ(Owned(T::Sword_Large_02), owned + (r.granted ? 1 : 0)) << "granted once, or not at all";
    EXPECT_EQ(player->Gold(), 100) << "an advert never charges gold";
    EXPECT_EQ(Popups(PopupType::Congratulation), congrats + (r.granted ? 1 : 0));
    // A purchase by advert still writes the spending line, with 0 coins. One that was closed early
    // writes none.
    EXPECT_EQ(log.Count(LogLevel::Info, "spend_virtual_currency coins 0"), r.granted ? 1 : 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "ShopView: bought Sword_Large_02 for an advert"), r.granted ? 1 : 0);
    views->HideView(EquipViewTypes::Shop);
  }
}

struct ShopWithoutAdverts : Shop {
  // Runs before SetUp, which reads the flag. Changing it in a test body would be too late, since
  // the level is loaded by then.
  ShopWithoutAdverts() { fill = false; }
};

TEST_F(ShopWithoutAdverts, NoAdvertReadyOnlySoundsWrong) {
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Large_02, 0, 2));
  // Plays 120 frames so that an advert would have had time to load, then confirms that none did.
  Seconds(2.0f);
  ASSERT_FALSE(AdsManager::instance->isRewardedReady());
  ASSERT_NO_FATAL_FAILURE(Open(1));
  ShopItemUI* card = Card(T::Sword_Large_02, ShopPrice::Advert);
  ASSERT_NE(card, nullptr);
  const int owned = Owned(T::Sword_Large_02), wrongs = sounds.Count(SoundsTitles::wrong);
  popupRequests.clear();
  card->button->Press();
  EXPECT_EQ(sounds.Count(SoundsTitles::wrong), wrongs + 1);
  EXPECT_TRUE(popupRequests.empty()) << "no popup, not even the advert service's own";
  EXPECT_FALSE(Adverts().isShowing());
  EXPECT_EQ(Owned(T::Sword_Large_02), owned);
}

TEST_F(Shop, AFullInventoryChargesNothingAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Medium_09, 60, 0));
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Large_02, 0, 2));
  // An advert is made ready before the inventory is filled, so the refusal of the advert card can
  // only come from the lack of room.
  ASSERT_NO_FATAL_FAILURE(AdvertReady());
  ASSERT_NO_FATAL_FAILURE(FillInventory());
  player->SetGold(100);
  struct Row {
    const char* name;
    EquipmentType type;
    ShopPrice price;
  };
  for (const Row& r : {Row{"gold", T::Sword_Medium_09, ShopPrice::Gold}, Row{"advert", T::Sword_Large_02, ShopPrice::Advert}}) {
    SCOPED_TRACE(r.name);
    popupRequests.clear();
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ShopItemUI* card = Card(r.type, r.price);
    ASSERT_NE(card, nullptr);
    const int wrongs = sounds.Count(SoundsTitles::wrong), items = static_cast<int>(ext->GetAllPlayerEquipments().size());
    card->button->Press();
    EXPECT_EQ(sounds.Count(SoundsTitles::wrong), wrongs + 1);
    EXPECT_FALSE(Adverts().isShowing()) << "no advert is spent on an item that would not fit";
    // Plays the length of an advert although none is showing, so a reward that came anyway would
    // be seen in the counts below.
    AdvertEnds();
    EXPECT_EQ(player->Gold(), 100);
    EXPECT_EQ(static_cast<int>(ext->GetAllPlayerEquipments().size()), items);
    EXPECT_EQ(Popups(PopupType::Congratulation), 0);
    ASSERT_EQ(popupRequests.size(), 1u);
    EXPECT_EQ(popupRequests[0]->Title, LocalizationManager::Localize("No room"));
    EXPECT_EQ(popupRequests[0]->Body, LocalizationManager::Localize("Your pocket and backpack are full"));
    EXPECT_NE(popupRequests[0]->Body, "Your pocket and backpack are full") << "the reason is a string-table text";
  }
}

TEST_F(Shop, AnInventoryThatFillsDuringTheAdvertGetsNothingFromItsReward) {
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Large_02, 0, 2));
  ASSERT_NO_FATAL_FAILURE(AdvertReady());
  ASSERT_NO_FATAL_FAILURE(Open(1));
  // Room is still free at the press, so the advert starts. The inventory fills only while it
  // shows, which means the room has to be checked again when the reward arrives.
  Card(T::Sword_Large_02, ShopPrice::Advert)->button->Press();
  ASSERT_TRUE(Adverts().isShowing());
  ASSERT_NO_FATAL_FAILURE(FillInventory());
  popupRequests.clear();
  AdvertEnds();
  EXPECT_EQ(Owned(T::Sword_Large_02), 0);
  EXPECT_EQ(Popups(PopupType::Congratulation), 0);
  ASSERT_EQ(popupRequests.size(), 1u);
  // The player gets the same message as for a refusal before the advert, though here it comes
  // after the advert has been watched.
  EXPECT_EQ(popupRequests[0]->Title, LocalizationManager::Localize("No room"));
}

TEST_F(Shop, AGoldPackAddsItsAmountAndMakesNoItemEvenWithAFullInventory) {
  ASSERT_NO_FATAL_FAILURE(FillInventory());
  ASSERT_NO_FATAL_FAILURE(AdvertReady());
  player->SetGold(7);
  // Opens the pack page directly, and the count on the card must be the gold the pack holds.
  shop->ShowGemsPage();
  auto pack = ext->GetEquipmentByType(T::Gold1);
  ShopItemUI* card = Card(T::Gold1, ShopPrice::Advert);
  ASSERT_NE(card, nullptr) << "the shipped catalogue offers a gold pack for an advert";
  EXPECT_EQ(card->count->text(), std::to_string(pack->eqSer.amount));
  // Two counts are kept, the player's items and the passports listed in the scene, so a pack
  // turned into an item would be noticed in either place.
  const size_t items = ext->GetAllPlayerEquipments().size(), listed = registry->scenePassports.size();
  card->button->Press();
  AdvertEnds();
  // The 7 held before shows that the pack is added to the balance and does not replace it.
  EXPECT_EQ(player->Gold(), 7 + pack->eqSer.amount);
  EXPECT_EQ(Stored(), JsonText::ToJson(player->playerInfoSave)) << "the gold is saved";
  EXPECT_EQ(ext->GetAllPlayerEquipments().size(), items);
  EXPECT_EQ(registry->scenePassports.size(), listed);
  EXPECT_EQ(Owned(T::Gold1), 0);
  ASSERT_EQ(Popups(PopupType::Congratulation), 1);
  EXPECT_EQ(popupRequests.back()->Body, std::to_string(pack->eqSer.amount));
}

TEST_F(Shop, APurchaseIsOnDiskTheMomentItIsGranted) {
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Medium_09, 60, 0));
  player->SetGold(100);
  ASSERT_NO_FATAL_FAILURE(Open(1));
  Card(T::Sword_Medium_09, ShopPrice::Gold)->button->Press();
  ASSERT_EQ(Owned(T::Sword_Medium_09), 1);

  // A second connection to the file reads what a launch after a kill would: no frame has run since.
  auto fresh = PreferenceStore::Open(dir.File("prefs.sqlite"));
  ASSERT_TRUE(fresh);
  PlayerInfoSave saved;
  // The save is nested JSON: the outer record is read first, and its PlayersData text is then
  // parsed a second time into the item tree.
  ASSERT_TRUE(JsonText::FromJsonOverwrite(fresh->GetString(PlatformSDK::kPlayerDataKey), saved));
  // 100 - 60 = 40, so payment and item are both in the stored record, not just one of them.
  EXPECT_EQ(saved.Gold, 40);
  EquipPassStruct tree;
  ASSERT_TRUE(ItemsFromJson(saved.PlayersData, tree));
  // Item types are stored as plain integers, so the enum is cast for the comparison.
  const auto bought = std::find_if(tree.objects.begin(), tree.objects.end(), [](const EquipmentPassSer& e) {
    return e.equipmentType == static_cast<int>(T::Sword_Medium_09);
  });
  ASSERT_NE(bought, tree.objects.end()) << saved.PlayersData;
  EXPECT_TRUE(bought->isPlayerOwn);
}

TEST_F(Shop, AFingerOpensTheShopPicksThePackPageAndBuysAGoldPack) {
  auto touches = std::make_shared<ScriptedInput>();
  // Replaces the input source after the level has loaded, so from here on the game sees only the
  // taps scripted below.
  InputSystem::SetSource(touches);
  // Corners 0 and 2 are opposite, so half their sum is the middle: (100, 40) and (300, 80) give
  // (200, 60). A missing object records a failure and returns (0, 0). EXPECT is used because
  // ASSERT cannot return from a lambda that yields a value.
  auto centre = [](const char* path) {
    GameObject* go = GameObject::Find(path);
    EXPECT_NE(go, nullptr) << path;
    Vector3 c[4];
    if (go) RectTransform::Of(go)->GetWorldCorners(c);
    return go ? RectTransformUtility::WorldToScreenPoint(nullptr, (c[0] + c[2]) * 0.5f) : Vector2();
  };
  // The tap is scheduled for the frame after the current one, and three frames are played so that
  // its press and release are both handled.
  auto tap = [&](Vector2 at) {
    touches->AddTap(world.time().frameCount + 1, 0, at);
    PlayFrames(3);
  };
  ASSERT_NO_FATAL_FAILURE(AdvertReady());
  player->SetGold(0);
  tap(centre("Canvas/HUD/ShopButton"));
  ASSERT_TRUE(shop->content->activeSelf());
  tap(centre("Canvas/Views/Shop/Content/Panel/Pages/Page_Gems"));
  ASSERT_EQ(shop->currentPage, 3);
  const char* pack = "Canvas/Views/Shop/Content/Panel/Scroll/Viewport/Offers/Offer_Gold1_Advert";
  // Read only after the page tap, because the card does not exist until its page is built. The
  // four checks that follow make sure its centre is on the screen, where a finger could reach it.
  const Vector2 at = centre(pack);
  EXPECT_GT(at.x, 0.0f);
  EXPECT_LT(at.x, static_cast<float>(Screen::width()));
  EXPECT_GT(at.y, 0.0f);
  EXPECT_LT(at.y, static_cast<float>(Screen::height()));
  tap(at);
  ASSERT_TRUE(Adverts().isShowing()) << "the card took the tap";
  AdvertEnds();
  // The balance was set to 0 above, so it must now equal the pack's amount exactly.
  EXPECT_EQ(player->Gold(), ext->GetEquipmentByType(T::Gold1)->eqSer.amount);
  tap(centre("Canvas/Views/Shop/Content/Panel/Close"));
  EXPECT_FALSE(shop->content->activeSelf());
}

}  // namespace
