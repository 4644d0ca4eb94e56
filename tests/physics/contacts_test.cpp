// Contact and trigger callbacks, the collision matrix and ignored pairs, and colliders leaving mid-contact.
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

enum class Mover { DynamicBody, KinematicTrigger };
enum class Target { StaticTrigger, StaticCollider };

struct TriggerCase {
  const char* name;
  Mover mover;
  Target target;
};

TEST_F(PhysicsTest, TriggerReportsEnterOnceStayBetweenAndExitOnce) {
  const TriggerCase cases[] = {
      {"body through trigger", Mover::DynamicBody, Target::StaticTrigger},
      {"trigger through static collider", Mover::KinematicTrigger, Target::StaticCollider},
      {"trigger through trigger", Mover::KinematicTrigger, Target::StaticTrigger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* zone = StaticBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0, "zone");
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
  auto* rb = crate->AddComponent<Rigidbody>();
  auto* bodyLog = crate->AddComponent<ContactLog>();
  GameObject* part = GameObject::Create("part", crate->transform());
  auto* box = part->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  Steps(100);
  EXPECT_EQ(bodyLog->enters, 1) << "the body's object hears about its child's contacts";
  EXPECT_EQ(groundLog->enters, 1);
  EXPECT_GT(bodyLog->stays, 10);
  EXPECT_EQ(bodyLog->exits, 0);
  EXPECT_EQ(bodyLog->lastOther, ground->GetComponent<BoxCollider>());
  EXPECT_EQ(groundLog->lastOther, box);
  ASSERT_FALSE(bodyLog->lastContacts.empty());
  for (const ContactPoint& p : bodyLog->lastContacts) {
    EXPECT_GT(p.normal.y, 0.99f) << "normals point from the ground towards the crate";
    EXPECT_EQ(p.thisCollider, box);
    EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
  }
  EXPECT_GT(bodyLog->lastImpulse.y, 0.1f);
  EXPECT_LT(groundLog->lastContacts[0].normal.y, -0.99f);
  EXPECT_NEAR(rb->transform()->position().y, 1.0f, 0.03f);
}

enum class Filter { None, IgnoreLayers, IgnorePair };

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
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 12), c.filter == Filter::IgnoreLayers);
    Steps(50);
    EXPECT_EQ(crate->transform()->position().y < 0, c.passesThrough) << static_cast<int>(c.filter);
    Physics::IgnoreLayerCollision(12, 9, false);
    Object::DestroyImmediate(ground);
    Object::DestroyImmediate(crate->gameObject());
  }
}

enum class Leave { DestroyObject, DestroyCollider, DisableCollider, DeactivateObject, DestroyBody };

TEST_F(PhysicsTest, ColliderLeavingMidContactEndsTheContactSafely) {
  for (Leave leave : {Leave::DestroyObject, Leave::DestroyCollider, Leave::DisableCollider, Leave::DeactivateObject,
                      Leave::DestroyBody}) {
    GameObject* ground = StaticBox(Vector3::zero, Vector3(10, 1, 10), 0, "ground");
    auto* groundLog = ground->AddComponent<ContactLog>();
    Rigidbody* crate = DynamicBox(Vector3(0, 1.0f, 0), Vector3::one);
    GameObject* go = crate->gameObject();
    Ref<GameObject> goRef(go);
    auto* box = go->GetComponent<BoxCollider>();
    Steps(5);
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
    if (leave == Leave::DisableCollider) {
      EXPECT_EQ(groundLog->lastOther, box);
    }
    Object::DestroyImmediate(ground);
    if (GameObject* alive = goRef.Get()) Object::DestroyImmediate(alive);
  }
}

}  // namespace
}  // namespace physics_test
