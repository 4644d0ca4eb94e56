// The inventory on the shipped Base and Level1 scenes: the order and modes of the cards, buying
// from a card with gold and with an advert, and what a spawn does; and the placement ray on a small
// world of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/kits/ads/ads_provider.h"
#include "engine/kits/building/building_placer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/equipment/player_info.h"
#include "game/services/popup_manager.h"
#include "game/ui/inventory_item_ui.h"
#include "game/ui/inventory_view.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"
#include "tests/support/sound_trace.h"

using namespace engine;
using namespace game;

namespace {

using T = EquipmentType;

/// The inventory of the first level, as a build opens it.
struct Inventory : game::test::LevelScene {
  UIView* views = nullptr;
  InventoryView* inventory = nullptr;
  PlayerInfo* player = nullptr;

  // Sound recording starts before the level loads, so later counts take in whatever the load
  // itself played. Tests therefore compare with a count taken earlier, or count on a sound the
  // load does not make. A failed ASSERT inside LoadLevel returns from LoadLevel alone, and
  // ASSERT_NO_FATAL_FAILURE is what stops SetUp as well.
  void SetUp() override {
    LevelScene::SetUp();
    sounds.Listen();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    views = hub->UiView.Get();
    ASSERT_NE(views, nullptr);
    inventory = views->FindView<InventoryView>(EquipViewTypes::Inventory);
    ASSERT_NE(inventory, nullptr);
    player = PlatformSDK::Instance.Get()->PlayerInfo.get();
    ASSERT_NE(player, nullptr);
  }

  /// Sets the catalogue prices of a type.
  void Price(EquipmentType type, int gold, int gems) {
    // The prices are written into the record the catalogue hands out, not into a copy, so they
    // hold for the rest of the test. Cards pick them up when they are built, so a test has to set
    // prices before it calls Open.
    auto record = ext->GetEquipmentByType(type);
    ASSERT_TRUE(record) << ToString(type);
    record->priceGold = gold;
    record->priceGems = gems;
  }
  /// Opens the inventory on a tab, so its cards are rebuilt from the catalogue.
  void Open(EquipmentCategory tab) {
    // The view is shown first because a spawn closes it, and a tab change then builds the cards.
    // Card pointers taken before this call must not be used after it.
    views->ShowView(EquipViewTypes::Inventory);
    inventory->ChangeCategory(tab);
  }
  // The types come in display order and a type with two cards would appear twice, which lets tests
  // check both the sorting and that a record has one card.
  std::vector<EquipmentType> CardTypes() const {
    std::vector<EquipmentType> out;
    for (const auto& card : inventory->itemsList) out.push_back(card->passport->equipmentType);
    return out;
  }
  // Gives the first card of the type, or null when the open tab has none. The raw pointer is good
  // until the cards are rebuilt; a test that rebuilds them midway keeps a Ref instead.
  InventoryItemUI* Card(EquipmentType type) const {
    for (const auto& card : inventory->itemsList)
      if (card && card->passport->equipmentType == type) return card.Get();
    return nullptr;
  }
  /// Items of the type in the level, outside the player's own.
  int InLevel(EquipmentType type) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& p : ext->GetEquipmentsFromContainer(equipment->scene)) n += p->equipmentType == type;
    return n;
  }
  bool Owns(EquipmentType type) const {
    const auto mine = ext->GetAllPlayerEquipments();
    return std::any_of(mine.begin(), mine.end(), [&](const auto& p) { return p->equipmentType == type; });
  }
  SoundTrace sounds;
  /// Spawns a catalogue record into the level as the loader does; the new item.
  std::shared_ptr<EquipmentPassport> Spawn(EquipmentType type) {
    // Both steps can come back empty: the loader may make no object, or the object may carry no
    // Equipment. The result is null in either case, so a caller that picks the item up relies on
    // the type having a prefab.
    GameObject* vo = loaderEq->CreateEquipment(ext->GetEquipmentByType(type), true, loaderEq->sceneContainer->transform(), true);
    Equipment* e = vo ? vo->GetComponent<Equipment>() : nullptr;
    return e ? e->equipment : nullptr;
  }
  // An empty reference counts as hidden, so a card without a price group or an icon reads the same
  // as one whose group is switched off.
  bool Active(const Ref<GameObject>& go) const { return go && go->activeSelf(); }
};

// The prices below are chosen to make ties. BarbarianGiant and BikerQuibbet both cost 20 and must
// keep their collection order, as must VosselGreen and Big_Ork at 50. RedDemon costs 30 gold and 2
// gems and sorts among the gold cards, between 20 and 50, so a gold price outranks a gem price.
TEST_F(Inventory, CardsListFreeThenGoldAscendingThenGemsAscendingOneCardARecord) {
  struct Row {
    EquipmentType type;
    int gold, gems;
  };
  // The NPC tab in collection order.
  const Row rows[] = {
      {T::VosselYellow, 0, 0},  {T::VosselGreen, 50, 0},   {T::ZombieOstrelle, 0, 3}, {T::BarbarianGiant, 20, 0},
      {T::Big_Ork, 50, 0},      {T::MutantGuy, 0, 1},      {T::RedDemon, 30, 2},      {T::HazmatQuibbet, 0, 0},
      {T::BikerQuibbet, 20, 0}, {T::BusinessQuibbet, 0, 1}, {T::YellowGirl, 10, 0},
  };
  // All eleven prices are set before the tab opens, because the order is worked out from the
  // catalogue when the cards are built.
  for (const Row& r : rows) ASSERT_NO_FATAL_FAILURE(Price(r.type, r.gold, r.gems));
  Open(EquipmentCategory::NPC);
  const std::vector<EquipmentType> expected = {
      T::VosselYellow, T::HazmatQuibbet,                                                      // free
      T::YellowGirl, T::BarbarianGiant, T::BikerQuibbet, T::RedDemon, T::VosselGreen, T::Big_Ork,  // gold
      T::MutantGuy, T::BusinessQuibbet, T::ZombieOstrelle,                                    // gems
  };
  EXPECT_EQ(CardTypes(), expected);
  // Backgrounds go round the list of sprites from the first card on.
  ASSERT_FALSE(inventory->bgIcons.empty());
  // The index wraps by the number of sprites: with three sprites, card 3 takes sprite 0 again and
  // card 4 takes sprite 1. The check above that the list is not empty keeps the modulo from
  // dividing by zero.
  for (size_t i = 0; i < inventory->itemsList.size(); ++i)
    EXPECT_EQ(inventory->itemsList[i]->bg->sprite(), inventory->bgIcons[i % inventory->bgIcons.size()].Get()) << i;
}

// Ownership beats price: the owned sword still costs 60 in the catalogue, yet its card hides the
// price and a tap spawns it. A gem price shows as "1" whatever its size, since one advert pays for
// it; both 2 and 3 gems give that text.
TEST_F(Inventory, CardModesByOwnershipAndPrice) {
  struct Row {
    const char* name;
    EquipmentType type;
    int gold, gems;
    bool owned;
    bool priced;  // the price group shows, and a tap buys instead of spawning
    const char* text;
    bool goldIcon, gemIcon;
  };
  const Row rows[] = {
      {"free", T::Sword_Small_03, 0, 0, false, false, "", false, false},
      {"owned, gold-priced", T::Sword_Small_06, 60, 0, true, false, "", false, false},
      {"gold", T::Sword_Medium_09, 60, 0, false, true, "60", true, false},
      {"gems", T::Sword_Large_02, 0, 2, false, true, "1", false, true},
      {"gold and gems", T::Mace_Large_02, 40, 3, false, true, "1", false, true},
  };
  for (const Row& r : rows) {
    ASSERT_NO_FATAL_FAILURE(Price(r.type, r.gold, r.gems));
    // Picking the spawned sword up moves it to the player, so it no longer counts in InLevel and
    // the tap further down is what adds one to the level.
    if (r.owned) ext->PickUpEquipment(Spawn(r.type));
    if (r.owned) {
      ASSERT_TRUE(Owns(r.type));
    }
  }
  // With no gold a tap on a gold card cannot buy, so the priced rows must leave the level and the
  // open view unchanged. It also puts the card priced at 40 gold and 3 gems on its gem side.
  player->SetGold(0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The view is opened again for each row because a tap that spawns closes the inventory, and
    // the cards have to be built afresh for the next one.
    Open(EquipmentCategory::SteelArms);
    const auto types = CardTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), r.type), 1);
    InventoryItemUI* card = Card(r.type);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->DoHave, r.owned);
    EXPECT_EQ(Active(card->priceGO), r.priced);
    if (r.priced) {
      EXPECT_EQ(card->price.Get()->text(), r.text);
      EXPECT_EQ(Active(card->icoGold), r.goldIcon);
      EXPECT_EQ(Active(card->icoGems), r.gemIcon);
    }
    // The level may already hold items of this type, so the tap is judged by the difference: one
    // more for a free or owned card, none for a priced one.
    const int before = InLevel(r.type);
    LogCapture log;
    card->button->Press();
    EXPECT_EQ(InLevel(r.type), before + (r.priced ? 0 : 1));
    EXPECT_EQ(log.Count(LogLevel::Info, "SPAWN_TOTAL"), r.priced ? 0 : 1);
    EXPECT_EQ(views->currentView, r.priced ? EquipViewTypes::Inventory : EquipViewTypes::None);
    // A spawned item is put in its place at the end of the frame, so the frame is finished before
    // the next row begins.
    PlayFrames(1);
  }
}

// The refused row is one coin short, 59 against a price of 60. The bought rows leave 100 - 60 = 40
// and 100 - 40 = 60 gold, and the second shows that the 3 gems on the same card are not asked for.
TEST_F(Inventory, GoldPurchaseFromACard) {
  struct Row {
    const char* name;
    EquipmentType type;
    int price, gems;
    int gold;  // the player's before the tap
    bool bought;
  };
  const Row rows[] = {
      {"enough gold", T::Sword_Medium_09, 60, 0, 100, true},
      {"too little gold", T::Sword_Large_02, 60, 0, 59, false},
      // One card for both prices; with enough gold it charges gold at once, as the shop does.
      {"gold and gems, enough gold", T::Mace_Large_02, 40, 3, 100, true},
  };
  popups = hub->popupManager.Get();
  ASSERT_NE(popups, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(Price(r.type, r.price, r.gems));
    player->SetGold(r.gold);
    // Both the queue and the recorded requests are emptied, so a popup from the row before neither
    // stays open nor adds to the count of one checked after the tap.
    popups->ClearQueue();
    popupRequests.clear();
    Open(EquipmentCategory::SteelArms);
    InventoryItemUI* card = Card(r.type);
    ASSERT_NE(card, nullptr);
    // The sound trace keeps counting across rows, so the refusal sound is compared with its count
    // just before the tap.
    const int wrongs = sounds.Count(SoundsTitles::wrong), inLevel = InLevel(r.type);
    card->button->Press();
    EXPECT_EQ(player->Gold(), r.bought ? r.gold - r.price : r.gold);
    EXPECT_EQ(Owns(r.type), r.bought);
    // The card tapped is read again through the same pointer, so a purchase has to turn that very
    // card into an owned one with its price hidden.
    EXPECT_EQ(card->DoHave, r.bought);
    EXPECT_EQ(Active(card->priceGO), !r.bought);
    EXPECT_EQ(InLevel(r.type), inLevel + (r.bought ? 1 : 0)) << "bought items spawn at once";
    EXPECT_EQ(views->currentView, r.bought ? EquipViewTypes::None : EquipViewTypes::Inventory);
    ASSERT_EQ(popupRequests.size(), 1u);
    // A purchase and a refusal both raise exactly one popup; its type tells them apart.
    EXPECT_EQ(popupRequests.front()->PopupType, r.bought ? PopupType::Congratulation : PopupType::Simple);
    EXPECT_EQ(sounds.Count(SoundsTitles::wrong), wrongs + (r.bought ? 0 : 1));
    PlayFrames(1);
  }
}

// One advert buys the item although it is priced at 2 gems. The test swaps the tab while the
// advert runs, so the reward has to reach the item and close the view without the card that asked
// for it.
TEST_F(Inventory, AGemCardsAdvertGrantsAndSpawnsAfterTheCardIsGone) {
  ASSERT_NO_FATAL_FAILURE(Price(T::Sword_Large_02, 0, 2));
  // The advert manager's start-up is not built yet; the offline provider is started here.
  AdsProvider& ads = AdsService::Current().provider();
  if (!ads.isInitialized()) ads.Init("test", {AdUnit::RewardedVideo});
  // Loading an advert takes frames. The limit of 600 makes an advert that never becomes ready fail
  // at the assertion below instead of looping for ever.
  for (int i = 0; i < 600 && !ads.IsRewardedVideoAvailable(); ++i) PlayFrames(1);
  ASSERT_TRUE(ads.IsRewardedVideoAvailable());
  int rewards = 0;
  ads.onRewardedVideoRewarded.AddListener([&](const AdPlacement&) { ++rewards; });

  Open(EquipmentCategory::SteelArms);
  // A Ref is kept here because it turns false once the card is destroyed, which the test checks
  // later; a raw pointer could not tell.
  Ref<InventoryItemUI> card = Card(T::Sword_Large_02);
  ASSERT_TRUE(card);
  LogCapture log;
  card->button->Press();
  EXPECT_FALSE(Owns(T::Sword_Large_02)) << "nothing before the reward";
  // The panel rebuilds its cards while the advert plays.
  inventory->ChangeCategory(EquipmentCategory::NPC);
  // One frame lets the old cards finish being destroyed before the Ref is tested.
  PlayFrames(1);
  EXPECT_FALSE(card) << "the card that asked is gone";
  for (int i = 0; i < 600 && rewards == 0; ++i) PlayFrames(1);
  ASSERT_EQ(rewards, 1) << "one advert";
  // The extra 120 frames leave time for the grant and the spawn to finish, and would let a second
  // reward show up before the count is checked again.
  PlayFrames(120);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(Owns(T::Sword_Large_02));
  // The reward does two things: the player owns the item, and one more stands in the level.
  // InLevel leaves out the player's own, so this 1 is the spawned one.
  EXPECT_EQ(InLevel(T::Sword_Large_02), 1);
  EXPECT_NE(GameObject::Find("Sword_Large_02"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Info, "SPAWN_TOTAL"), 1);
  EXPECT_EQ(views->currentView, EquipViewTypes::None);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Inventory, SpawnCountsEveryTimeAndReportsATypeOnce) {
  const int start = player->totalItemSpaw();
  // One type comes twice and another once, so three spawns must give two SPAWN_ITEM lines, one for
  // each type, and three SPAWN_TOTAL lines.
  const EquipmentType spawns[] = {T::Sword_Small_03, T::Sword_Small_03, T::SM_Wep_Grenade_01};
  LogCapture log;
  for (EquipmentType type : spawns) ASSERT_NE(InventoryItemUI::Spawn(ext->GetEquipmentByType(type), inventory), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: SPAWN_ITEM title SWORD_SMALL_03"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "analytics: SPAWN_ITEM title SM_WEP_GRENADE_01"), 1);
  // The logged total is the count before the spawn is added. Starting from 0, the three lines say
  // 0, 1 and 2 while the player's counter ends at 3.
  for (int n = start; n < start + 3; ++n)
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: SPAWN_TOTAL count " + std::to_string(n)), 1) << n;
  EXPECT_EQ(player->totalItemSpaw(), start + 3);
  // The saved text is searched as it stands, so this holds only if the spawn itself has written
  // the player record, with no save asked for by the test.
  EXPECT_NE(Stored().find("\"totalItemSpaw\":" + std::to_string(start + 3)), std::string::npos) << Stored();
  EXPECT_EQ(sounds.Count(SoundsTitles::appear), 3);
  EXPECT_EQ(InLevel(T::Sword_Small_03), 2);
}

TEST_F(Inventory, AnNpcCardSpawnsALiveNpc) {
  Open(EquipmentCategory::NPC);
  InventoryItemUI* card = Card(T::VosselYellow);
  ASSERT_NE(card, nullptr);
  // No price is set in this test, so it depends on the shipped one. A priced card would try to buy
  // instead of spawning, and the checks below would then fail for the wrong reason.
  ASSERT_FALSE(card->priceGO && card->priceGO->activeSelf()) << "the first NPC is free";
  card->button->Press();
  // The controller and its navigation agent get 30 frames to start up before their state is read.
  PlayFrames(30);
  GameObject* body = GameObject::Find("VosselYellow");
  ASSERT_NE(body, nullptr);
  auto* npc = body->GetComponent<NPCController>();
  ASSERT_NE(npc, nullptr);
  EXPECT_TRUE(npc->isInit);
  ASSERT_TRUE(npc->pass);
  EXPECT_FALSE(npc->pass->eqSer.isDead);
  EXPECT_NE(npc->npcEnemy.Get(), nullptr);
  // An entry of the registry may be empty, so it is tested before its object is compared with the
  // spawned body.
  const bool listed = std::any_of(registry->scenePassports.begin(), registry->scenePassports.end(),
                                  [&](const auto& p) { return p && p->gO.Get() == body; });
  EXPECT_TRUE(listed) << "the scene registry knows it";
  auto* agent = body->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(Inventory, ABuildingCardSelectsThePartAndCreatesNoRecord) {
  Open(EquipmentCategory::Building);
  InventoryItemUI* card = Card(T::Foundation);
  ASSERT_NE(card, nullptr);
  // The list size and the spawn total are taken before the tap, since a building part must leave
  // both as they were: it is handed to the placer rather than made into an item.
  const size_t listed = registry->scenePassports.size();
  const int total = player->totalItemSpaw();
  LogCapture log;
  card->button->Press();
  auto* placer = hub->buildControls.Get()->gameObject()->GetComponent<BuildingPlacer>();
  ASSERT_NE(placer, nullptr);
  EXPECT_EQ(placer->selectedPart(), "Foundation");
  EXPECT_EQ(registry->scenePassports.size(), listed);
  EXPECT_EQ(InLevel(T::Foundation), 0);
  EXPECT_EQ(player->totalItemSpaw(), total);
  // The shared prefix covers both the item event and the total event, so neither may be logged for
  // a building.
  EXPECT_FALSE(log.Contains("SPAWN_"));
  EXPECT_EQ(views->currentView, EquipViewTypes::None);
}

TEST_F(Inventory, ASpawnWithoutARealObjectIsLoggedAndNotPlaced) {
  struct Row {
    const char* name;
    EquipmentType type;
  };
  const Row rows[] = {{"an item", T::Sword_Small_03}, {"an NPC", T::VosselGreen}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The record is cloned before its prefab is cleared. Clearing it on the catalogue's own record
    // would leave that type without an object for everything after.
    auto record = ext->GetEquipmentByType(r.type)->Clone();
    record->prefab = {};
    const int appears = sounds.Count(SoundsTitles::appear);
    LogCapture log;
    EXPECT_EQ(InventoryItemUI::Spawn(record, inventory), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, std::string(ToString(r.type)) + " has no object"), 1);
    EXPECT_EQ(sounds.Count(SoundsTitles::appear), appears);
    EXPECT_EQ(GameObject::Find(std::string(ToString(r.type))), nullptr);
    // Two more frames run so that a placement left waiting for the end of the frame, with no
    // object to place, would show up as an error here.
    PlayFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

/// A camera at the origin looking along +z and boxes across its centre ray.
struct Placement : ::testing::Test {
  // The world is a member so that it exists before SetUp creates the camera and outlives the
  // objects the test makes.
  World world;

  void SetUp() override {
    // State is cleared here as well as in TearDown, so the fixture does not depend on what an
    // earlier test left behind, nor leave anything for the next.
    game::ResetGameState();
    game::RegisterGameTypes();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
  }
  void TearDown() override { game::ResetGameState(); }

  /// A 10 x 10 x 1 box whose near face is `distance` along the ray.
  GameObject* Wall(float distance, const char* layer) {
    GameObject* go = GameObject::Create("Wall");
    // The centre lies half the box's depth beyond the face: for a distance of 150 it is at 150.5,
    // and 150.5 - 0.5 puts the near face at 150.
    go->transform()->SetPosition(Vector3(0, 0, distance + 0.5f));
    go->AddComponent<BoxCollider>(Vector3::zero, Vector3(10, 10, 1));
    go->SetLayer(LayerMask::NameToLayer(layer));
    return go;
  }
};

TEST_F(Placement, DropsOnTheFirstDefaultHitWithinTwoHundred) {
  struct WallAt {
    float distance;
    const char* layer;
  };
  struct Row {
    const char* name;
    std::vector<WallAt> walls;
    std::optional<Vector3> landing;  // none: stays where it was, with a log line
  };
  // The item lands 0.2 above the point hit, so a wall at 150 gives (0, 0.2, 150). In the second
  // row the Water wall at 100 stands in front and must not stop the ray. In the last, 250 is out
  // of reach and the wall at 50 is on the wrong layer.
  const Row rows[] = {
      {"a hit at 150", {{150, "Default"}}, Vector3(0, 0.2f, 150)},
      {"a nearer hit on another layer", {{100, "Water"}, {150, "Default"}}, Vector3(0, 0.2f, 150)},
      {"nothing within 200", {{250, "Default"}, {50, "Water"}}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<GameObject*> made;
    for (const WallAt& w : r.walls) made.push_back(Wall(w.distance, w.layer));
    world.RunFrame(1.0f / 60.0f);
    const Vector3 start(1, 2, 3);
    GameObject* item = GameObject::Create("Item");
    item->transform()->SetPosition(start);
    // SetPosition is a static coroutine and needs a component to run on; the host serves for that
    // and is a separate object from the item.
    auto* host = GameObject::Create("Host")->AddComponent<InventoryItemUI>();
    LogCapture log;
    host->StartCoroutine(InventoryItemUI::SetPosition(item));
    EXPECT_EQ(item->transform()->position(), start) << "not before the end of the frame";
    // The end of this frame resumes the coroutine, which casts the ray and moves the item.
    world.RunFrame(1.0f / 60.0f);
    const Vector3 p = item->transform()->position();
    // A row without a landing expects the starting point (1, 2, 3), which is off the ray, so an
    // item moved by mistake would be noticed.
    const Vector3 want = r.landing.value_or(start);
    EXPECT_NEAR(p.x, want.x, 1e-3f);
    EXPECT_NEAR(p.y, want.y, 1e-3f);
    EXPECT_NEAR(p.z, want.z, 1e-3f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "nothing"), r.landing ? 0 : 1);
    // The walls go at once, before the next row builds its own. The Default wall at 150 left over
    // from the second row would give the third one a hit.
    for (GameObject* go : made) Object::DestroyImmediate(go);
    Object::DestroyImmediate(item);
    Object::DestroyImmediate(host->gameObject());
  }
}

}  // namespace
