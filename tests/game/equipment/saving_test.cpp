// Saving and restoring the player's items, the item event relay and the survival values.
#include <gtest/gtest.h>

#include "engine/reflect/json_text.h"
#include "game/equipment/player_survival_health.h"
#include "game/play/player_health.h"
#include "tests/support/item_fixture.h"

using namespace engine;
using namespace game;
using game::test::Level;

namespace {

// Reads the player's text anew on each call, so it shows the state after the latest write.
// Unreadable text fails the test but does not stop it, and the caller gets whatever was read.
EquipPassStruct StoredItems(const PlatformSDK& sdk) {
  EquipPassStruct s;
  EXPECT_TRUE(ItemsFromJson(sdk.PlayerInfo->PlayersData(), s));
  return s;
}

// Keeps the stored order, so two results can also be compared as whole lists.
std::vector<std::string> StoredIds(const PlatformSDK& sdk) {
  std::vector<std::string> ids;
  for (const auto& e : StoredItems(sdk).objects) ids.push_back(e.id);
  return ids;
}

bool Has(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

struct Saving : Level {
  /// Tears the level down and starts it again as a new launch would: the entry set starts empty and
  /// the stored record is read back.
  void Relaunch(SceneNames next = SceneNames::Level1) {
    hub->UnloadLevel();
    Frames(1);
    Start(next);
  }
  // Separate from Relaunch so that a test can unload, change the stored text and only then start.
  // The order matters: the entry set is emptied, the record is read, the scene is chosen, and the
  // load uses all three.
  void Start(SceneNames next = SceneNames::Level1) {
    saver->OnStart();
    sdk->Init();
    loader->currScene = next;
    if (next == SceneNames::Level1 || next == SceneNames::Level3)
      equipment->LoadLevel();
    else
      equipment->LoadPickUpItems();
    Frames(1);
  }
};

// Two items go into the pocket and one stays in the level, then the game is relaunched. What is
// under the person must return with the same ids, order and amounts, and the player's text must
// not mention the third item.
TEST_F(Saving, ThePlayersTreeRoundTripsAndPlacedItemsDoNot) {
  Level::Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  Level::Ptr gun = Spawn(EquipmentType::SM_Wep_Revolver_01);
  Level::Ptr left = Spawn(EquipmentType::Axe_Large_01);
  ext->ChangeParent(sword, equipment->pocket, false);
  ext->ChangeParent(gun, equipment->pocket, false);
  // Set without an event, so nothing writes it at this point. The 7 has to reach the record during
  // the relaunch.
  sword->eqSer.amount = 7;
  // Copied now, because the relaunch replaces both the person and the pocket.
  std::string personId = equipment->person->eqSer.id, pocketId = equipment->pocket->eqSer.id;
  Relaunch();
  EXPECT_EQ(equipment->person->eqSer.id, personId);
  EXPECT_EQ(equipment->pocket->eqSer.id, pocketId);
  auto pocket = ext->GetEquipmentsFromContainer(equipment->pocket);
  ASSERT_EQ(pocket.size(), 2u);
  EXPECT_EQ(pocket[0]->eqSer.id, sword->eqSer.id);
  EXPECT_EQ(pocket[0]->eqSer.amount, 7);
  EXPECT_EQ(pocket[0]->title, sword->title) << "restored records come from the catalogue";
  EXPECT_EQ(pocket[1]->eqSer.id, gun->eqSer.id);
  EXPECT_TRUE(pocket[0]->gO) << "active items get their bodies back";
  EXPECT_FALSE(Has(StoredIds(*sdk), left->eqSer.id)) << "an item left in the level is not stored";
  for (const auto& e : StoredItems(*sdk).objects) {
    EXPECT_TRUE(e.isPlayerOwn);
    EXPECT_EQ(e.scene, SceneNames::Level1);
  }
}

// Follows one item through its changes of owner: lying in the level, picked up, changed, topped up
// and moved out again. After each step the stored text is read back without a save being asked
// for.
TEST_F(Saving, EveryItemEventWritesTheWholeOwnedTreeAtOnce) {
  Level::Ptr bought = ItemOf(loaderEq->CreateEquipment(Catalogue(EquipmentType::Sword_Small_03), false,
                                                         loaderEq->sceneContainer->transform(), true));
  EXPECT_FALSE(Has(StoredIds(*sdk), bought->eqSer.id)) << "lying in the level it is not the player's";
  // Compared with "greater than", since a single move may write more than once.
  int before = writes;
  ext->PickUpEquipment(bought);
  EXPECT_GT(writes, before) << "the move is written at once";
  EXPECT_TRUE(Has(StoredIds(*sdk), bought->eqSer.id));

  // A change event of an owned item (a stack growing) keeps it owned and stores the new amount.
  bought->eqSer.amount = 5;
  EquipmentControllerExtensions::onEquipmentChange.Invoke(bought);
  auto items = StoredItems(*sdk).objects;
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.id == bought->eqSer.id; });
  ASSERT_NE(it, items.end());
  EXPECT_TRUE(it->isPlayerOwn);
  EXPECT_EQ(it->eqSer.amount, 5);

  // Topping the stack up through a pick-up raises no change for it, and is still stored.
  Level::Ptr more = Spawn(EquipmentType::Sword_Small_03);
  more->eqSer.amount = 4;
  ext->PickUpEquipment(more);
  items = StoredItems(*sdk).objects;
  it = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.id == bought->eqSer.id; });
  ASSERT_NE(it, items.end());
  // The held stack of 5 takes in the 4 picked up. The second stack ends as an item, so its id must
  // not be stored.
  EXPECT_EQ(it->eqSer.amount, 9);
  EXPECT_FALSE(Has(StoredIds(*sdk), more->eqSer.id));

  // Moving it back out of the person makes it the level's again.
  ext->ChangeParent(bought, equipment->scene, false);
  EXPECT_FALSE(Has(StoredIds(*sdk), bought->eqSer.id));
}

TEST_F(Saving, PlacedPositionsAreRoundedToThreeDecimalsTiesToEven) {
  struct Case {
    float in, want;
  };
  // 0.0625 and 0.1875 are exact in binary, so a thousand times each is a true tie: 62.5 goes to
  // the even 62 and 187.5 to the even 188. Rounding halves up would give 0.063 for the first.
  const Case cases[] = {{1.23456f, 1.235f}, {0.0625f, 0.062f}, {0.1875f, 0.188f}, {-2.0005f, -2.0f}};
  std::vector<Level::Ptr> items;
  for (const Case& c : cases) {
    Level::Ptr p = Spawn(EquipmentType::Sword_Small_03);
    p->gO->transform()->SetPosition({c.in, 0, 0});
    items.push_back(p);
  }
  // Copies the positions of the real objects into the saved state; until then `eqSer.pos` does not
  // show the moves made above.
  saver->SaveEquipmentFromScene();
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->eqSer.pos.x, cases[i].want) << cases[i].in;
  // The stored text of the player's items keeps the field order with pos and rot as objects.
  const std::string& text = sdk->PlayerInfo->PlayersData();
  // Checked from the very first character, so the key order and the lack of spaces are fixed too.
  EXPECT_EQ(text.rfind(R"({"objects":[{"equipmentType":6,"id":")", 0), 0u) << text;
  // Whole floats are written with ".0", and the two closing braces show that `scale` is the last
  // field of the item's state and that the state closes the entry.
  EXPECT_NE(text.find(R"("pos":{"x":0.0,"y":0.0,"z":0.0},"rot":{"x":0.0,"y":0.0,"z":0.0},"scale":0.0}})"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("workingTime\""), std::string::npos);
}

// Children name their parent by id, so an id that is empty or held twice would leave the tree
// unclear. The save replaces such ids: `b` copies the id of `a`, and `c` has none while it lies in
// the pocket.
TEST_F(Saving, AFullSaveGivesFreshIdsForEmptyAndDuplicateIds) {
  Level::Ptr a = Spawn(EquipmentType::Sword_Small_03);
  Level::Ptr b = Spawn(EquipmentType::Sword_Small_03);
  Level::Ptr c = Spawn(EquipmentType::Sword_Small_03);
  ext->ChangeParent(c, equipment->pocket, false);
  b->eqSer.id = a->eqSer.id;
  c->eqSer.id.clear();
  std::string kept = a->eqSer.id;
  saver->SaveEquipmentFromScene();
  EXPECT_EQ(a->eqSer.id, kept) << "the first holder keeps its id";
  EXPECT_NE(b->eqSer.id, kept);
  EXPECT_FALSE(c->eqSer.id.empty());
  EXPECT_EQ(c->eqSer.parentStr, equipment->pocket->eqSer.id);
  EXPECT_TRUE(Has(StoredIds(*sdk), c->eqSer.id));
}

// The level's items come first and the player's after them. "elsewhere" is left out for its scene
// and "unknown" for a type the catalogue lacks. "mine" stays although it names Level4, because the
// scene does not limit what the player owns.
TEST_F(Saving, ReadingFiltersByOwnerSceneAndCatalogue) {
  auto entry = [](EquipmentType type, const char* id, SceneNames scene, bool own, const char* parent) {
    EquipmentPassSer e;
    // Entries hold the type as a plain number, so a type without a name, such as 75, can be stored
    // and must be handled on reading.
    e.equipmentType = static_cast<int>(type);
    e.id = id;
    e.scene = scene;
    e.isPlayerOwn = own;
    e.eqSer.id = id;
    e.eqSer.parentStr = parent;
    return e;
  };
  EquipPassStruct level, player;
  level.objects = {entry(EquipmentType::Axe_Large_01, "here", SceneNames::Level1, false, ""),
                   entry(EquipmentType::Axe_Large_01, "elsewhere", SceneNames::Level3, false, "")};
  player.objects = {entry(EquipmentType::Person, "me", SceneNames::Level1, true, "stale"),
                    entry(static_cast<EquipmentType>(75), "unknown", SceneNames::Level1, true, "me"),
                    entry(EquipmentType::Sword_Small_03, "mine", SceneNames::Level4, true, "me")};
  // The entry for another scene comes first and is not even JSON. Reading has to choose by scene
  // and must not stumble over it.
  sdk->PlayerInfo->SetLevelsData({{SceneNames::Level3, "not this one"}, {SceneNames::Level1, ItemsToJson(level)}});
  sdk->PlayerInfo->SetPlayersData(ItemsToJson(player));
  auto read = loaderEq->LoadSavedEquipment();
  std::vector<std::string> ids;
  for (const auto& p : read) ids.push_back(p->eqSer.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"here", "me", "mine"}));
  EXPECT_EQ(read[1]->eqSer.parentStr, "") << "a person is a root";
  EXPECT_EQ(read[2]->title, Catalogue(EquipmentType::Sword_Small_03)->title);
}

// After the run has gone on with a new person, the player's text holds that person's items. The
// copy under the backup key is then what remains of the old text, so it must match character for
// character.
TEST_F(Saving, UnreadableStoredItemsAreKeptAsideAndNotOverwritten) {
  const std::string broken = R"({"objects":[{"equipmentType":42,"id":)";
  hub->UnloadLevel();
  Frames(1);
  // Written after the unload, so that nothing saved during teardown can replace it.
  sdk->PlayerInfo->SetPlayersData(broken);
  sdk->PlayerInfo->SetLevelsData({{SceneNames::Level1, "[oops"}});
  LogCapture log;
  Start();
  EXPECT_EQ(Preferences::GetString(LoaderEquipment::kPlayersDataBackupKey, ""), broken);
  // The scene's name is added to the key, which gives each level a backup of its own.
  EXPECT_EQ(Preferences::GetString(std::string(LoaderEquipment::kLevelDataBackupKey) + "Level1", ""), "[oops");
  EXPECT_GE(log.Count(LogLevel::Error, LoaderEquipment::kPlayersDataBackupKey), 1);
  ASSERT_TRUE(equipment->person && equipment->pocket) << "the run goes on with a fresh person";
  EXPECT_TRUE(Has(StoredIds(*sdk), equipment->pocket->eqSer.id));
}

// Goes from Level1 to a stage and back. The stage has its own person with an empty pocket, and
// neither its play nor its teardown may push the first person's items out of the stored text.
TEST_F(Saving, AStageVisitKeepsThePocketAndTheNextSandboxLoadRestoresTheFirstPerson) {
  Level::Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  ext->ChangeParent(sword, equipment->pocket, false);
  std::string firstPerson = equipment->person->eqSer.id;
  hub->UnloadLevel();
  Frames(1);
  loader->currScene = SceneNames::Level2;
  equipment->LoadPickUpItems();
  EXPECT_NE(equipment->person->eqSer.id, firstPerson) << "a stage starts with a fresh person";
  EXPECT_TRUE(ext->GetEquipmentsFromContainer(equipment->pocket).empty());
  hub->UnloadLevel();
  Frames(1);
  // Read after the stage has been torn down, so a write made by the teardown is covered as well.
  auto ids = StoredIds(*sdk);
  EXPECT_TRUE(Has(ids, firstPerson) && Has(ids, sword->eqSer.id)) << "nothing of the first tree is lost";
  loader->currScene = SceneNames::Level1;
  equipment->LoadLevel();
  EXPECT_EQ(equipment->person->eqSer.id, firstPerson);
  auto pocket = ext->GetEquipmentsFromContainer(equipment->pocket);
  ASSERT_EQ(pocket.size(), 1u);
  EXPECT_EQ(pocket[0]->eqSer.id, sword->eqSer.id);
}

// With the seed set back, the generator offers the same ids that the first run used up. Creating
// an item must therefore check each new id against the restored items and draw again when it is
// taken.
TEST_F(Saving, NewIdsNeverRepeatAnIdOfTheRestoredTree) {
  Level::Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  ext->ChangeParent(sword, equipment->pocket, false);
  std::vector<std::string> owned = StoredIds(*sdk);
  // A new launch draws ids from the same seeded stream as the first one did.
  Random::InitState(1);
  Relaunch();
  // Seeded once more, since the relaunch may have drawn numbers of its own and moved the stream
  // on.
  Random::InitState(1);
  for (int i = 0; i < 8; ++i) {
    Level::Ptr p = Spawn(EquipmentType::Axe_Large_01);
    EXPECT_FALSE(Has(owned, p->eqSer.id));
  }
  // The axes lie in the level, so the player's stored list stays the same, order included.
  EXPECT_EQ(StoredIds(*sdk), owned);
}

// The listener notes whether the item is in the stored text at the moment it is told. Views may
// therefore not rely on the record being up to date inside this event.
TEST_F(Saving, TheRelayTellsTheViewsBeforeTheSaverRuns) {
  std::vector<bool> storedWhenTold;
  Level::Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  int token = EventFollowerEquipment::onEquipmentChange.AddListener(
      [&](Level::Ptr p) { storedWhenTold.push_back(Has(StoredIds(*sdk), p->eqSer.id)); });
  ext->ChangeParent(sword, equipment->pocket, false);
  ext->DestroyItem(sword);
  // The event outlives the test while the listener refers to its locals, so leaving it registered
  // would call into a stack frame that is gone.
  EventFollowerEquipment::onEquipmentChange.RemoveListener(token);
  // Moved in: told before it is stored; removed: told while it is still stored.
  EXPECT_EQ(storedWhenTold, (std::vector<bool>{false, true}));
  EXPECT_FALSE(Has(StoredIds(*sdk), sword->eqSer.id));
}

TEST_F(Saving, SurvivalValuesAreStoredFlushedAndCopiedIntoThePlayer) {
  auto health = std::make_shared<PlayerSurvivalHealth>();
  health->ResetParams();
  EXPECT_EQ(JsonText::ToJson(health->playerHealthData),
            R"({"PlayerHealthVals":[{"state":0,"values":[1.0,0.0,1800.0,3000.0]},)"
            R"({"state":1,"values":[1.0,0.0,540.0,1500.0]},{"state":2,"values":[1.0,0.0,1200.0,2700.0]},)"
            R"({"state":3,"values":[1.0,0.0,0.0,0.0]}]})");
  // The first value of state 3 is the one copied to the player's health. It is cut to a whole
  // number and not rounded, so 99.9 gives 99, while the survival values themselves are stored
  // unchanged.
  health->playerHealthData.PlayerHealthVals[3].values[0] = 99.9f;
  Level::Ptr player = equipment->person;
  int before = writes;
  PlayerHealth::onHealthChanged.Invoke(health, player);
  EXPECT_EQ(player->eqSer.healthAmount, 99);
  EXPECT_GT(writes, before);
  EXPECT_NE(Preferences::GetString(PlayerSurvivalHealth::kKey, "").find("99.9"), std::string::npos);
  // Values without a health entry leave the player's health alone.
  health->playerHealthData.PlayerHealthVals.pop_back();
  PlayerHealth::onHealthChanged.Invoke(health, player);
  EXPECT_EQ(player->eqSer.healthAmount, 99);

  struct Case {
    const char* stored;
    // The first value of the first entry expected after loading. The defaults have 1 there, so 0.5
    // proves that the stored text was used.
    float cold;
  };
  const Case cases[] = {
      {"12345", 1},                                          // shorter than 6: defaults
      {R"({"PlayerHealthVals":[{"state":0,"values":[0.5,0,1,2]}]})", 0.5f},
      {R"({"PlayerHealthVals":[{"state":0,"values":)", 1},  // malformed: defaults
  };
  for (const Case& c : cases) {
    Preferences::SetString(PlayerSurvivalHealth::kKey, c.stored);
    // A new object for each case, so no value can be left over from the case before.
    PlayerSurvivalHealth loaded;
    loaded.LoadPlayerParams();
    ASSERT_FALSE(loaded.playerHealthData.PlayerHealthVals.empty()) << c.stored;
    EXPECT_EQ(loaded.playerHealthData.PlayerHealthVals[0].values[0], c.cold) << c.stored;
    EXPECT_EQ(Preferences::GetString(PlayerSurvivalHealth::kKey, ""), c.stored) << "loading writes nothing";
  }
}

namespace {

// What the saver stores when it encodes everything anew: the owned entries with their items' state.
std::string FreshItemsText(const SaverEquipment& saver) {
  EquipPassStruct owned;
  for (const EquipmentPassSer& e : saver.entries().objects) {
    // Entries of things lying in the level belong to the level's text and not to the player's.
    if (!e.isPlayerOwn) continue;
    EquipmentPassSer copy = e;
    // The live item's state goes before the copy in the entry, which may be older. An entry
    // without a live item is written as it stands.
    if (e.item) copy.eqSer = e.item->eqSer;
    copy.item.reset();
    owned.objects.push_back(std::move(copy));
  }
  return ItemsToJson(owned);
}

}  // namespace

// Compares the saver's output with a full encoding made from scratch after each kind of change. A
// text kept for an entry and not renewed when its item changed would show up as a difference.
TEST_F(Saving, KeptEntryTextsNeverGoStaleWhateverFieldChanges) {
  Level::Ptr changed = Stack(EquipmentType::Sword_Small_03, equipment->pocket, 2);
  Level::Ptr other = Stack(EquipmentType::Axe_Large_01, equipment->pocket, 1);
  // Flips the lock of `other` on every call, so each check has a real change that triggers a
  // write. The second comparison makes sure that the whole record was stored and not just updated
  // in memory.
  auto check = [&](const std::string& what) {
    // An event of another item writes the record: the changed item is stored as it now is.
    ext->LockEquipment(other, !other->eqSer.isLocked);
    EXPECT_EQ(sdk->PlayerInfo->PlayersData(), FreshItemsText(*saver)) << what;
    EXPECT_EQ(Stored(), JsonText::ToJson(sdk->PlayerInfo->playerInfoSave)) << what;
  };
  check("nothing changed");
  // Every stored field of the item in turn, changed behind the saver's back (no event of its own).
  Json fields;
  std::string error;
  // The list of fields is taken from the item's own text, so a stored field added later is tested
  // without a change here.
  ASSERT_TRUE(JsonText::Parse(JsonText::ToJson(changed->eqSer), fields, error)) << error;
  for (const auto& [key, value] : fields.items()) {
    // Holds a single key, so the overwrite below touches that field alone. Whole numbers are
    // tested before numbers in general, because they are both. What remains after the simple kinds
    // are the vectors, written as x, y and z.
    Json edit = Json::object();
    if (value.is_boolean())
      edit[key] = !value.get<bool>();
    else if (value.is_number_integer())
      edit[key] = value.get<int>() + 1;
    else if (value.is_number())
      edit[key] = value.get<double>() + 0.5;
    else if (value.is_string())
      edit[key] = value.get<std::string>() + "x";
    else
      edit[key] = Json{{"x", 0.25}, {"y", -1.5}, {"z", 2.0}};
    ASSERT_TRUE(JsonText::FromJsonOverwrite(edit.dump(), changed->eqSer)) << key;
    check(key);
  }
  // Values the vector comparison counts as equal but that store differently.
  changed->eqSer.pos = {0, 0, 0};
  check("pos zero");
  changed->eqSer.pos = {-0.0f, 0, 0};
  check("pos negative zero");
  changed->eqSer.rot = {1e-7f, 0, 0};
  check("rot nearly zero");
  // Ownership and removal change which entries are stored.
  ext->ChangeParent(changed, equipment->scene, false);
  check("moved out of the person");
  ext->ChangeParent(changed, equipment->pocket, false);
  check("moved back");
  ext->DestroyItem(changed);
  check("removed");
  // The record's tree set directly (it is a public field) is what the next write stores.
  sdk->PlayerInfo->playerInfoSave.PlayersData = R"({"objects":[]})";
  // Changing the gold causes a write that no item is involved in, so the saver has no reason to
  // rebuild the tree set above.
  sdk->PlayerInfo->SetGold(7);
  EXPECT_EQ(Stored(), JsonText::ToJson(sdk->PlayerInfo->playerInfoSave));
}

namespace {

// The type is a plain number so that values outside the enum can be stored. The id goes into the
// entry and into the item's state, as both hold it. The amount of 1 lets a test tell an untouched
// amount from one set to 0.
EquipmentPassSer Entry(int type, const std::string& id, const std::string& parent, bool own = true,
                       SceneNames scene = SceneNames::Level1) {
  EquipmentPassSer e;
  e.equipmentType = type;
  e.id = id;
  e.scene = scene;
  e.isPlayerOwn = own;
  e.eqSer.id = id;
  e.eqSer.parentStr = parent;
  e.eqSer.amount = 1;
  return e;
}

std::vector<std::string> IdsIn(const std::string& text) {
  EquipPassStruct s;
  // The result is not checked: if nothing was kept aside, the caller's own checks fail on the
  // missing ids.
  ItemsFromJson(text, s);
  std::vector<std::string> ids;
  for (const auto& e : s.objects) ids.push_back(e.id);
  return ids;
}

}  // namespace

// Each entry has one defect. Those in a circle of parents, of an unknown type or of another scene
// cannot be placed and are kept aside. Those whose parent is gone move to the pocket if the player
// owns them and to the scene if not.
TEST_F(Saving, RestoredEntriesThatCannotBePlacedAreLoggedKeptAsideOrRehomed) {
  const std::string personId = equipment->person->eqSer.id, pocketId = equipment->pocket->eqSer.id;
  const int sword = static_cast<int>(EquipmentType::Sword_Small_03);
  enum Where { Dropped, Pocket, Under, Scene };
  struct Case {
    EquipmentPassSer entry;
    Where where;
    // Used with `Under` only. It does not own its text, so `pocketId` has to outlive the table.
    const char* under = "";
  };
  EquipmentPassSer negative = Entry(sword, "negative-amount", pocketId);
  negative.eqSer.amount = -5;
  // "child-of-missing" stays under its parent, since that parent is itself moved to the pocket and
  // still exists. "child-of-cycle" loses its parent, which is dropped, and goes to the pocket.
  const Case cases[] = {
      {Entry(sword, "cycle-a", "cycle-b"), Dropped},
      {Entry(sword, "cycle-b", "cycle-a"), Dropped},
      {Entry(sword, "own-parent", "own-parent"), Dropped},
      {Entry(75, "reserved-type", pocketId), Dropped},
      {Entry(-3, "negative-type", pocketId), Dropped},
      {Entry(sword, "elsewhere", "gone", false, static_cast<SceneNames>(42)), Dropped},
      {Entry(sword, "parent-missing", "nobody"), Pocket},
      {Entry(sword, "child-of-missing", "parent-missing"), Under, "parent-missing"},
      {Entry(sword, "child-of-cycle", "cycle-a"), Pocket},
      {Entry(sword, "child-of-unknown", "reserved-type"), Pocket},
      {Entry(sword, "level-stray", "old-scene", false), Scene},
      {negative, Under, pocketId.c_str()},
  };
  EquipPassStruct player, level;
  for (const Case& c : cases) (c.entry.isPlayerOwn ? player : level).objects.push_back(c.entry);
  hub->UnloadLevel();
  Frames(1);
  EquipPassStruct stored = StoredItems(*sdk);
  // The real person and pocket are put back in front of the cases. Without them no stored item
  // would carry `pocketId`, and the cases meant for the pocket would lose their parent.
  player.objects.insert(player.objects.begin(), stored.objects.begin(), stored.objects.end());
  sdk->PlayerInfo->SetPlayersData(ItemsToJson(player));
  sdk->PlayerInfo->SetLevelsData({{SceneNames::Level1, ItemsToJson(level)}});
  LogCapture log;
  Start();

  ASSERT_EQ(equipment->pocket->eqSer.id, pocketId);
  std::vector<std::string> keptPlayer = IdsIn(Preferences::GetString(LoaderEquipment::kPlayersDataDroppedKey, ""));
  std::vector<std::string> keptLevel =
      IdsIn(Preferences::GetString(std::string(LoaderEquipment::kLevelDataDroppedKey) + "Level1", ""));
  std::vector<std::string> stillStored = StoredIds(*sdk);
  for (const Case& c : cases) {
    const std::string& id = c.entry.id;
    SCOPED_TRACE(id);
    Level::Ptr live = ext->GetEquipmentFromSceneById(id);
    if (c.where == Dropped) {
      EXPECT_FALSE(live);
      EXPECT_TRUE(Has(c.entry.isPlayerOwn ? keptPlayer : keptLevel, id));
      // The two items of the circle name each other as parent, so a message that also gave the
      // parent's id would be counted twice here.
      EXPECT_EQ(log.Count(LogLevel::Error, id), 1) << "one line per dropped entry";
      continue;
    }
    ASSERT_TRUE(live);
    const std::string want = c.where == Pocket ? pocketId : c.where == Scene ? equipment->scene->eqSer.id : c.under;
    EXPECT_EQ(live->eqSer.parentStr, want);
    // The parent id and the object tree are kept separately, so both are checked to agree.
    EXPECT_EQ(live->virtualGO->transform()->parent(), ext->GetEquipmentFromSceneById(want)->virtualGO->transform());
    EXPECT_EQ(Has(stillStored, id), c.entry.isPlayerOwn) << "the next save keeps what was restored";
  }
  // Five of the player's entries and one of the level's.
  EXPECT_EQ(keptPlayer.size() + keptLevel.size(), 6u) << "each dropped entry kept once";
  // The stored -5 becomes 0 and the item stays, with a warning that names it.
  EXPECT_EQ(ext->GetEquipmentFromSceneById("negative-amount")->eqSer.amount, 0);
  EXPECT_GE(log.Count(LogLevel::Warning, "negative-amount"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot read"), 0) << "the texts themselves were readable";
}

// A single number that does not fit makes the whole text unreadable: 1e400 is too large even for a
// double, while 1e300 is a valid double but no int. The text must be kept under its backup key and
// the game must still start.
TEST_F(Saving, NumbersOutOfRangeInStoredTextTakeTheUnreadablePath) {
  const std::string badItem =
      R"({"objects":[{"equipmentType":42,"id":"x","isPlayerOwn":true,"eqSer":{"id":"x","pos":{"x":1e400,"y":0,"z":0}}}]})";
  const std::string badLevel = R"({"objects":[{"equipmentType":42,"id":"y","eqSer":{"id":"y","amount":1e400}}]})";
  enum Put { Record, PlayersData, LevelData };
  struct Case {
    const char* what;
    Put put;
    std::string text;
    std::string backupKey;
  };
  const Case cases[] = {
      {"gold 1e400", Record, R"({"Gold":1e400,"Experience":3})", PlatformSDK::kPlayerDataBackupKey},
      // Parsed as a number but not an int; refused by the record reader.
      {"gold 1e300", Record, R"({"Gold":1e300,"Experience":3})", PlatformSDK::kPlayerDataBackupKey},
      {"an item's position 1e400", PlayersData, badItem, LoaderEquipment::kPlayersDataBackupKey},
      {"level data 1e400", LevelData, badLevel, std::string(LoaderEquipment::kLevelDataBackupKey) + "Level1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hub->UnloadLevel();
    Frames(1);
    // Written to the preferences directly, past the live record, so that Init meets it in Start as
    // it would at launch. The other two go in through the record.
    if (c.put == Record) Preferences::SetString(PlatformSDK::kPlayerDataKey, c.text);
    if (c.put == PlayersData) sdk->PlayerInfo->SetPlayersData(c.text);
    if (c.put == LevelData) sdk->PlayerInfo->SetLevelsData({{SceneNames::Level1, c.text}});
    LogCapture log;
    Start();
    EXPECT_EQ(Preferences::GetString(c.backupKey, ""), c.text);
    EXPECT_GE(log.Count(LogLevel::Error, c.backupKey), 1);
    ASSERT_TRUE(equipment->person && equipment->pocket) << "the run goes on";
    EXPECT_TRUE(Has(StoredIds(*sdk), equipment->pocket->eqSer.id));
    if (c.put == Record) {
      EXPECT_EQ(sdk->PlayerInfo->Gold(), 1) << "a new record starts";
      // The text had a readable Experience of 3, yet 1 is expected: nothing is rescued from a
      // refused record.
      EXPECT_EQ(sdk->PlayerInfo->Experience(), 1);
    }
  }
}
