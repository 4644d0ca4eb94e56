// Items in the world: the spawn request, the registry and the inventory tree operations.
#include <gtest/gtest.h>

#include "game/equipment/player_survival_health.h"
#include "tests/support/item_fixture.h"

using namespace engine;
using namespace game;
using game::test::InitProbe;
using game::test::Level;

// Spawns twice from one record and checks that each result is an item of its own with its own id,
// while the record stays as it was. The probe component notes the position it saw during Init,
// which reveals the order of initialising and placing.
TEST_F(Level, SpawningOneRecordTwiceMakesTwoNamedRegisteredItemsInitialisedBeforePlacement) {
  std::vector<Level::Ptr> created;
  // The event is a static member, so the listener has to be removed again; otherwise it would
  // outlive this test and write into a local vector that is gone.
  int token = LoaderEquipment::onEquipmentInit.AddListener([&](Level::Ptr p) { created.push_back(p); });
  Level::Ptr record = ProbeRecord(EquipmentType::ZombieOstrelle);
  record->eqSer.pos = {5, 0, 7};
  record->eqSer.rot = {0, 90, 0};
  Level::Ptr a = Spawn(record), b = Spawn(record);
  LoaderEquipment::onEquipmentInit.RemoveListener(token);

  ASSERT_TRUE(a && b);
  EXPECT_NE(a->eqSer.id, b->eqSer.id);
  EXPECT_TRUE(record->eqSer.id.empty()) << "the given record is not changed";
  EXPECT_EQ(created, (std::vector<Level::Ptr>{a, b})) << "the item-created event once each";
  for (const Level::Ptr& p : {a, b}) {
    // The name is the title, an underscore and the first five characters of the id: title "Box"
    // with id "abcdef12" would give "Box_abcde".
    EXPECT_EQ(p->virtualGO->name(), p->title + "_" + p->eqSer.id.substr(0, 5));
    EXPECT_EQ(p->virtualGO->transform()->parent(), loaderEq->sceneContainer->transform());
    EXPECT_EQ(p->eqSer.parentStr, equipment->scene->eqSer.id);
    ASSERT_TRUE(p->gO);
    auto* probe = p->gO->GetComponent<InitProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->passport, p);
    // (0, 3, 0) is the pose of the template. The saved position (5, 0, 7) appears only afterwards,
    // so code in Init must not rely on the final placement.
    EXPECT_EQ(probe->positionAtInit, Vector3(0, 3, 0)) << "Init runs before the saved placement";
    EXPECT_EQ(p->gO->transform()->position(), Vector3(5, 0, 7));
    EXPECT_EQ(p->gO->GetComponent<Equipment>()->equipment, p);
    EXPECT_EQ(p->gO->transform()->parent(), loaderEq->goContainer->transform());
    // The item must be listed exactly once in the flat scene list and once in the list for its
    // type; a count of 2 would mean a double registration.
    EXPECT_EQ(std::count(registry->scenePassports.begin(), registry->scenePassports.end(), p), 1);
    const auto& typed = registry->EnvObjects->at(EquipmentType::ZombieOstrelle);
    EXPECT_EQ(std::count(typed.begin(), typed.end(), p), 1);
  }
  EXPECT_EQ(InitProbe::inits, 2);
}

// A real object is made only when the item is active and the scene is not the map; each of the
// last two rows changes one condition of the first.
TEST_F(Level, WhereAnItemGetsItsRealObject) {
  struct Case {
    const char* what;
    SceneNames scene;
    bool active;
    bool placed;
    bool real;
  };
  const Case cases[] = {
      {"placed active item in a level", SceneNames::Level1, true, true, true},
      {"inactive item", SceneNames::Level1, false, true, false},
      {"the map scene", SceneNames::Map, true, true, false},
  };
  for (const Case& c : cases) {
    loader->currScene = c.scene;
    Level::Ptr item =
        ItemOf(loaderEq->CreateEquipment(ProbeRecord(EquipmentType::ZombieOstrelle), c.active, nullptr, c.placed));
    EXPECT_EQ(static_cast<bool>(item->gO), c.real) << c.what;
  }
  // The table ends on the map scene, where no real object is made, so Level1 is restored for the
  // template pose check further down.
  loader->currScene = SceneNames::Level1;
  // Not placed and without a parent: under the person container, and no event.
  int events = 0;
  int token = LoaderEquipment::onEquipmentInit.AddListener([&](Level::Ptr) { ++events; });
  Level::Ptr quiet = ItemOf(loaderEq->CreateEquipment(Catalogue(EquipmentType::Sword_Small_03), true, nullptr, false));
  LoaderEquipment::onEquipmentInit.RemoveListener(token);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(quiet->virtualGO->transform()->parent(), loaderEq->netPersContainer->transform());
  // A zero saved position keeps the template's pose.
  Level::Ptr atTemplate = Spawn(ProbeRecord(EquipmentType::ZombieOstrelle));
  EXPECT_EQ(atTemplate->gO->transform()->position(), Vector3(0, 3, 0));
}

// A template that cannot be loaded costs the item its real object only: the passport is still
// returned, an error is logged and later items are built as usual.
TEST_F(Level, ABrokenTemplateSkipsThatItemOnly) {
  LogCapture log;
  // The clone takes the bad path, so the catalogue record stays intact for the second spawn of the
  // same type.
  Level::Ptr broken = Catalogue(EquipmentType::Sword_Small_03)->Clone();
  broken->prefab = AssetRef<Template>("Templates/NoSuchBody");
  Level::Ptr a = Spawn(broken);
  Level::Ptr b = Spawn(EquipmentType::Sword_Small_03);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->gO);
  EXPECT_TRUE(b->gO);
  EXPECT_GE(log.Count(LogLevel::Error, "NoSuchBody"), 1);
  // A restored tree with a broken item still re-creates its other items.
  Level::Ptr parent = broken->Clone(), child = Catalogue(EquipmentType::Axe_Large_01)->Clone();
  parent->eqSer.id = "p1";
  child->eqSer.id = "c1";
  child->eqSer.parentStr = "p1";
  child->eqSer.isActive = true;
  parent->eqSer.parentStr = equipment->scene->eqSer.id;
  // The flag after the start item is true here, and the listed records get their objects built;
  // the cycle test passes false and uses only the returned list.
  loaderEq->LoadObjects(equipment->scene, true, {parent, child}, false);
  EXPECT_TRUE(parent->virtualGO && child->virtualGO && child->gO);
}

// Parent links come from stored strings and may form loops, so the walk down from a start item
// must end and must not list an item twice or list its own start.
TEST_F(Level, StoredParentCyclesEndTheWalk) {
  auto rec = [&](const char* id, const char* parent) {
    Level::Ptr p = Catalogue(EquipmentType::Sword_Small_03)->Clone();
    p->eqSer.id = id;
    p->eqSer.parentStr = parent;
    return p;
  };
  // Here a and b name each other as parent, c hangs under root, and self names itself.
  Level::Ptr root = rec("root", ""), a = rec("a", "b"), b = rec("b", "a"), c = rec("c", "root"), self = rec("s", "s");
  // Only c can be reached from root. The pair a and b is linked only to itself, so the walk never
  // enters that loop.
  auto walked = loaderEq->LoadObjects(root, false, {root, a, b, c, self}, false);
  EXPECT_EQ(walked, (std::vector<Level::Ptr>{c}));
  auto fromA = loaderEq->LoadObjects(a, false, {a, b}, false);
  EXPECT_EQ(fromA, (std::vector<Level::Ptr>{b})) << "b's child a is the start of the walk: not listed again";
  // The item is its own child by id, but as the start of the walk it is left out, which leaves
  // nothing.
  auto withSelf = loaderEq->LoadObjects(self, false, {self}, false);
  EXPECT_TRUE(withSelf.empty());
}

TEST_F(Level, RegistryRemovalsForgetBothListsAndNeverHoldDuplicates) {
  Level::Ptr a = Spawn(EquipmentType::Sword_Small_03);
  // Spawn has already registered the item, so this second call must leave the count at 1.
  registry->AddPassport(a);
  EXPECT_EQ(std::count(registry->scenePassports.begin(), registry->scenePassports.end(), a), 1);
  // Removal by game object has to find the passport behind it and drop it from the scene list and
  // the type list alike.
  registry->RemoveObject(a->gO.Get());
  EXPECT_EQ(std::count(registry->scenePassports.begin(), registry->scenePassports.end(), a), 0);
  // The type is still known after its last item goes, so the result is an empty list. A type that
  // was not registered here gives no value at all, as the last check shows.
  EXPECT_TRUE(registry->GetObjectList(EquipmentType::Sword_Small_03)->empty());
  Level::Ptr b = Spawn(EquipmentType::Sword_Small_03);
  Level::Ptr locked = Spawn(EquipmentType::Sword_Small_03);
  // Locked items stay registered but are left out of GetObjectList, so only b is returned.
  locked->eqSer.isLocked = true;
  EXPECT_EQ(*registry->GetObjectList(EquipmentType::Sword_Small_03), (std::vector<GameObject*>{b->gO.Get()}));
  registry->RemovePassport(b);
  // The type list is read directly because GetObjectList filters its result and could hide a
  // leftover entry.
  EXPECT_EQ(std::count(registry->EnvObjects->at(EquipmentType::Sword_Small_03).begin(),
                       registry->EnvObjects->at(EquipmentType::Sword_Small_03).end(), b),
            0);
  EXPECT_FALSE(registry->GetObjectList(EquipmentType::Axe).has_value());
}

// Each row sets up a pocket and backpack, picks up one item and checks where the amount went. The
// pocket stack is tried before the backpack stack, and a stack takes the item only whole: an
// incoming amount is not split between the two.
TEST_F(Level, PickUpMergesIntoTheFirstStackThatStaysWithinTwentyAndElseMoves) {
  struct Case {
    const char* what;
    int pocketStack;  // -1: none
    int backpackStack;  // -1: no backpack, -2: backpack without a stack
    int incoming;
    int wantPocket, wantBackpack;
    bool merged;
  };
  // In the first row 15 + 6 = 21 exceeds 20, so the pocket is skipped and the backpack gets 10 + 6
  // = 16. In the third, 0 counts as 1 and 20 + 1 = 21 is too much. In the fourth both zeros count
  // as 1, giving 2.
  const Case cases[] = {
      {"15 + 6 goes to the backpack stack", 15, 10, 6, 15, 16, true},
      {"fits the pocket stack", 15, 10, 5, 20, 10, true},
      {"0 counts as 1: onto 20 it does not merge", 20, -1, 0, 20, -1, false},
      {"0 onto 0 makes 2", 0, -1, 0, 2, -1, true},
      {"no stack: moved into the pocket", -1, -2, 3, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftovers of the previous row are destroyed, but the pocket and backpack themselves are kept
    // because the next row needs them as containers.
    for (const Level::Ptr& p : ext->GetAllPlayerEquipments())
      if (p != equipment->pocket && p != equipment->backpack) ext->DestroyItem(p);
    // Destruction is only requested at first, so a frame passes before the new row is set up.
    Frames(1);
    Level::Ptr bag = equipment->backpack;
    if (c.backpackStack != -1 && !bag) bag = GiveBackpack();
    if (c.backpackStack == -1 && bag) {
      ext->DestroyItem(bag);
      // The player's reference is cleared by hand here, so that the row really runs without a
      // backpack.
      equipment->backpack = nullptr;
      Frames(1);
    }
    Level::Ptr ps = c.pocketStack >= 0 ? Stack(EquipmentType::SM_Wep_Revolver_01, equipment->pocket, c.pocketStack) : nullptr;
    // Both -1 and -2 mean that no backpack stack is made; they differ only in whether the backpack
    // exists.
    Level::Ptr bs = c.backpackStack >= 0 ? Stack(EquipmentType::SM_Wep_Revolver_01, equipment->backpack, c.backpackStack) : nullptr;
    Level::Ptr item = Spawn(EquipmentType::SM_Wep_Revolver_01);
    item->eqSer.amount = c.incoming;
    int changes = 0;
    // Counts only changes reported for the picked item, since other items may raise the same
    // event.
    int token = EquipmentControllerExtensions::onEquipmentChange.AddListener([&](Level::Ptr p) { changes += p == item; });
    EXPECT_TRUE(ext->CanPickUpEquipment(item));
    ext->PickUpEquipment(item);
    EquipmentControllerExtensions::onEquipmentChange.RemoveListener(token);
    if (ps) {
      EXPECT_EQ(ps->eqSer.amount, c.wantPocket);
    }
    if (bs) {
      EXPECT_EQ(bs->eqSer.amount, c.wantBackpack);
    }
    // A merged item is used up and its object is due for removal; an item that did not merge must
    // live on as an entry of its own in the pocket.
    EXPECT_EQ(item->virtualGO->isDestroyRequested(), c.merged);
    if (!c.merged) {
      EXPECT_EQ(item->eqSer.parentStr, equipment->pocket->eqSer.id);
      EXPECT_EQ(changes, 1);
    }
    // Whichever way the row went, no stack the player holds may end above 20.
    for (const Level::Ptr& p : ext->GetAllPlayerEquipments()) EXPECT_LE(p->eqSer.amount, 20);
  }
}

TEST_F(Level, AFullPocketWithoutBackpackLeavesTheItemAndTellsOnce) {
  // Fills each place with a separate stack of one, so the pocket has no free place although every
  // stack still has room.
  for (int i = 0; i < equipment->pocket->eqSer.capacity; ++i) Stack(EquipmentType::Sword_Small_03, equipment->pocket, 1);
  Level::Ptr item = Spawn(EquipmentType::Axe_Large_01);
  int changes = 0;
  int token = EquipmentControllerExtensions::onEquipmentChange.AddListener([&](Level::Ptr) { ++changes; });
  popupRequests.clear();
  // The axe needs a place of its own, because no stack of its type exists.
  EXPECT_FALSE(ext->CanPickUpEquipment(item));
  Level::Ptr sameType = Spawn(EquipmentType::Sword_Small_03);
  EXPECT_TRUE(ext->CanPickUpEquipment(sameType)) << "a stack with room still takes it";
  // This item served only for the check above and is removed before the real pick-up attempt.
  ext->DestroyItem(sameType);
  // Called in spite of the refusal, to show that PickUpEquipment guards itself: the item keeps its
  // parent and place in the scene.
  ext->PickUpEquipment(item);
  EquipmentControllerExtensions::onEquipmentChange.RemoveListener(token);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(item->eqSer.parentStr, equipment->scene->eqSer.id);
  EXPECT_EQ(item->virtualGO->transform()->parent(), loaderEq->sceneContainer->transform());
  // The list was cleared before the two capacity checks, so a total of 1 means that only one tip
  // was requested across them and the pick-up.
  ASSERT_EQ(popupRequests.size(), 1u);
  EXPECT_EQ(popupRequests.front()->PopupType, PopupType::MiddleTip);
  EXPECT_EQ(popupRequests.front()->Title, LocalizationManager::Localize("6"));
}

// A refused move must leave both order and parent alone, so the item starts with order 4 to make
// an unwanted reset visible. The accepted moves follow after it.
TEST_F(Level, ChangeParentMovesOrRefusesWithoutChange) {
  Level::Ptr item = Spawn(EquipmentType::Sword_Small_03);
  item->eqSer.order = 4;
  EXPECT_FALSE(ext->ChangeParent(item, nullptr, false));
  Level::Ptr closedBag = Catalogue(EquipmentType::BackPack)->Clone();
  closedBag->eqSer.capacity = 5;
  EXPECT_FALSE(ext->ChangeParent(item, closedBag, true)) << "a backpack the player does not have";
  // Two refusals but one popup: the first call passes false as its last argument, the second
  // passes true.
  EXPECT_EQ(popupRequests.size(), 1u);
  EXPECT_EQ(item->eqSer.order, 4);
  EXPECT_EQ(item->eqSer.parentStr, equipment->scene->eqSer.id);

  EXPECT_TRUE(ext->ChangeParent(item, equipment->pocket, false));
  // A move into a container resets the order from 4 to 0; the person is the exception, as the last
  // step shows.
  EXPECT_EQ(item->eqSer.order, 0);
  EXPECT_EQ(item->virtualGO->transform()->parent(), equipment->pocket->virtualGO->transform());
  EXPECT_EQ(ext->GetEquipmentsFromContainer(equipment->pocket), (std::vector<Level::Ptr>{item}));

  Level::Ptr bag = GiveBackpack();
  // The sword is still in the pocket, so the new backpack has its whole capacity free.
  EXPECT_EQ(ext->GetContainerAvailCapacity(bag), bag->eqSer.capacity);
  // Into the person the order stays.
  item->eqSer.order = 2;
  EXPECT_TRUE(ext->ChangeParent(item, equipment->person, false));
  EXPECT_EQ(item->eqSer.order, 2);
}

// The first call creates an item in the pocket from a copy of the record; the second finds that
// stack and raises it instead of creating another.
TEST_F(Level, CraftOrCreateTopsUpOrCreatesFromAClone) {
  Level::Ptr record = Catalogue(EquipmentType::Sword_Small_03);
  ASSERT_FALSE(record->canCombine) << "an unset flag means the item stacks";
  // A copy, not a reference, so that later changes to the record would show up in the comparison.
  const EqPassSerializable before = record->eqSer;
  Level::Ptr made = ext->CraftOrCreateEquipment(record);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->eqSer.amount, 1);
  EXPECT_EQ(made->eqSer.parentStr, equipment->pocket->eqSer.id);
  EXPECT_FALSE(made->eqSer.isActive);
  EXPECT_EQ(record->eqSer.parentStr, before.parentStr) << "the catalogue record is untouched";
  EXPECT_EQ(record->eqSer.amount, before.amount);
  // The same passport comes back, with its amount raised from 1 to 2, so callers must not assume
  // that the result is a new item.
  EXPECT_EQ(ext->CraftOrCreateEquipment(record), made);
  EXPECT_EQ(made->eqSer.amount, 2);
}

// Places one of each kind along the x axis so that distance alone decides the order, and then asks
// from the zombie's side and from a human's.
TEST_F(Level, TargetsAreTheNearestLivingOpponentsNeverItself) {
  auto at = [&](EquipmentType type, Vector3 pos) {
    Level::Ptr p = Spawn(ProbeRecord(type));
    p->gO->transform()->SetPosition(pos);
    return p;
  };
  Level::Ptr zombie = at(EquipmentType::ZombieOstrelle, {0, 0, 0});
  Level::Ptr far = at(EquipmentType::YellowGirl, {9, 0, 0});
  Level::Ptr near = at(EquipmentType::HazmatQuibbet, {2, 0, 0});
  Level::Ptr table = at(EquipmentType::Dwarf_Table, {5, 0, 0});
  Level::Ptr deadHuman = at(EquipmentType::BikerQuibbet, {1, 0, 0});
  // At distance 1 this human would be the zombie's first target if dead items were not skipped.
  deadHuman->eqSer.isDead = true;
  auto transforms = [](std::initializer_list<Level::Ptr> list) {
    std::vector<Transform*> out;
    for (const auto& p : list) out.push_back(p->gO->transform());
    return out;
  };
  // Sorted by distance from the zombie at 0: 2, 5 and 9. The table is a target too.
  EXPECT_EQ(ext->FindAllTargets(zombie, false), transforms({near, table, far}));
  EXPECT_EQ(ext->FindTarget(near, false), zombie->gO->transform()) << "a human seeks the enemies";

  // No enemy left: a human finds nothing, unless it takes the nearest other living NPC.
  ext->DestroyItem(zombie);
  Frames(1);
  EXPECT_TRUE(ext->FindAllTargets(near, false).empty());
  // Measured from x = 2, the dead human at 1 and the table at 5 are closer than the one at 9.
  // Neither qualifies as a living NPC, so the far one is returned, and the seeker does not choose
  // itself.
  EXPECT_EQ(ext->FindTarget(near, true), far->gO->transform());

  // A bare clone was not spawned, so it has no position to measure from and the search must return
  // an empty list.
  Level::Ptr unplaced = Catalogue(EquipmentType::ZombieOstrelle)->Clone();
  EXPECT_TRUE(ext->FindAllTargets(unplaced, true).empty()) << "an item without a real object";
}

TEST_F(Level, DestroyItemForgetsRaisesAndRemovesBothObjects) {
  Level::Ptr item = Spawn(EquipmentType::Sword_Small_03);
  // Set by the listener, so it shows both that the event was raised and which item it carried.
  Level::Ptr gone;
  int token = EquipmentControllerExtensions::onEquipmentDestroyNetwork.AddListener([&](Level::Ptr p) { gone = p; });
  ext->DestroyItem(item);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.RemoveListener(token);
  EXPECT_EQ(gone, item);
  // After one frame the destroyed objects are gone and both handles on the passport test as false,
  // though the passport itself can still be read.
  Frames(1);
  EXPECT_FALSE(item->gO);
  EXPECT_FALSE(item->virtualGO);
  EXPECT_EQ(std::count(registry->scenePassports.begin(), registry->scenePassports.end(), item), 0);
}

TEST_F(Level, AnEmptiedThingsContainerRemovesItselfAtTheNextChange) {
  Level::Ptr boxRecord = Catalogue(EquipmentType::Pocket)->Clone();
  // The pocket's record serves as a container and gets the ThingsContainer type, to which the
  // self-removal applies.
  boxRecord->equipmentType = EquipmentType::ThingsContainer;
  Level::Ptr box = Spawn(boxRecord);
  Level::Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  ASSERT_TRUE(ext->ChangeParent(sword, box, false));
  // One frame gives a removal time to take effect, so the check that the box still exists means
  // something.
  Frames(1);
  EXPECT_TRUE(box->virtualGO) << "a container with contents stays";
  EXPECT_EQ(box->eqSer.capacity, 1);
  // The trigger points at the box, so that its removal also has to clear this static reference.
  PlayerController::equipTrigger = box;
  // Taking out the only item is the change that makes the box remove itself.
  ASSERT_TRUE(ext->ChangeParent(sword, equipment->pocket, false));
  Frames(1);
  EXPECT_FALSE(box->virtualGO);
  EXPECT_FALSE(PlayerController::equipTrigger);
  EXPECT_EQ(std::count(registry->scenePassports.begin(), registry->scenePassports.end(), box), 0);
}

TEST_F(Level, DecreaseTakesFromStacksInOrder) {
  Level::Ptr a = Stack(EquipmentType::Gold1, equipment->pocket, 3);
  Level::Ptr b = Stack(EquipmentType::Gold1, equipment->pocket, 5);
  // Of the 4, the first stack gives its 3 and is removed, and the second gives 1 and keeps 5 - 1 =
  // 4.
  ext->DecreaseItem(4, EquipmentType::Gold1, nullptr);
  EXPECT_TRUE(a->virtualGO->isDestroyRequested());
  EXPECT_EQ(b->eqSer.amount, 4);
  // Only 4 are left, so asking for 10 empties the last stack and drops the remaining 6.
  ext->DecreaseItem(10, EquipmentType::Gold1, nullptr);
  EXPECT_TRUE(b->virtualGO->isDestroyRequested()) << "more than there is removes all quietly";
}

// Checks the arithmetic at the top of the int range, where adding 5 to the stack or summing the
// two amounts would overflow.
TEST_F(Level, StackAmountsHoldAtTheIntLimit) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Level::Ptr full = Stack(EquipmentType::Sword_Small_03, equipment->pocket, kMax);
  Level::Ptr more = Spawn(EquipmentType::Sword_Small_03);
  more->eqSer.amount = 5;
  ext->PickUpEquipment(more);
  EXPECT_EQ(full->eqSer.amount, kMax) << "a full stack takes no more";
  EXPECT_EQ(more->eqSer.parentStr, equipment->pocket->eqSer.id) << "the pick-up goes in beside it";
  // The true sum is the limit plus 5, so the count has to be held at the limit and not wrap to a
  // negative number.
  EXPECT_EQ(ext->GetItemCount(EquipmentType::Sword_Small_03), kMax);
}
