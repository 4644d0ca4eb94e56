// Contact and trigger callbacks, the collision matrix and ignored pairs, and colliders leaving mid-contact.
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// How the ball crosses the zone. DynamicBody flies by its own velocity, while KinematicTrigger is
// a trigger collider with no Rigidbody, moved through its transform.
enum class Mover { DynamicBody, KinematicTrigger };
enum class Target { StaticTrigger, StaticCollider };

struct TriggerCase {
  const char* name;
  Mover mover;
  Target target;
};

// Both movers advance 0.1 per step (5 m/s times 0.02 s), from x = -3 to about 4.5 in 75 steps. A
// ball of radius 0.25 overlaps the zone of half width 0.5 while its centre is between -0.75 and
// 0.75, which is about 15 steps, so more than 3 stays are certain to fit.
TEST_F(PhysicsTest, TriggerReportsEnterOnceStayBetweenAndExitOnce) {
  const TriggerCase cases[] = {
      {"body through trigger", Mover::DynamicBody, Target::StaticTrigger},
      {"trigger through static collider", Mover::KinematicTrigger, Target::StaticCollider},
      {"trigger through trigger", Mover::KinematicTrigger, Target::StaticTrigger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* zone = StaticBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0, "zone");
    // In the static collider case the zone is solid and the ball is the trigger. One trigger in
    // the pair is enough for trigger callbacks on both sides.
    zone->GetComponent<BoxCollider>()->SetIsTrigger(c.target == Target::StaticTrigger);
    auto* zoneLog = zone->AddComponent<ContactLog>();

    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition(Vector3(-3, 0, 0));
    auto* sphere = ball->AddComponent<SphereCollider>(Vector3::zero, 0.25f);
    auto* ballLog = ball->AddComponent<ContactLog>();
    if (c.mover == Mover::DynamicBody) {
      auto* rb = ball->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetVelocity(Vector3(5, 0, 0));
    } else {
      sphere->SetIsTrigger(true);
    }
    for (int i = 0; i < 75; ++i) {
      if (c.mover == Mover::KinematicTrigger) ball->transform()->Translate(Vector3(0.1f, 0, 0), Space::World);
      Steps(1);
    }
    ASSERT_GT(ball->transform()->position().x, 2.0f) << "the mover went all the way through";
    // Both objects must report the same story, whichever of the two is the trigger.
    for (ContactLog* log : {zoneLog, ballLog}) {
      EXPECT_EQ(log->triggerEnters, 1);
      EXPECT_EQ(log->triggerExits, 1);
      EXPECT_GT(log->triggerStays, 3);
      EXPECT_EQ(log->enters, 0) << "no contact response for triggers";
    }
    EXPECT_EQ(zoneLog->lastOther, sphere);
    Object::DestroyImmediate(zone);
    Object::DestroyImmediate(ball);
  }
}

TEST_F(PhysicsTest, LandingReportsContactToBodyObjectWithNormalImpulseAndOther) {
  GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 0, "ground");
  auto* groundLog = ground->AddComponent<ContactLog>();
  GameObject* crate = GameObject::Create("crate");
  crate->transform()->SetPosition(Vector3(0, 3, 0));
  // The body sits on the crate and the collider on its child, so the callbacks have to travel up
  // from the collider to the body's object.
  auto* rb = crate->AddComponent<Rigidbody>();
  auto* bodyLog = crate->AddComponent<ContactLog>();
  GameObject* part = GameObject::Create("part", crate->transform());
  auto* box = part->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  // 2 s: the crate needs about 0.6 s to fall from 3 to 1, which leaves plenty of resting steps for
  // the stays.
  Steps(100);
  EXPECT_EQ(bodyLog->enters, 1) << "the body's object hears about its child's contacts";
  EXPECT_EQ(groundLog->enters, 1);
  EXPECT_GT(bodyLog->stays, 10);
  EXPECT_EQ(bodyLog->exits, 0);
  EXPECT_EQ(bodyLog->lastOther, ground->GetComponent<BoxCollider>());
  EXPECT_EQ(groundLog->lastOther, box);
  // Without this stop, an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(bodyLog->lastContacts.empty());
  for (const ContactPoint& p : bodyLog->lastContacts) {
    EXPECT_GT(p.normal.y, 0.99f) << "normals point from the ground towards the crate";
    EXPECT_EQ(p.thisCollider, box);
    EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
  }
  EXPECT_GT(bodyLog->lastImpulse.y, 0.1f);
  // The ground sees the same contact from its own side, so the normal is reversed.
  EXPECT_LT(groundLog->lastContacts[0].normal.y, -0.99f);
  EXPECT_NEAR(rb->transform()->position().y, 1.0f, 0.03f);
}

enum class Filter { None, IgnoreLayers, IgnorePair };

// The crate starts at rest on the ground's top. If the filter works, it drops through and is far
// below y = 0 after 1 s; otherwise it stays near y = 1.
TEST_F(PhysicsTest, IgnoredLayerPairsAndColliderPairsPassThrough) {
  const struct {
    Filter filter;
    bool passesThrough;
  } cases[] = {{Filter::None, false}, {Filter::IgnoreLayers, true}, {Filter::IgnorePair, true}};
  for (const auto& c : cases) {
    GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 12, "ground");
    Rigidbody* crate = DynamicBox(Vector3(0, 1.0f, 0), Vector3::one, 1, 9);
    Steps(5);  // resting contact first: a filter change must also drop an existing pair
    if (c.filter == Filter::IgnoreLayers) Physics::IgnoreLayerCollision(12, 9);
    if (c.filter == Filter::IgnorePair)
      Physics::IgnoreCollision(crate->GetComponent<BoxCollider>(), ground->GetComponent<BoxCollider>());
    // Asked with the layers in the opposite order from the call that set them, so this also checks
    // that the pair has no order.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 12), c.filter == Filter::IgnoreLayers);
    Steps(50);
    EXPECT_EQ(crate->transform()->position().y < 0, c.passesThrough) << static_cast<int>(c.filter);
    // The layer matrix outlives the objects, so the pair is restored before the next case. An
    // ignored collider pair needs no such step, as the next case makes new colliders.
    Physics::IgnoreLayerCollision(12, 9, false);
    Object::DestroyImmediate(ground);
    Object::DestroyImmediate(crate->gameObject());
  }
}

/// A behaviour with per-frame work but no contact callbacks.
struct Quiet : Behaviour {
  void FixedUpdate() override {}
};

// Where the late listener is attached. The three places differ in which of the crate's two pairs
// they hear.
enum class Listener { Ground, BodyOfChildCollider, TriggerZone };

// Pairs nobody listens to are not tracked; a listener that arrives mid-contact hears Enter at the next step.
TEST_F(PhysicsTest, ContactsAreTrackedForListenersOnlyAndALateListenerHearsEnterNextStep) {
  // The crate rests on the ground inside the trigger zone: the crate hears both pairs.
  const struct {
    const char* name;
    Listener where;
    // Number of pairs the target hears, by kind. Their sum is also the expected number of records:
    // a listener on the ground must not cause the crate and zone pair to be recorded.
    int collisions, triggers;
  } cases[] = {{"on the ground", Listener::Ground, 1, 0},
               {"on the body above a child collider", Listener::BodyOfChildCollider, 1, 1},
               {"on a trigger the crate rests in", Listener::TriggerZone, 0, 1}};
  const PhysicsWorld& physics = world.Module<PhysicsWorld>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 0, "ground");
    // The zone spans y from 0.6 to 2.6 and the crate from 0.5 to 1.5, so they overlap while the
    // crate rests on the ground.
    GameObject* zone = StaticBox(Vector3(0, 1.6f, 0), Vector3(3, 2, 3), 0, "zone");  // clear of the ground
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* crate = GameObject::Create("crate");
    crate->transform()->SetPosition(Vector3(0, 1.0f, 0));
    crate->AddComponent<Rigidbody>();
    GameObject* part = GameObject::Create("part", crate->transform());
    part->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
    // Puts a behaviour on every object, so the zero below shows that callbacks are what counts,
    // not the mere presence of a behaviour.
    for (GameObject* go : {ground, zone, crate, part}) go->AddComponent<Quiet>();
    Steps(10);
    EXPECT_EQ(physics.contactPairCount(), 0) << "no listener, no records";

    GameObject* target = c.where == Listener::Ground ? ground : c.where == Listener::TriggerZone ? zone : crate;
    auto* log = target->AddComponent<ContactLog>();
    // The first step after the listener arrives brings Enter alone. Stays begin with the step
    // after it, so the three steps below give exactly three for each pair.
    Steps(1);
    EXPECT_EQ(log->enters, c.collisions);
    EXPECT_EQ(log->triggerEnters, c.triggers);
    EXPECT_EQ(log->stays + log->triggerStays, 0);
    Steps(3);
    EXPECT_EQ(log->stays, 3 * c.collisions);
    EXPECT_EQ(log->triggerStays, 3 * c.triggers);
    EXPECT_EQ(log->enters, c.collisions) << "no second Enter while touching";
    EXPECT_EQ(physics.contactPairCount(), c.collisions + c.triggers);

    // Removes the log alone. The objects go on touching, so the records can only vanish because
    // nobody listens any more.
    Object::DestroyImmediate(log);
    Steps(2);
    EXPECT_EQ(physics.contactPairCount(), 0) << "records go with the last listener";
    // The part is missing from this list because it goes with its parent, the crate.
    for (GameObject* go : {ground, zone, crate}) Object::DestroyImmediate(go);
  }
}

// Ways for a resting crate to drop out of a contact. The last one keeps the collider and removes
// just the body.
enum class Leave { DestroyObject, DestroyCollider, DisableCollider, DeactivateObject, DestroyBody };

TEST_F(PhysicsTest, ColliderLeavingMidContactEndsTheContactSafely) {
  for (Leave leave : {Leave::DestroyObject, Leave::DestroyCollider, Leave::DisableCollider, Leave::DeactivateObject,
                      Leave::DestroyBody}) {
    GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 0, "ground");
    auto* groundLog = ground->AddComponent<ContactLog>();
    Rigidbody* crate = DynamicBox(Vector3(0, 1.0f, 0), Vector3::one);
    GameObject* go = crate->gameObject();
    // Taken before the crate may be destroyed, so the cleanup can ask whether the object still
    // exists without touching a stale pointer.
    Ref<GameObject> goRef(go);
    auto* box = go->GetComponent<BoxCollider>();
    Steps(5);
    // The contact must exist first, or the exit counted below would have nothing to end.
    ASSERT_EQ(groundLog->enters, 1);
    switch (leave) {
      case Leave::DestroyObject: Object::Destroy(go); break;
      case Leave::DestroyCollider: Object::DestroyImmediate(box); break;
      case Leave::DisableCollider: box->SetEnabled(false); break;
      case Leave::DeactivateObject: go->SetActive(false); break;
      case Leave::DestroyBody: Object::DestroyImmediate(crate); break;
    }
    Steps(3);
    // Without its body the crate is a static collider, and static pairs do not touch either.
    EXPECT_EQ(groundLog->exits, 1) << static_cast<int>(leave);
    // A disabled collider still exists, so its pointer can be compared. After a destroying case it
    // could not be relied on.
    if (leave == Leave::DisableCollider) {
      EXPECT_EQ(groundLog->lastOther, box);
    }
    Object::DestroyImmediate(ground);
    // In the DestroyObject case the crate is already gone and there is nothing left to clean up.
    if (GameObject* alive = goRef.Get()) Object::DestroyImmediate(alive);
  }
}


/// Hears contacts begin and end, not the steps in between.
struct EndsLog : Behaviour {
  int enters = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionExit(const Collision&) override { ++exits; }
  void OnTriggerEnter(Collider*) override { ++triggerEnters; }
  void OnTriggerExit(Collider*) override { ++triggerExits; }
};

// Stays go only where something overrides them; the contact is still followed in between, and a stay
// listener added mid-contact hears the stays from the next step.
TEST_F(PhysicsTest, StaysReachOnlyStayListenersWhileEnterAndExitStillComeOnce) {
  for (const bool trigger : {false, true}) {
    SCOPED_TRACE(trigger ? "trigger" : "collision");
    GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 0, "ground");
    ground->GetComponent<BoxCollider>()->SetIsTrigger(trigger);
    auto* ends = ground->AddComponent<EndsLog>();
    Rigidbody* crate = DynamicBox(Vector3(0, 1.0f, 0), Vector3::one);
    // A trigger gives no support, so with gravity on the crate would sink through it and end the
    // contact early.
    crate->SetUseGravity(!trigger);  // on the ground, or resting inside the trigger
    Steps(10);
    // Adding both counters lets one check serve both passes, and it would also catch a contact
    // reported as both kinds.
    EXPECT_EQ(ends->enters + ends->triggerEnters, 1);

    auto* stays = ground->AddComponent<ContactLog>();
    Steps(3);
    EXPECT_EQ(trigger ? stays->triggerStays : stays->stays, 3) << "a new stay listener hears the next steps";
    // Unlike a listener arriving where nobody listened before, this one joins a contact that
    // EndsLog already keeps on record, so it gets no Enter.
    EXPECT_EQ(stays->enters + stays->triggerEnters, 0) << "the contact was already known";

    // A jump of 19 units ends the contact. In the two steps that follow the crate barely falls, so
    // it cannot touch again.
    crate->transform()->SetPosition(Vector3(0, 20, 0));  // taken away
    Steps(2);
    EXPECT_EQ(ends->enters + ends->triggerEnters, 1) << "one contact all along";
    EXPECT_EQ(ends->exits + ends->triggerExits, 1);
    // The late listener still hears the end of a contact whose beginning it never heard.
    EXPECT_EQ(stays->exits + stays->triggerExits, 1);
    Object::DestroyImmediate(ground);
    Object::DestroyImmediate(crate->gameObject());
  }
}

enum class Change { None, PartMovesAway, PartTurns, TriggerTurns, TriggerShrinks };

// A trigger carried along with a body it overlaps (a character's trigger around its own ragdoll) keeps the
// contact while both move as one, and loses it as soon as one moves, turns or changes shape on its own.
TEST_F(PhysicsTest, TriggerCarriedWithWhatItOverlapsKeepsTheContactUntilTheyPart) {
  const struct {
    const char* name;
    Change change;
  } cases[] = {{"carried together", Change::None},          {"part moves away", Change::PartMovesAway},
               {"part turns in place", Change::PartTurns},    {"trigger turns in place", Change::TriggerTurns},
               {"trigger shrinks", Change::TriggerShrinks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both centred on the carrier: a bar of a trigger along x over [-1.4, 1.4] and a part of two blocks at
    // x = -1.3 and 1.3. Turned, either still spans the other's box, so only the shapes tell they parted.
    GameObject* carrier = GameObject::Create("carrier");
    GameObject* zone = GameObject::Create("zone", carrier->transform());
    // The bar reaches x = 1.4 and the blocks begin at 1.3 - 0.2 = 1.1, so each end overlaps a
    // block by 0.3.
    auto* trigger = zone->AddComponent<BoxCollider>(Vector3::zero, Vector3(2.8f, 0.2f, 0.2f));
    trigger->SetIsTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    GameObject* part = GameObject::Create("part", carrier->transform());
    part->AddComponent<Rigidbody>()->SetIsKinematic(true);
    for (const float x : {-1.3f, 1.3f}) {
      GameObject* block = GameObject::Create("block", part->transform());
      block->transform()->SetLocalPosition(Vector3(x, 0, 0));
      block->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.4f, 0.4f, 0.4f));
    }
    // Moves and turns the carrier alone. Zone and part ride along with unchanged local poses, so
    // their world poses change at each step while their relation to each other does not.
    auto carry = [&](int steps) {
      for (int i = 0; i < steps; ++i) {
        carrier->transform()->Translate(Vector3(0.05f, 0, 0.02f), Space::World);
        carrier->transform()->Rotate(Vector3(0, 3, 0));
        Steps(1);
      }
    };
    carry(10);
    // One contact for each block.
    EXPECT_EQ(log->triggerEnters, 2);
    // Of the 10 steps the first brings Enter and the other 9 bring a stay, once for each block.
    EXPECT_EQ(log->triggerStays, 2 * 9);
    // Each change separates both blocks from the bar. Turned by 45 degrees, the blocks sit about
    // 0.92 to the side of a bar only 0.1 in half width. Shrunk to length 2, the bar ends at 1.0,
    // short of the blocks at 1.1.
    switch (c.change) {
      case Change::None: break;
      case Change::PartMovesAway: part->transform()->SetLocalPosition(Vector3(0, 0, 3)); break;
      case Change::PartTurns: part->transform()->SetLocalEulerAngles(Vector3(0, 45, 0)); break;
      case Change::TriggerTurns: zone->transform()->SetLocalEulerAngles(Vector3(0, 90, 0)); break;
      case Change::TriggerShrinks: trigger->SetSize(Vector3(2, 0.2f, 0.2f)); break;
    }
    carry(5);
    EXPECT_EQ(log->triggerEnters, 2);
    // Both blocks leave together, so a change brings two exits, and the unchanged case none.
    EXPECT_EQ(log->triggerExits, c.change == Change::None ? 0 : 2);
    if (c.change == Change::None) {
      // 9 stays from the first stretch plus 5 from the second make 14 for each block. A contact
      // dropped and found again on the way would lower this count.
      EXPECT_EQ(log->triggerStays, 2 * 14);
    }
    Object::DestroyImmediate(carrier);
  }
}

}  // namespace
}  // namespace physics_test
