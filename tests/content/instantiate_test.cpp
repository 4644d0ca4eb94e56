// Copies of templates and live objects: references remapped, nesting, activation order.
#include "tests/support/test_types.h"

using namespace content_test;

namespace {

// Looks up a slash-separated path below go, such as "Barrel/Tip", and gives null when nothing is
// found there. The object passed in must not be null itself.
GameObject* Child(GameObject* go, std::string_view path) {
  Transform* t = go->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

}  // namespace

TEST_F(ContentTest, TemplateCopyPointsInsideReferencesAtItsOwnObjects) {
  auto turret = LoadTemplate("Templates/Turret");
  ASSERT_TRUE(turret);
  GameObject* a = Instantiate(turret);
  // Two copies of one template are needed to show a reference that lands in the wrong copy. The
  // loop compares every reference with the children of its own copy, and the last check compares
  // the copies with each other.
  GameObject* b = Instantiate(turret);
  ASSERT_TRUE(a && b);

  for (GameObject* copy : {a, b}) {
    // Both copies have the same name, so the instance id is what tells them apart in a failure
    // message.
    SCOPED_TRACE(copy->instanceId());
    EXPECT_EQ(copy->name(), "Turret (Clone)");
    EXPECT_EQ(Child(copy, "Barrel")->name(), "Barrel") << "only the root is renamed";
    EXPECT_EQ(copy->layer(), 2);
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->transform()->rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(Child(copy, "Barrel")->transform()->localScale(), Vector3(1, 1, 2));

    Gun* gun = copy->GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->damage, 25);
    EXPECT_EQ(gun->target.Get(), Child(copy, "Barrel")) << "by id";
    EXPECT_EQ(gun->muzzle.Get(), Child(copy, "Barrel/Tip")->GetComponent<Muzzle>()) << "by path, object to component";
    EXPECT_EQ(gun->muzzle->offset, Vector3(0, 0, 0.5f));
    // This has to be an assertion that stops the test, because the next lines index up to
    // spares[2].
    ASSERT_EQ(gun->spares.size(), 3u);
    EXPECT_EQ(gun->spares[0].Get(), copy) << "the root's own id";
    EXPECT_EQ(gun->spares[1].Get(), Child(copy, "Barrel"));
    // An empty entry keeps its place in the list instead of being dropped, so the list still has
    // three elements and the positions of the others hold.
    EXPECT_FALSE(gun->spares[2]);
    ASSERT_TRUE(gun->bullet) << "asset reference loads through the resource table";
    EXPECT_EQ(gun->bullet->name(), "Bullet");

    GameObject* light = Child(copy, "Light");
    EXPECT_FALSE(light->activeSelf());
    EXPECT_FALSE(light->GetComponent<Lamp>()->enabled());
  }
  EXPECT_NE(a->GetComponent<Gun>()->target.Get(), b->GetComponent<Gun>()->target.Get());
}

TEST_F(ContentTest, AwakeRunsAfterEverythingIsBuiltInHierarchyOrder) {
  auto turret = LoadTemplate("Templates/Turret");
  ASSERT_TRUE(turret);
  GameObject* copy = Instantiate(*turret);
  Gun* gun = copy->GetComponent<Gun>();
  EXPECT_EQ(copy->GetComponent<Sensor>()->seenDamage, 25) << "an earlier sibling's Awake sees the later one set up";
  EXPECT_EQ(gun->damageAtAwake, 25);
  EXPECT_TRUE(gun->muzzleAtAwake) << "a reference into a child is set before Awake";
  // The comparison is exact, in both order and length. The root's two components come first, in
  // their own order, followed by the one on the deeper Tip object, and a second Awake of the same
  // component would also fail here.
  EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"Turret (Clone)/Sensor", "Turret (Clone)/Gun", "Tip/Muzzle"}))
      << "the inactive Light child does not wake";

  // With a parent, position and rotation are world values.
  GameObject* holder = GameObject::Create("Holder");
  // The holder stands away from the origin so that world and local values differ; at the origin
  // the two checks below could not tell them apart.
  holder->transform()->SetPosition({10, 0, 0});
  // The pose passed in is taken as a world pose: under a holder at (10, 0, 0), a world position of
  // (0, 5, 0) means a local position of (-10, 5, 0).
  GameObject* placed = Instantiate(turret, Vector3(0, 5, 0), Quaternion::identity, holder->transform());
  EXPECT_EQ(placed->transform()->parent(), holder->transform());
  EXPECT_EQ(placed->transform()->position(), Vector3(0, 5, 0));
  // Without an explicit pose the template's own (1, 2, 3) is applied below the holder, which gives
  // (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
  EXPECT_EQ(Instantiate(turret, holder->transform())->transform()->position(), Vector3(11, 2, 3)) << "stored pose is local";
}

TEST_F(ContentTest, NestedTemplatesAreCopiedWithOverridesAndTheirOwnReferences) {
  auto tank = LoadTemplate("Templates/Tank");
  ASSERT_TRUE(tank);
  GameObject* copy = Instantiate(tank);
  GameObject* top = Child(copy, "Top");
  GameObject* rear = Child(copy, "Rear");
  ASSERT_TRUE(top && rear);

  EXPECT_EQ(top->transform()->localPosition(), Vector3(0, 2, 0)) << "the entry's transform replaces the nested root's";
  // Rear shows the same position, damage 25 and muzzle offset as the plain Turret copy in the
  // first test. If Top's overrides were written into shared template data, these values would
  // change too.
  EXPECT_EQ(rear->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(top->tag(), "Enemy") << "keys the entry leaves out keep the nested template's values";
  EXPECT_NE(Child(top, "Hatch"), nullptr) << "the entry adds children";

  Gun* topGun = top->GetComponent<Gun>();
  Gun* rearGun = rear->GetComponent<Gun>();
  EXPECT_EQ(topGun->damage, 50);
  EXPECT_EQ(rearGun->damage, 25);
  // Sensor recorded this value during Awake, so 50 instead of 25 means the override was in place
  // before any Awake ran, not patched in afterwards.
  EXPECT_EQ(top->GetComponent<Sensor>()->seenDamage, 50);
  EXPECT_EQ(Child(top, "Barrel/Tip")->GetComponent<Muzzle>()->offset, Vector3(1, 1, 1));
  EXPECT_EQ(Child(rear, "Barrel/Tip")->GetComponent<Muzzle>()->offset, Vector3(0, 0, 0.5f));

  // References inside each nested copy stay inside that copy.
  EXPECT_EQ(topGun->target.Get(), Child(top, "Barrel"));
  EXPECT_EQ(rearGun->target.Get(), Child(rear, "Barrel"));
  // A nested root's reference to itself must give the nested object, here top, although the root
  // of the whole copy is now a different object.
  EXPECT_EQ(topGun->spares[0].Get(), top);
  // The outer file reaches into a nested copy by path.
  Driver* driver = copy->GetComponent<Driver>();
  EXPECT_EQ(driver->gun.Get(), topGun);
  EXPECT_EQ(driver->aim.Get(), Child(top, "Barrel/Tip")->transform());
}

TEST_F(ContentTest, CloningALiveObjectRemapsInsideAndKeepsOutsideReferences) {
  GameObject* outside = GameObject::Create("Outside");
  GameObject* rig = GameObject::Create("Rig");
  rig->transform()->SetPosition({4, 0, 0});
  GameObject* arm = GameObject::Create("Arm", rig->transform());
  // The last argument makes Hand inactive, a state the copy has to repeat. Muzzle is still added
  // to it and must still be found when references are mapped.
  GameObject* hand = GameObject::Create("Hand", arm->transform(), false);
  Muzzle* muzzle = hand->AddComponent<Muzzle>();
  muzzle->offset = {1, 2, 3};
  Gun* gun = rig->AddComponent<Gun>();
  gun->damage = 7;
  gun->heat = 99;
  gun->target = arm;
  gun->muzzle = muzzle;
  // One list mixes an object outside the copied tree with one inside it, so each element has to be
  // decided by itself: the first stays the same, the second is replaced.
  gun->spares = {outside, hand};
  gun->SetEnabled(false);
  Driver* driver = arm->AddComponent<Driver>();
  // Driver sits on a child and points up at the root's Gun, while Gun points down at Arm and
  // Muzzle. Resolving references while the objects are still being made would miss one of the two
  // directions.
  driver->gun = gun;
  driver->outside = outside;
  driver->aim = hand->transform();

  // Passing a component copies its whole object with the children below it and returns the
  // matching component on the copy, not the new root object.
  Gun* copyGun = Instantiate(gun);
  ASSERT_NE(copyGun, nullptr);
  GameObject* copy = copyGun->gameObject();
  GameObject* copyArm = Child(copy, "Arm");
  GameObject* copyHand = Child(copy, "Arm/Hand");
  ASSERT_TRUE(copyArm && copyHand);

  EXPECT_EQ(copy->name(), "Rig (Clone)");
  EXPECT_EQ(copy->transform()->position(), Vector3(4, 0, 0));
  EXPECT_EQ(copyGun->damage, 7);
  EXPECT_EQ(copyGun->heat, 0) << "fields kept out of storage are not copied";
  EXPECT_FALSE(copyGun->enabled());
  EXPECT_FALSE(copyHand->activeSelf());
  EXPECT_EQ(copyGun->target.Get(), copyArm);
  EXPECT_EQ(copyGun->muzzle.Get(), copyHand->GetComponent<Muzzle>());
  EXPECT_EQ(copyGun->muzzle->offset, Vector3(1, 2, 3));
  EXPECT_EQ(copyGun->spares[0].Get(), outside);
  EXPECT_EQ(copyGun->spares[1].Get(), copyHand);
  Driver* copyDriver = copyArm->GetComponent<Driver>();
  EXPECT_EQ(copyDriver->gun.Get(), copyGun);
  EXPECT_EQ(copyDriver->outside.Get(), outside);
  EXPECT_EQ(copyDriver->aim.Get(), copyHand->transform()) << "transforms map too";
  EXPECT_EQ(gun->target.Get(), arm) << "the original is untouched";

  // Cloning under the original itself does not copy the copy.
  GameObject* inner = Instantiate(rig, rig->transform());
  // Arm was the rig's one child when the copy began. The finished copy then hangs under the same
  // rig, so a count above 1 would mean it had picked up itself.
  EXPECT_EQ(inner->transform()->childCount(), 1);
  // The rig stands at (4, 0, 0) too, so keeping the local pose puts this copy at (8, 0, 0) in the
  // world.
  EXPECT_EQ(inner->transform()->localPosition(), Vector3(4, 0, 0)) << "with a parent the local pose is kept";

  // A type the registry does not know is left out, with one warning per type.
  struct Unlisted : Behaviour {};
  // Unlisted is never registered, yet it can be added to a live object; the missing registration
  // first matters when the object is copied.
  rig->AddComponent<Unlisted>();
  LogCapture cap;
  Instantiate(rig);
  Instantiate(rig);
  // Two copies were made under this capture, so a warning for each copy would give 2.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "unregistered type"), 1);
}

TEST_F(ContentTest, APartlyGivenNestedRecordKeepsTheOwnersOtherInitialValues) {
  auto tmpl = Template::Parse(R"({ "name": "Door", "components": [ { "type": "Hinge", "fields": { "limit": { "high": 90 } } } ] })",
                              "door");
  ASSERT_NE(tmpl, nullptr);
  // The text gives high and nothing else. Reading has to write into the limit that Hinge itself
  // has set up; building a fresh record and assigning it would lose the owner's -45.
  Hinge* h = Instantiate(tmpl)->GetComponent<Hinge>();
  EXPECT_EQ(h->limit.high, 90);
  EXPECT_EQ(h->limit.low, -45) << "not the record type's 0";
  EXPECT_EQ(h->limit.bounce, 0.5f);
}
