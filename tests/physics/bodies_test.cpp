// Rigid bodies: resting, forces, kinematic pushing, teleporting and the compound of child colliders.
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// One row of the resting table. The expected height is the ground top at 0.5 plus the distance
// from the object's origin down to the lowest point of its collider. A unit box gives 0.5 + 0.5 =
// 1.0, and the same box scaled by 2 gives 0.5 + 1.0 = 1.5.
struct RestCase {
  const char* name;
  float expectedY;  // centre height at rest on a ground whose top is y = 0.5
  // A plain function pointer, so a builder lambda must not capture anything. Whatever it needs has
  // to come from the object it is given.
  void (*build)(GameObject*);
};

TEST_F(PhysicsTest, DroppedShapesComeToRestOnTheGround) {
  // The capsule lies along x, so its radius of 0.25 sets the height: 0.5 + 0.25 = 0.75. The offset
  // box reaches 0.25 + 0.5 = 0.75 below its origin, which therefore rests at 1.25.
  const RestCase cases[] = {
      {"box", 1.0f, [](GameObject* go) { go->AddComponent<BoxCollider>(Vector3::zero, Vector3::one); }},
      {"sphere", 1.0f, [](GameObject* go) { go->AddComponent<SphereCollider>(Vector3::zero, 0.5f); }},
      {"lying capsule", 0.75f, [](GameObject* go) { go->AddComponent<CapsuleCollider>(Vector3::zero, 0.25f, 1.5f, 0); }},
      {"scaled box", 1.5f,
       [](GameObject* go) {
         go->transform()->SetLocalScale(Vector3(2, 2, 2));
         go->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
       }},
      {"offset centre", 1.25f, [](GameObject* go) { go->AddComponent<BoxCollider>(Vector3(0, -0.25f, 0), Vector3::one); }},
  };
  StaticBox(Vector3::zero, Vector3(20, 1, 20), 0, "ground");
  std::vector<Rigidbody*> bodies;
  // Bodies go down at x = -8, -4, 0, 4 and 8. The ground spans -10 to 10, and the widest body is 2
  // units, so all five land on it without touching each other.
  float x = -8;
  for (const auto& c : cases) {
    GameObject* go = GameObject::Create(c.name);
    go->transform()->SetPosition(Vector3(x, 3, 0));
    x += 4;
    // The builder sets scale and collider before the Rigidbody is added, so the body starts out
    // with its final shape.
    c.build(go);
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  // 250 steps are 5 s. The drop from y = 3 takes well under a second, and the rest is left for
  // settling, because the speed is checked as well as the height.
  Steps(250);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(bodies[i]->transform()->position().y, cases[i].expectedY, 0.03f);
    EXPECT_LT(bodies[i]->velocity().magnitude(), 0.05f);
  }
}

// Expected speeds for a push of 10 on mass 2 over 0.02 s: Force divides by mass and multiplies by
// time (0.1), Acceleration only multiplies by time (0.2), Impulse only divides by mass (5), and
// VelocityChange does neither (10).
struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // after one 0.02 s step, 10 units on a 2 kg body
};

TEST_F(PhysicsTest, ForceModesScaleByMassAndTimeAsNamed) {
  const ForceCase cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const auto& c : cases) {
    Rigidbody* rb = DynamicBox(Vector3(0, 10, 0), Vector3::one, 2);
    // Without gravity the push is the one thing that moves the body, and no ground is needed at y
    // = 10.
    rb->SetUseGravity(false);
    rb->AddForce(Vector3(10, 0, 0), c.mode);
    Physics::Simulate(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
    // A frozen axis does not move whatever the push.
    rb->SetConstraints(kFreezePositionX);
    // The step above left the body with speed along x. It is cleared so that the second half
    // measures the frozen axis against a fresh push alone.
    rb->SetVelocity(Vector3::zero);
    rb->AddForce(Vector3(10, 0, 0), c.mode);
    const float before = rb->position().x;
    Physics::Simulate(0.02f);
    EXPECT_NEAR(rb->position().x, before, 1e-5f);
    Object::DestroyImmediate(rb->gameObject());
  }
}

// With a radius of 5 around the origin, the body at distance 2 is inside and the one at distance 9
// is outside. Gravity is off because the far body's velocity is compared with exact zero, and one
// step of falling would already break that.
TEST_F(PhysicsTest, ExplosionPushesBodiesInsideItsRadiusAway) {
  Rigidbody* near = DynamicBox(Vector3(2, 0, 0), Vector3::one);
  Rigidbody* far = DynamicBox(Vector3(-9, 0, 0), Vector3::one);
  for (Rigidbody* rb : {near, far}) rb->SetUseGravity(false);
  for (Rigidbody* rb : {near, far}) rb->AddExplosionForce(100, Vector3::zero, 5, 0, ForceMode::Impulse);
  Physics::Simulate(0.02f);
  EXPECT_GT(near->velocity().x, 1.0f);
  EXPECT_EQ(far->velocity(), Vector3::zero);
}

// Also after both stood still long enough to fall asleep (200 steps are 4 s).
TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformPushesADynamicOne) {
  for (const int still : {5, 200}) {
    SCOPED_TRACE(still);
    GameObject* ground = StaticBox(Vector3::zero, Vector3(40, 1, 40), 0, "ground");
    GameObject* pusher = GameObject::Create("pusher");
    pusher->transform()->SetPosition(Vector3(0, 1.01f, 0));
    pusher->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* crate = DynamicBox(Vector3(1.6f, 1.01f, 0), Vector3::one);
    Steps(still);
    for (int i = 0; i < 50; ++i) {
      // Moved through the transform and not through the body, once before each step, so the
      // physics has to pick the motion up from there. 0.04 per 0.02 s step is a speed of 2 m/s.
      pusher->transform()->Translate(Vector3(0.04f, 0, 0), Space::World);
      Steps(1);
    }
    const float pusherX = pusher->transform()->position().x;
    EXPECT_GT(crate->transform()->position().x, pusherX + 0.9f) << "the crate is ahead of the pusher, not inside it";
    EXPECT_GT(crate->transform()->position().x, 2.5f);
    EXPECT_NEAR(pusher->transform()->position().y, 1.01f, 1e-4f) << "a kinematic body only goes where it is put";
    // The next pass rebuilds the scene at the same place, so nothing from this one may stay
    // behind.
    for (GameObject* go : {ground, pusher, crate->gameObject()}) Object::DestroyImmediate(go);
  }
}

// A kinematic body carried by a falling dynamic parent follows its transform: a ray finds it where
// its transform is now, not where it hung when the fall began.
TEST_F(PhysicsTest, KinematicBodyUnderAFallingParentIsFoundWhereItsTransformIs) {
  StaticBox(Vector3::zero, Vector3(40, 1, 40), 0, "ground");
  Rigidbody* parent = DynamicBox(Vector3(0, 6, 0), Vector3::one);
  GameObject* rider = GameObject::Create("rider");
  rider->transform()->SetParent(parent->transform(), false);
  rider->transform()->SetLocalPosition(Vector3(3, 0, 0));
  rider->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.5f, 0.5f, 0.5f));
  rider->AddComponent<Rigidbody>()->SetIsKinematic(true);
  // 40 steps are 0.8 s, in which the parent falls about 3.2 units, from y = 6 to about 2.8. It has
  // not reached the ground yet, so the rider is still moving when the ray is cast.
  Steps(40);
  const Vector3 at = rider->transform()->position();
  ASSERT_LT(at.y, 4.0f) << "the parent fell";
  RaycastHit hit;
  // The ray starts 2 above the rider and ends 0.5 below its centre. With the rider near y = 2.8 it
  // runs from about 4.8 to 2.3, so it passes neither the starting height of 6 nor the ground at
  // 0.5. A collider left at the old height would be missed.
  ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 2, 0), Vector3::down, hit, 2.5f));
  EXPECT_EQ(hit.collider->gameObject(), rider);
  // Placed by the next sync, so at most one step of the fall behind (about 0.16 m at this speed).
  EXPECT_NEAR(hit.point.y, at.y + 0.25f, 0.2f);
}

// A ragdoll part held still as kinematic for a while and then let go falls at once.
TEST_F(PhysicsTest, KinematicBodyLetGoAfterStandingStillFalls) {
  Rigidbody* part = DynamicBox(Vector3(0, 5, 0), Vector3::one);
  part->SetIsKinematic(true);
  // 4 s without motion, long enough for a body to fall asleep. Letting go must therefore wake it
  // as well as make it dynamic.
  Steps(200);
  EXPECT_NEAR(part->transform()->position().y, 5, 1e-5f);
  part->SetIsKinematic(false);
  // 10 steps are 0.2 s, a fall of about 0.2 units, which clears the 0.1 asked for below.
  Steps(10);
  EXPECT_LT(part->transform()->position().y, 4.9f);
  EXPECT_FALSE(part->IsSleeping());
}

TEST_F(PhysicsTest, SettingTheTransformOfADynamicBodyTeleportsIt) {
  Rigidbody* rb = DynamicBox(Vector3(0, 10, 0), Vector3::one);
  Steps(10);
  const float fallSpeed = rb->velocity().y;
  // After 10 steps the speed is about -1.96. The check makes sure there is real speed to lose, or
  // the last expectation would prove nothing.
  ASSERT_LT(fallSpeed, -1.0f);
  rb->transform()->SetPosition(Vector3(5, 50, 5));
  Steps(1);
  EXPECT_NEAR(rb->transform()->position().x, 5, 1e-4f);
  // The step after the teleport moves the body by about 0.04 at its kept speed, hence the looser
  // bound on y than on x.
  EXPECT_NEAR(rb->transform()->position().y, 50, 0.1f);
  EXPECT_NEAR(rb->position().y, rb->transform()->position().y, 1e-4f);
  // One more step of gravity takes the speed from about -1.96 to -2.16. Had the teleport cleared
  // it, it would be only about -0.2 and the comparison would fail.
  EXPECT_LT(rb->velocity().y, fallSpeed) << "velocity is kept across a teleport";
}

// A spinning, falling body under each kind of parent follows the same world path as one at the root.
TEST_F(PhysicsTest, BodyUnderAMovedParentFollowsTheSameWorldPathAsOneAtTheRoot) {
  const struct {
    const char* name;
    Vector3 parentScale;
    Vector3 parentEuler;
    Vector3 grandparentScale;  // non-uniform under a rotated parent: a sheared frame
  } cases[] = {
      {"plain parent", Vector3::one, Vector3::zero, Vector3::one},
      {"rotated and scaled", Vector3(2, 0.5f, 3), Vector3(20, 35, -10), Vector3::one},
      {"mirrored", Vector3(-1, 1, 1), Vector3(0, 90, 0), Vector3::one},
      {"sheared", Vector3::one, Vector3(0, 0, 45), Vector3(1, 3, 1)},
  };
  const Vector3 start(1, 20, -2);
  const Quaternion turned = Quaternion::Euler(10, 70, 5);
  // The world pose is set after parenting, so both spinners start with the same world rotation and
  // with positions that differ by the offset alone, whatever frame the parent provides. A null
  // parent puts the object at the root.
  auto spinning = [&](Transform* parent, Vector3 offset) {
    GameObject* go = GameObject::Create("spinner", parent);
    go->transform()->SetPositionAndRotation(start + offset, turned);
    go->AddComponent<SphereCollider>(Vector3::zero, 0.5f);  // same inertia axes at any scale
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetVelocity(Vector3(1, -2, 0));
    rb->SetAngularVelocity(Vector3(0.5f, 3, -1));
    return rb;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* grandparent = GameObject::Create("grandparent");
    grandparent->transform()->SetLocalScale(c.grandparentScale);
    GameObject* parent = GameObject::Create("parent", grandparent->transform());
    parent->transform()->SetLocalPosition(Vector3(3, -1, 4));
    parent->transform()->SetLocalRotation(Quaternion::Euler(c.parentEuler));
    parent->transform()->SetLocalScale(c.parentScale);
    const Vector3 apart(40, 0, 0);  // far enough not to touch
    Rigidbody* reference = spinning(nullptr, Vector3::zero);
    Rigidbody* child = spinning(parent->transform(), apart);
    // Half a second: about 1.3 units of fall from gravity plus 1 from the starting velocity, so
    // more than the 1 unit asserted below.
    Steps(25);
    const Transform* r = reference->transform();
    const Transform* t = child->transform();
    ASSERT_LT(r->position().y, start.y - 1) << "it fell";
    const Vector3 d = t->position() - apart - r->position();
    EXPECT_LT(d.magnitude(), 1e-3f) << "position";
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The bound allows an angle of roughly half a degree.
    EXPECT_GT(std::abs(Quaternion::Dot(t->rotation(), r->rotation())), 1 - 1e-5f) << "rotation";
    const Vector3 p = child->position();
    EXPECT_LT((t->position() - p).magnitude(), 1e-3f) << "the transform sits where the body is";
    // Takes the parent and the child spinner with it. The reference sits at the root and has to be
    // destroyed separately.
    Object::DestroyImmediate(grandparent);
    Object::DestroyImmediate(reference->gameObject());
  }
}

// Walks one hierarchy through its body changes: root and arm share the root's body, while hand
// starts with its own. Each removal is followed by a check of which body the collider now belongs
// to.
TEST_F(PhysicsTest, ChildCollidersWithoutTheirOwnBodyJoinTheParentBody) {
  GameObject* root = GameObject::Create("root");
  root->transform()->SetPosition(Vector3(0, 5, 0));
  auto* rb = root->AddComponent<Rigidbody>();
  root->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  GameObject* arm = GameObject::Create("arm", root->transform());
  arm->transform()->SetLocalPosition(Vector3(2, 0, 0));
  auto* armBox = arm->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  GameObject* hand = GameObject::Create("hand", arm->transform());
  auto* handBody = hand->AddComponent<Rigidbody>();
  auto* handBox = hand->AddComponent<SphereCollider>();
  Physics::SyncTransforms();
  EXPECT_EQ(armBox->attachedRigidbody(), rb);
  EXPECT_EQ(handBox->attachedRigidbody(), handBody);
  // Boxes at local x = 0 and x = 2 average to 1.0. The hand's sphere sits at x = 2 too, so
  // counting it by mistake would pull the centre past 1.
  EXPECT_NEAR(rb->centerOfMass().x, 1.0f, 1e-4f) << "equal boxes put the centre of mass between them";
  // Losing its own body hands the collider to the nearest body above.
  Object::DestroyImmediate(handBody);
  EXPECT_EQ(handBox->attachedRigidbody(), rb);
  Object::DestroyImmediate(rb);
  EXPECT_EQ(armBox->attachedRigidbody(), nullptr);
  // A body still at work would fall about 0.004 in this step, far more than the bound of 1e-5.
  Physics::Simulate(0.02f);
  EXPECT_NEAR(arm->transform()->position().y, 5, 1e-5f) << "static once the body is gone";
}

TEST_F(PhysicsTest, WithoutAutoSimulationOnlyManualStepsMoveBodies) {
  Rigidbody* rb = DynamicBox(Vector3(0, 10, 0), Vector3::one);
  Physics::SetAutoSimulation(false);
  // The frames still run, but they must leave physics alone, so the position is compared exactly.
  Steps(10);
  EXPECT_EQ(rb->transform()->position(), Vector3(0, 10, 0));
  Physics::Simulate(0.1f);
  EXPECT_NEAR(rb->velocity().y, -0.981f, 1e-3f) << "one step of the given length";
  EXPECT_LT(rb->transform()->position().y, 10.0f);
}

TEST_F(PhysicsTest, SleepAndWakeUp) {
  StaticBox(Vector3::zero, Vector3(10, 1, 10));
  Rigidbody* rb = DynamicBox(Vector3(0, 1.0f, 0), Vector3::one);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  // Checked without a step in between: the wake must happen in the call itself.
  rb->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping()) << "a push wakes the body";
}

// A body left asleep is not written back, and the pose its transform takes from a moving parent
// does not count as a move of its own.
TEST_F(PhysicsTest, SleepingBodyUnderAFallingBodyIsNeitherTeleportedNorWoken) {
  Rigidbody* parent = DynamicBox(Vector3(0, 10, 0), Vector3::one, 1, 0, "parent");
  GameObject* childObject = GameObject::Create("child", parent->transform());
  childObject->transform()->SetPosition(Vector3(5, 10, 0));
  childObject->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  auto* child = childObject->AddComponent<Rigidbody>();
  // One step with the child awake brings its body to the starting pose before it is put to sleep.
  Steps(1);
  child->Sleep();
  const Vector3 bodyAt = child->position();
  // The parent falls on by about 0.8 units and carries the child's transform along. The child's
  // body pose, read through position(), must stay exactly where it was, since taking the carried
  // transform for a teleport would move it.
  Steps(20);
  EXPECT_LT(parent->transform()->position().y, 9.5f) << "the parent falls";
  EXPECT_TRUE(child->IsSleeping());
  EXPECT_EQ(child->position(), bodyAt);
}

}  // namespace
}  // namespace physics_test
