// Pick-ups placed in a level: found under "PickUpContainers", made into items on a scene's first
// listing, hidden on later sandbox visits (where the ones the player left come back through the
// stored level), made again on every visit elsewhere, and taken over by stored items.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/equipment/pick_up_loader.h"
#include "tests/support/item_fixture.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;
using game::test::InitProbe;
using game::test::Level;

namespace {

AssetRef<EquipmentPassport> RefTo(const std::shared_ptr<EquipmentPassport>& record) {
  return AssetRef<EquipmentPassport>(record, "Passports/" + record->title);
}

// Several tests expect exactly 1 here, so a scene listed twice fails just as one not listed at all
// does.
int Count(const std::vector<SceneNames>& list, SceneNames scene) {
  return static_cast<int>(std::count(list.begin(), list.end(), scene));
}

}  // namespace

/// The built base scene; each visit of a level gets a fresh "PickUpContainers" tree, as a scene file
/// brings it, made by `placeLevel`.
struct PickUps : Level {
  // Not owned. SetUp takes it from the equipment controller, and the same loader serves every
  // visit of a test.
  PickUpLoader* pickups = nullptr;
  // Empty until the first Visit, which is why Visit tests the reference before destroying the old
  // tree.
  Ref<GameObject> level;

  void SetUp() override {
    Level::SetUp();
    pickups = equipment->PickUpLoader.Get();
    // A fatal failure inside SetUp makes gtest skip the test body, so the tests use `pickups`
    // without a check of their own.
    ASSERT_NE(pickups, nullptr);
  }

  /// A pick-up object of `record` in `group`, with contents.
  GameObject* Place(GameObject* group, const std::string& name, const Ptr& record,
                    const std::vector<Ptr>& contents = {}, bool single = false) {
    // Only the object and its creator component are made here; the item itself appears when Visit
    // runs a load. The object is returned so that a layout can switch it off or add components to
    // it before that load.
    GameObject* go = GameObject::Create(name, group->transform());
    auto* creator = go->AddComponent<PickUpCreator>();
    creator->mainPass = RefTo(record);
    std::vector<AssetRef<EquipmentPassport>> refs;
    for (const Ptr& c : contents) refs.push_back(RefTo(c));
    creator->SetContents(std::move(refs), single);
    return go;
  }

  GameObject* Group(const std::string& name) {
    return GameObject::Create(name, level->transform());
  }

  /// The default level: a weapon and a prop in one group, a container of three in another.
  virtual void PlaceLevel() {
    GameObject* things = Group("Things");
    Place(things, "PickUp_Axe", Catalogue(EquipmentType::Axe_Large_01));
    Place(things, "PickUp_Tree", Catalogue(EquipmentType::TreeDead));
    Place(Group("Containers"), "PickUp_Table", Catalogue(EquipmentType::Dwarf_Table),
          {Catalogue(EquipmentType::Sword_Small_03), Catalogue(EquipmentType::SM_Wep_Revolver_01),
           Catalogue(EquipmentType::SM_Wep_Grenade_01)});
  }

  /// Tears the current level down (its scene objects go with it) and visits `scene`; a relaunch
  /// also starts the entry set empty and reads the stored record back, as a new launch does.
  void Visit(SceneNames scene, bool relaunch = false) {
    // The old tree is destroyed and a frame passes before the next tree is made. Two
    // "PickUpContainers" with equally named pick-ups therefore never stand side by side.
    hub->UnloadLevel();
    if (GameObject* old = level.Get()) Object::DestroyImmediate(old);
    Frames(1);
    // Placed between teardown and load, so that the load below works from what was stored and not
    // from entries left in memory by the last visit.
    if (relaunch) {
      saver->OnStart();
      sdk->Init();
    }
    level = GameObject::Create("PickUpContainers");
    // Virtual, so each derived fixture's layout is rebuilt on every visit.
    PlaceLevel();
    // Set before the load, because stored level items are picked by the current scene.
    loader->currScene = scene;
    // Level1 and Level3 are the sandbox scenes, whose stored level is restored by LoadLevel. For
    // other scenes only the placed pick-ups are loaded.
    if (scene == SceneNames::Level1 || scene == SceneNames::Level3)
      equipment->LoadLevel();
    else
      equipment->LoadPickUpItems();
    // Work left for the end of the frame, such as initialising an object that a stored item took
    // over, is finished when Visit returns.
    Frames(1);
  }

  // Searches the loader's own list and not the world, so a pick-up that is switched off is still
  // found. Entries whose object has been destroyed are skipped, and an unknown name gives null.
  GameObject* PickUpObject(const std::string& name) {
    for (const Ref<GameObject>& o : pickups->prefabsThings)
      if (o && o->name() == name) return o.Get();
    return nullptr;
  }
  // Null can mean three things: no such pick-up, an object without an Equipment component, or a
  // component that holds no item. Tests assert on the result before they use it where the
  // difference matters.
  Ptr ItemOn(const std::string& name) {
    GameObject* o = PickUpObject(name);
    Equipment* e = o ? o->GetComponent<Equipment>() : nullptr;
    return e ? e->equipment : nullptr;
  }
  /// Live items whose real object is the named pick-up object.
  int ItemsOn(const std::string& name) {
    // Matches by object name through the whole registry, so a second item made for the same object
    // gives 2 where ItemOn would still show just one.
    int n = 0;
    for (const Ptr& p : registry->scenePassports)
      if (p->gO && p->gO->name() == name && p->virtualGO) ++n;
    return n;
  }
  std::vector<SceneNames> Listed() { return sdk->PlayerInfo->PickUpList(); }
};

// The first visit makes the items, then one is taken and one is moved. Three rounds follow, each
// going to Level3 and back to Level1: one within the run and two after relaunches. The second
// relaunch shows that a restored level is itself stored well enough to be restored again.
TEST_F(PickUps, ASandboxScenesPickUpsAreMadeOnceAndLaterVisitsShowOnlyWhatWasLeft) {
  Visit(SceneNames::Level1);
  // Axe, tree and table. The three things in the table are contents without a placed object, so
  // they are not counted.
  ASSERT_EQ(pickups->prefabsThings.size(), 3u);
  EXPECT_EQ(Listed(), std::vector<SceneNames>{SceneNames::Level1});
  Ptr axe = ItemOn("PickUp_Axe"), tree = ItemOn("PickUp_Tree"), table = ItemOn("PickUp_Table");
  ASSERT_TRUE(axe && tree && table);
  for (const Ptr& item : {axe, tree, table}) {
    SCOPED_TRACE(item->title);
    EXPECT_TRUE(item->eqSer.isActive);
    EXPECT_EQ(item->virtualGO->transform()->parent(), loaderEq->sceneContainer->transform());
    EXPECT_EQ(item->eqSer.prefabName, item->gO->name()) << "the stored item finds its object again by name";
    auto list = registry->GetObjectList(item->equipmentType);
    ASSERT_TRUE(list);
    EXPECT_NE(std::find(list->begin(), list->end(), item->gO.Get()), list->end()) << "gameplay finds it";
  }
  EXPECT_EQ(ext->GetEquipmentsFromContainer(table).size(), 3u);

  // The player takes the tree; the axe and the table are left where they lie.
  ext->PickUpEquipment(tree);
  ASSERT_EQ(ext->GetEquipmentsFromContainer(equipment->pocket).size(), 1u);
  // A spot PlaceLevel never gives, so finding it later proves that the stored position was used.
  // Rounding to three decimals on saving does not change these numbers.
  PickUpObject("PickUp_Axe")->transform()->SetPosition(Vector3(2.5f, 0.2f, 1.25f));
  // Later visits build new records for the same items, so identity is followed by id and not by
  // pointer.
  const std::string axeId = axe->eqSer.id, tableId = table->eqSer.id, treeId = tree->eqSer.id;

  for (bool relaunch : {false, true, true}) {
    SCOPED_TRACE(relaunch ? "after a relaunch" : "later in the same run");
    // The layout is the same in both scenes, down to the object names, so only the id can tell
    // whether Level3 wrongly picked up an item stored for Level1.
    Visit(SceneNames::Level3);
    ASSERT_TRUE(ItemOn("PickUp_Axe"));
    EXPECT_NE(ItemOn("PickUp_Axe")->eqSer.id, axeId) << "another sandbox scene has its own pick-ups";
    Visit(SceneNames::Level1, relaunch);
    EXPECT_EQ(Count(Listed(), SceneNames::Level1), 1);
    ASSERT_TRUE(equipment->PickUpContainer);
    EXPECT_FALSE(equipment->PickUpContainer->gameObject()->activeSelf()) << "the placed pick-ups are hidden";
    EXPECT_FALSE(PickUpObject("PickUp_Tree")->activeInHierarchy()) << "what the player took stays hidden";
    EXPECT_EQ(ItemsOn("PickUp_Tree"), 0);

    Ptr left = ItemOn("PickUp_Axe");
    ASSERT_TRUE(left) << "what the player left is still there";
    EXPECT_EQ(left->eqSer.id, axeId);
    EXPECT_TRUE(PickUpObject("PickUp_Axe")->activeInHierarchy());
    // A stored item that takes its object over moves it out from under the hidden container into
    // `goContainer`. That is how the axe can be active in the hierarchy while the container is
    // off.
    EXPECT_EQ(PickUpObject("PickUp_Axe")->transform()->parent(), loaderEq->goContainer->transform());
    EXPECT_EQ(PickUpObject("PickUp_Axe")->transform()->position(), Vector3(2.5f, 0.2f, 1.25f));
    EXPECT_EQ(ItemsOn("PickUp_Axe"), 1) << "no second item from the creator";
    Ptr restoredTable = ItemOn("PickUp_Table");
    ASSERT_TRUE(restoredTable);
    EXPECT_EQ(restoredTable->eqSer.id, tableId);
    EXPECT_EQ(ext->GetEquipmentsFromContainer(restoredTable).size(), 3u) << "with what it holds";
    // The tree comes back through the player's stored items, not through the level's, so it must
    // be in the pocket with its old id and be there once.
    auto pocket = ext->GetEquipmentsFromContainer(equipment->pocket);
    ASSERT_EQ(pocket.size(), 1u);
    EXPECT_EQ(pocket[0]->eqSer.id, treeId);
  }
}

// Reads the level's stored text directly: once after the first visit and once after a take. It
// then puts the older level text back, so that the level and the player both claim the tree, and
// checks that the player's copy wins.
TEST_F(PickUps, TheLevelsPickUpsAreStoredAtOnceAndOneTakenIsNeverRestoredTwice) {
  Visit(SceneNames::Level1);
  // Looks the text up anew on each call, so it shows the latest write. Without an entry for Level1
  // it returns an empty string.
  auto levelText = [this] {
    for (const LevelData& l : sdk->PlayerInfo->LevelsData())
      if (l.Scene == SceneNames::Level1) return l.Data;
    return std::string();
  };
  auto storedIds = [&] {
    // This local hides the fixture's `level` object inside the lambda.
    EquipPassStruct level;
    EXPECT_TRUE(ItemsFromJson(levelText(), level));
    std::vector<std::string> ids;
    for (const auto& e : level.objects) ids.push_back(e.id);
    return ids;
  };
  auto has = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  Ptr axe = ItemOn("PickUp_Axe"), tree = ItemOn("PickUp_Tree"), table = ItemOn("PickUp_Table");
  ASSERT_TRUE(axe && tree && table);
  std::vector<std::string> ids = storedIds();
  EXPECT_TRUE(has(ids, equipment->scene->eqSer.id) && has(ids, axe->eqSer.id) && has(ids, tree->eqSer.id));
  // Things held in a container are stored as entries of their own beside the container.
  for (const Ptr& held : ext->GetEquipmentsFromContainer(table)) EXPECT_TRUE(has(ids, held->eqSer.id));
  const std::string beforeTaking = levelText();

  ext->PickUpEquipment(tree);
  ids = storedIds();
  EXPECT_FALSE(has(ids, tree->eqSer.id)) << "taken: the level's text is written again at once";
  EXPECT_TRUE(has(ids, axe->eqSer.id));

  // Killed between the two writes: the tree is in the player's text and still in the level's.
  pickups->KeepSceneItems(false);
  // The whole list is replaced by one entry for Level1 with the text from before the take. The
  // player's text is left alone and still holds the tree.
  sdk->PlayerInfo->SetLevelsData({{SceneNames::Level1, beforeTaking}});
  Visit(SceneNames::Level1, true);
  // Counts by id over all items, each match adding 1. A result of 2 would mean the tree was
  // restored from both texts, and 0 that it was lost.
  int trees = 0;
  for (const Ptr& p : registry->scenePassports) trees += p->eqSer.id == tree->eqSer.id;
  EXPECT_EQ(trees, 1);
  auto pocket = ext->GetEquipmentsFromContainer(equipment->pocket);
  ASSERT_EQ(pocket.size(), 1u);
  EXPECT_EQ(pocket[0]->eqSer.id, tree->eqSer.id);
  EXPECT_EQ(ItemsOn("PickUp_Tree"), 0);
  EXPECT_TRUE(ItemOn("PickUp_Axe"));
}

// Outside the sandboxes nothing is restored: every visit makes new items with new ids, yet the
// scene is listed once however often it is visited.
TEST_F(PickUps, OtherScenesMakeTheirPickUpsOnEveryVisitAndListTheSceneOnce) {
  std::vector<std::string> axeIds;
  for (bool relaunch : {false, false, true}) {
    Visit(SceneNames::Level2, relaunch);
    ASSERT_TRUE(equipment->PickUpContainer);
    // The opposite of a sandbox revisit, where the container is switched off.
    EXPECT_TRUE(equipment->PickUpContainer->gameObject()->activeSelf());
    EXPECT_EQ(Count(Listed(), SceneNames::Level2), 1);
    Ptr axe = ItemOn("PickUp_Axe");
    ASSERT_TRUE(axe);
    EXPECT_EQ(ItemsOn("PickUp_Axe"), 1) << "made once a visit";
    EXPECT_EQ(ext->GetEquipmentsFromContainer(ItemOn("PickUp_Table")).size(), 3u);
    // Compared with the ids of all earlier visits. In the first round the list is empty and the
    // check passes by itself.
    EXPECT_EQ(std::find(axeIds.begin(), axeIds.end(), axe->eqSer.id), axeIds.end()) << "a new item each visit";
    axeIds.push_back(axe->eqSer.id);
  }
  // No level entry may exist for the scene, or its pick-ups would have been stored like those of a
  // sandbox.
  for (const LevelData& l : sdk->PlayerInfo->LevelsData()) EXPECT_NE(l.Scene, SceneNames::Level2);
}

struct ContainerCase {
  // Also becomes the end of the test's name, so it must be unique and hold nothing but letters,
  // digits and underscores.
  const char* name;
  EquipmentType type;
  // At most 3, since PlaceLevel uses it to index an array of three kinds.
  int contents;
  // The capacity expected after the item is made, not one that is put in.
  int capacity;
};

// Must stay in the namespace of ContainerCase, where gtest finds it by argument-dependent lookup.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

struct PickUpContainer : PickUps, ::testing::WithParamInterface<ContainerCase> {
  void PlaceLevel() override {
    const ContainerCase& c = GetParam();
    // A clone, because the type and capacity are changed below and the catalogue record is shared
    // with other users.
    Ptr record = Catalogue(EquipmentType::Dwarf_Table)->Clone();
    record->equipmentType = c.type;
    // Differs from both content counts in use, 0 and 3, so a capacity taken from the contents can
    // be told from one left alone.
    record->eqSer.capacity = 7;
    std::vector<Ptr> contents;
    const EquipmentType kinds[] = {EquipmentType::Sword_Small_03, EquipmentType::SM_Wep_Revolver_01,
                                   EquipmentType::SM_Wep_Grenade_01};
    for (int i = 0; i < c.contents; ++i) contents.push_back(Catalogue(kinds[i]));
    Place(Group("Containers"), "PickUp_Box", record, contents);
  }
};

TEST_P(PickUpContainer, ContentsAreNumberedFromOneUnderTheirContainer) {
  const ContainerCase& c = GetParam();
  Visit(SceneNames::Level2);
  Ptr box = ItemOn("PickUp_Box");
  ASSERT_TRUE(box);
  auto contents = ext->GetEquipmentsFromContainer(box);
  ASSERT_EQ(static_cast<int>(contents.size()), c.contents);
  for (int i = 0; i < c.contents; ++i) {
    SCOPED_TRACE(i);
    // The list index starts at 0 and the stored order at 1: of three contents the first has order
    // 1 and the last order 3.
    EXPECT_EQ(contents[i]->eqSer.order, i + 1);
    EXPECT_EQ(contents[i]->eqSer.parentStr, box->eqSer.id);
    EXPECT_FALSE(contents[i]->eqSer.isActive) << "held, not shown";
    EXPECT_FALSE(contents[i]->gO);
  }
  // A ThingsContainer gets the number of its contents as capacity, so the 7 set in PlaceLevel
  // becomes 3 or 0. Another type keeps its 7.
  EXPECT_EQ(box->eqSer.capacity, c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickUpContainer,
                         ::testing::Values(ContainerCase{"ThingsContainerOfThree", EquipmentType::ThingsContainer, 3, 3},
                                           ContainerCase{"EmptyThingsContainer", EquipmentType::ThingsContainer, 0, 0},
                                           ContainerCase{"OtherItemKeepsItsCapacity", EquipmentType::Dwarf_Table, 3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument of Place turns single mode on. The one content is then active and uses the
// pick-up's own object, while contents otherwise have no object at all.
struct SingleItemPickUp : PickUps {
  void PlaceLevel() override {
    Place(Group("Weapons"), "PickUp_Gun", Catalogue(EquipmentType::Dwarf_Table),
          {Catalogue(EquipmentType::SM_Wep_Revolver_01)}, true);
  }
  /// Objects anywhere that stand for `item` besides its virtual object and `shared`.
  int OtherBodiesOf(const Ptr& item, GameObject* shared) {
    int n = 0;
    std::vector<Scene> scenes = World::Current().loadedScenes();
    // The kept scene is added to the list so that a stray body parked there is found as well.
    scenes.push_back(World::Current().keptScene());
    for (Scene s : scenes)
      for (GameObject* root : s.GetRootGameObjects())
        root->transform()->VisitDepthFirst([&](Transform* t) {
          GameObject* go = t->gameObject();
          // An object waiting to be destroyed is still in the tree and must not count. The shared
          // object and the item's virtual object are the two that may rightly stand for the item.
          if (go->isDestroyRequested() || go == shared || go == item->virtualGO.Get()) return;
          for (Equipment* e : go->GetComponents<Equipment>()) n += e->equipment == item;
        });
    return n;
  }
};

TEST_F(SingleItemPickUp, ItsContentSharesThePickUpObjectAndLeavesNoOrphanBody) {
  // The flag only labels the failure message. The second round differs because the first one left
  // Level1 listed and stored.
  for (bool revisit : {false, true}) {
    SCOPED_TRACE(revisit ? "restored on the next visit" : "first visit");
    Visit(SceneNames::Level1);
    Ptr holder = ItemOn("PickUp_Gun");
    ASSERT_TRUE(holder);
    auto contents = ext->GetEquipmentsFromContainer(holder);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_TRUE(contents[0]->eqSer.isActive);
    EXPECT_EQ(contents[0]->gO.Get(), PickUpObject("PickUp_Gun"));
    EXPECT_EQ(OtherBodiesOf(contents[0], PickUpObject("PickUp_Gun")), 0) << "no real object of its own";
    EXPECT_EQ(OtherBodiesOf(holder, PickUpObject("PickUp_Gun")), 0);
  }
}

// Each pick-up but PickUp_Direct breaks one condition: switched off itself, nested one level too
// deep, inside a group that is off, or placed straight under the root with no group. NotAPickUp
// sits at the right depth but has no creator.
struct CollectedPickUps : PickUps {
  void PlaceLevel() override {
    GameObject* on = Group("On");
    Place(on, "PickUp_Direct", Catalogue(EquipmentType::Axe_Large_01));
    Place(on, "PickUp_Off", Catalogue(EquipmentType::Axe_Large_01))->SetActive(false);
    GameObject::Create("NotAPickUp", on->transform());
    GameObject* deeper = GameObject::Create("Nest", on->transform());
    Place(deeper, "PickUp_Deeper", Catalogue(EquipmentType::Axe_Large_01));
    GameObject* off = Group("Off");
    Place(off, "PickUp_InOffGroup", Catalogue(EquipmentType::Axe_Large_01));
    // Only the group is switched off. Its child's own flag stays on, so it is the group's state
    // that is tested.
    off->SetActive(false);
    Place(level.Get(), "PickUp_NoGroup", Catalogue(EquipmentType::Axe_Large_01));
  }
};

TEST_F(CollectedPickUps, OnlyActiveObjectsOfActiveGroupsOneLevelDownCount) {
  Visit(SceneNames::Level2);
  std::vector<std::string> names;
  for (const Ref<GameObject>& o : pickups->prefabsThings) names.push_back(o->name());
  EXPECT_EQ(names, std::vector<std::string>{"PickUp_Direct"});
  ASSERT_EQ(pickups->creators().size(), 1u);
  // `rfind` with position 0 is a test for a prefix. Reaching the end of the registry means that no
  // item was made for an object the loader should have passed over.
  EXPECT_EQ(registry->scenePassports.end(),
            std::find_if(registry->scenePassports.begin(), registry->scenePassports.end(),
                         [](const Ptr& p) { return p->gO && p->gO->name() != "PickUp_Direct" &&
                                                   p->gO->name().rfind("PickUp_", 0) == 0; }))
      << "the others stay plain objects";
}

struct ActingPickUp : PickUps {
  void PlaceLevel() override {
    Place(Group("Props"), "PickUp_Probe", Catalogue(EquipmentType::Dwarf_Table))->AddComponent<InitProbe>();
  }
};

// A new item initialises its object's components while it is made, but a restored item that takes
// an object over does so at the end of the frame. Components must not count on their item before
// that.
TEST_F(ActingPickUp, IsInitialisedAtOnceWhenMadeAndOneEndOfFrameAfterATakeOver) {
  Visit(SceneNames::Level1);
  auto* probe = PickUpObject("PickUp_Probe")->GetComponent<InitProbe>();
  EXPECT_EQ(InitProbe::inits, 1);
  EXPECT_EQ(probe->passport, ItemOn("PickUp_Probe"));

  // These are the steps of Visit without its closing frame, which would hide the moment between
  // the load and the end of the frame.
  hub->UnloadLevel();
  Object::DestroyImmediate(level.Get());
  Frames(1);
  level = GameObject::Create("PickUpContainers");
  PlaceLevel();
  loader->currScene = SceneNames::Level1;
  // The count is static and still holds the 1 from the first visit.
  InitProbe::inits = 0;
  equipment->LoadLevel();
  // The earlier probe went with the old tree, so the pointer has to be fetched again from the new
  // object.
  probe = PickUpObject("PickUp_Probe")->GetComponent<InitProbe>();
  Ptr restored = ItemOn("PickUp_Probe");
  ASSERT_TRUE(restored) << "the stored item took the object over";
  EXPECT_EQ(restored->gO.Get(), PickUpObject("PickUp_Probe"));
  EXPECT_EQ(InitProbe::inits, 0) << "not yet: at the end of the frame";
  Frames(1);
  EXPECT_EQ(InitProbe::inits, 1);
  EXPECT_EQ(probe->passport, restored);
  Frames(3);
  EXPECT_EQ(InitProbe::inits, 1) << "once";
}

// The list holds the scene's item first and then up to `maxItem` items for each catalogue record.
// Records with "stone" or "gold" in the title give one at most. For a limit of 3 an ordinary
// record adds 3 and a gold one adds 1; for a limit of 0 only the scene is left.
TEST_F(PickUps, ScatteringIsBoundedAndStaysInsideItsArea) {
  pickups->Init(loaderEq->sceneContainer->transform(), loaderEq);
  const auto catalogue = Resources::LoadAll<EquipmentPassport>("Passports");
  for (int maxItem : {0, 3, 8}) {
    SCOPED_TRACE(maxItem);
    auto items = pickups->LoadPassItems("", maxItem);
    size_t want = 1;
    for (const Ptr& p : catalogue) {
      bool one = p->title.find("stone") != std::string::npos || p->title.find("gold") != std::string::npos;
      want += one ? std::min(maxItem, 1) : maxItem;
    }
    ASSERT_EQ(items.size(), want);
    EXPECT_EQ(items[0], loaderEq->scene);
    for (size_t i = 1; i < items.size(); ++i) {
      EXPECT_GE(items[i]->eqSer.pos.x, -24.0f);
      EXPECT_LE(items[i]->eqSer.pos.x, 34.0f);
      EXPECT_GE(items[i]->eqSer.pos.z, 8.0f);
      EXPECT_LE(items[i]->eqSer.pos.z, 30.0f);
      // The items are parented by id alone, since no objects exist for them yet.
      EXPECT_EQ(items[i]->eqSer.parentStr, loaderEq->scene->eqSer.id);
      EXPECT_FALSE(items[i]->virtualGO) << "no objects are made";
    }
  }
}

/// A shipped sandbox scene and what its pick-ups are.
struct ShippedCase {
  SceneNames scene;
  // In the order of the loader's list, as the test compares the two lists element by element.
  std::vector<EquipmentCategory> categories;
  size_t biggestContents;
};

void PrintTo(const ShippedCase& c, std::ostream* os) { *os << ToString(c.scene); }

// Stands on LevelScene and not on PickUps, so the pick-ups come from the loaded scene and not from
// a PlaceLevel layout.
struct ShippedPickUps : game::test::LevelScene, ::testing::WithParamInterface<ShippedCase> {};

TEST_P(ShippedPickUps, LoadCleanlyAsItemsMadeOfTheirItemsTemplates) {
  const ShippedCase& c = GetParam();
  // Starts before the load, so that warnings raised while loading count as well as those of the 30
  // frames played afterwards.
  LogCapture log;
  // An ASSERT that fails inside LoadLevel only leaves that function; this wrapper ends the test
  // too.
  ASSERT_NO_FATAL_FAILURE(LoadLevel(c.scene));
  PickUpLoader* pickups = equipment->PickUpLoader.Get();
  ASSERT_NE(pickups, nullptr);
  std::vector<EquipmentCategory> categories;
  size_t biggest = 0;
  for (const Ref<GameObject>& o : pickups->prefabsThings) {
    SCOPED_TRACE(o->name());
    Equipment* e = o->GetComponent<Equipment>();
    ASSERT_TRUE(e && e->equipment);
    categories.push_back(e->equipment->equipmentCategory);
    EXPECT_EQ(e->equipment->gO.Get(), o.Get());
    std::shared_ptr<Template> body = e->equipment->prefab.Get();
    ASSERT_TRUE(body);
    EXPECT_EQ(o->layer(), body->tree().nodes.front().layer) << "made of its item's template";
    biggest = std::max(biggest, ext->GetEquipmentsFromContainer(e->equipment).size());
  }
  // Level1 expects an empty list: the loop above then never runs and `biggest` stays 0.
  EXPECT_EQ(categories, c.categories);
  EXPECT_EQ(biggest, c.biggestContents);
  PlayFrames(30);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sandboxes, ShippedPickUps,
    ::testing::Values(ShippedCase{SceneNames::Level1, {}, 0},
                      ShippedCase{SceneNames::Level3,
                                  {EquipmentCategory::FireArms, EquipmentCategory::Building, EquipmentCategory::Others,
                                   EquipmentCategory::NPC},
                                  3}),
    [](const auto& info) { return std::string(ToString(info.param.scene)); });
