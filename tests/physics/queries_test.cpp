// Ray, sphere and capsule casts, overlaps and single-collider queries.
#include <cmath>
#include <limits>

#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// Places a few colliders at known spots and checks what ray, sphere and capsule casts, overlaps
// and single-collider queries return. Distances follow from the layout: a unit box centred at x =
// 2 has its near face at 1.5. The mask and trigger tests put two boxes on one line, so that
// leaving out the nearer uncovers the farther. No test here steps the simulation, so a query must
// see colliders as they stand right after being created, moved or changed.
TEST_F(PhysicsTest, RaycastHonoursTheLayerMask) {
  StaticBox(Vector3(2, 0, 0), Vector3::one, 8, "near");
  StaticBox(Vector3(5, 0, 0), Vector3::one, 0, "far");
  const struct {
    // Bit n lets layer n through. ~(1 << 8) drops only the near box, so the ray goes on to the far
    // one at 5 - 0.5 = 4.5, and layer 3 holds nothing.
    int mask;
    bool hit;
    float distance;
    const char* name;
  } cases[] = {
      {kAllLayers, true, 1.5f, "near"},
      {~(1 << 8), true, 4.5f, "far"},
      {1 << 8, true, 1.5f, "near"},
      {1 << 3, false, 0, ""},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(Vector3::zero, Vector3::right, hit, 100, c.mask), c.hit) << c.mask;
    // After a miss there is no hit to check, so the fields below are read only for a hit.
    if (!c.hit) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_EQ(hit.collider->name(), c.name);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    // The ray starts at the origin along x, so the point's x equals the distance.
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
}

TEST_F(PhysicsTest, TriggerPolicyDecidesWhetherQueriesSeeTriggers) {
  GameObject* zone = StaticBox(Vector3(2, 0, 0), Vector3::one, 0, "zone");
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  StaticBox(Vector3(5, 0, 0), Vector3::one, 0, "wall");
  const struct {
    // UseGlobal follows the global switch. Ignore and Collide are each paired with the opposite
    // switch, so the outcome shows that the argument wins.
    TriggerPolicy qti;
    bool globalHitsTriggers;
    const char* expected;
  } cases[] = {
      {TriggerPolicy::UseGlobal, true, "zone"},
      {TriggerPolicy::UseGlobal, false, "wall"},
      {TriggerPolicy::Ignore, true, "wall"},
      {TriggerPolicy::Collide, false, "zone"},
  };
  for (const auto& c : cases) {
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::right, hit, 100, kAllLayers, c.qti));
    EXPECT_EQ(hit.collider->name(), c.expected);
    // The small sphere lies inside the zone and far from the wall, so the count is 1 if triggers
    // are seen and 0 if not.
    auto found = Physics::OverlapSphere(Vector3(2, 0, 0), 0.2f, kAllLayers, c.qti);
    EXPECT_EQ(found.size(), std::string(c.expected) == "zone" ? 1u : 0u);
  }
}

TEST_F(PhysicsTest, AllHitQueriesReportEachColliderOnceNearestFirst) {
  // Created out of order, so a sorted result cannot come from the order of creation.
  for (float x : {7.0f, 3.0f, 9.0f, 5.0f}) StaticBox(Vector3(x, 0, 0), Vector3::one);
  // A two-triangle wall: one hit for the collider, not one per triangle.
  GameObject* wall = GameObject::Create("wall");
  wall->transform()->SetPosition(Vector3(11, 0, 0));
  wall->AddComponent<MeshCollider>(std::vector<Vector3>{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}},
                                   std::vector<int>{0, 1, 2, 0, 2, 3});
  // With y equal to z the ray meets the wall on the diagonal shared by both triangles, the place
  // where one collider could most easily be reported twice.
  const auto rays = Physics::RaycastAll(Vector3(0, 0.01f, 0.01f), Vector3::right, 100);
  const auto spheres = Physics::SphereCastAll(Vector3::zero, 0.3f, Vector3::right, 100);
  for (const auto* hits : {&rays, &spheres}) {
    // Four boxes and the wall.
    ASSERT_EQ(hits->size(), 5u);
    for (size_t i = 1; i < hits->size(); ++i) EXPECT_LT((*hits)[i - 1].distance, (*hits)[i].distance);
    EXPECT_EQ(hits->back().collider, wall->GetComponent<MeshCollider>());
  }
  EXPECT_NEAR(rays[0].distance, 2.5f, 1e-3f);
  // The distance is how far the sphere's centre travels: the face is at 2.5 and the radius is 0.3,
  // so it stops at 2.2.
  EXPECT_NEAR(spheres[0].distance, 2.2f, 1e-2f);
  EXPECT_NEAR(rays.back().distance, 11.0f, 1e-3f);
}

TEST_F(PhysicsTest, DegenerateCastsHitNothingAndDoNotCrash) {
  StaticBox(Vector3::zero, Vector3(10, 10, 10));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A zero or NaN direction and a zero, negative or NaN distance must each count as a miss in
  // every kind of cast.
  const struct {
    Vector3 dir;
    float distance;
  } cases[] = {{Vector3::zero, 10}, {Vector3::right, 0}, {Vector3::right, -1}, {Vector3(nan, 0, 0), 10}, {Vector3::right, nan}};
  for (const auto& c : cases) {
    const Vector3 origin(-20, 0, 0);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(origin, c.dir, hit, c.distance));
    EXPECT_TRUE(Physics::RaycastAll(origin, c.dir, c.distance).empty());
    EXPECT_FALSE(Physics::SphereCast(origin, 0.5f, c.dir, hit, c.distance));
    EXPECT_TRUE(Physics::SphereCastAll(origin, 0.5f, c.dir, c.distance).empty());
    EXPECT_FALSE(Physics::CapsuleCast(origin, origin + Vector3::up, 0.5f, c.dir, hit, c.distance));
    // Finds the box by the name StaticBox gives when none is passed, so this line depends on that
    // default.
    EXPECT_FALSE(GameObject::Find("static")->GetComponent<Collider>()->Raycast(Ray(origin, c.dir), hit, c.distance));
  }
  RaycastHit hit;
  // Direction and range are valid here, and the box face is only 15 away, so the zero radius alone
  // accounts for the miss.
  EXPECT_FALSE(Physics::SphereCast(Vector3(-20, 0, 0), 0, Vector3::right, hit, 100)) << "zero radius";
}

TEST_F(PhysicsTest, ShapeCastsAndOverlapsFindWhatTheyTouch) {
  GameObject* a = StaticBox(Vector3(4, 0, 0), Vector3::one, 0, "a");
  GameObject* b = StaticBox(Vector3(0, 0, 4), Vector3::one, 0, "b");
  RaycastHit hit;
  // The two points are the centres of the end spheres. The capsule's front is at x = 0.5 and the
  // box face at 3.5, which leaves 3.0 to travel.
  ASSERT_TRUE(Physics::CapsuleCast(Vector3(0, -0.5f, 0), Vector3(0, 0.5f, 0), 0.5f, Vector3::right, hit, 10));
  EXPECT_EQ(hit.collider, a->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 3.0f, 1e-2f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-2f);
  ASSERT_TRUE(Physics::SphereCast(Vector3::zero, 0.5f, Vector3::forward, hit, 10));
  EXPECT_EQ(hit.collider, b->GetComponent<Collider>());
  EXPECT_FALSE(Physics::SphereCast(Vector3(4, 0, 0), 0.2f, Vector3::right, hit, 10)) << "starts inside: not reported";

  EXPECT_EQ(Physics::OverlapSphere(Vector3::zero, 3.0f).size(), 0u);
  // Both boxes have their nearest face 3.5 from the origin, so a radius of 3.0 reaches neither and
  // 3.6 reaches both.
  EXPECT_EQ(Physics::OverlapSphere(Vector3::zero, 3.6f).size(), 2u);
  const auto inBox = Physics::OverlapBox(Vector3(4, 0, 0), Vector3(0.1f, 0.1f, 0.1f));
  ASSERT_EQ(inBox.size(), 1u);
  EXPECT_EQ(inBox[0], a->GetComponent<Collider>());
  // Even with Vector3::one taken as half extents, the turned corners reach only 2 + 1.41 = 3.41
  // along x and z, short of the faces at 3.5.
  EXPECT_TRUE(Physics::OverlapBox(Vector3(2, 0, 2), Vector3::one, Quaternion::Euler(0, 45, 0)).empty());
}

TEST_F(PhysicsTest, QueriesOnACompoundNameTheChildColliderAndItsBody) {
  GameObject* root = GameObject::Create("root");
  root->transform()->SetPosition(Vector3(5, 0, 0));
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  root->AddComponent<SphereCollider>(Vector3::zero, 0.5f);
  GameObject* child = GameObject::Create("child", root->transform());
  child->transform()->SetLocalPosition(Vector3(0, 2, 0));
  // The root keeps its own layer, so a mask can tell the two colliders of one body apart.
  child->SetLayer(9);
  auto* childBox = child->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 2, 0), Vector3::right, hit, 100));
  EXPECT_EQ(hit.collider, childBox);
  // The child has no Rigidbody of its own, so the hit names the one on its parent.
  EXPECT_EQ(hit.rigidbody, rb);
  // The hit's transform is that of the body, not of the child whose collider was struck.
  EXPECT_EQ(hit.transform, root->transform());
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 2, 0), Vector3::right, hit, 100, ~(1 << 9))) << "the child's own layer counts";
  // The same mask still finds the root's sphere, so leaving out layer 9 hides the child alone and
  // not the whole body.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3::right, hit, 100, ~(1 << 9)));
  EXPECT_EQ(hit.collider, root->GetComponent<SphereCollider>());
}

TEST_F(PhysicsTest, SingleColliderQueries) {
  GameObject* boxGo = StaticBox(Vector3(0, 0, 0), Vector3(2, 2, 2), 0, "box");
  GameObject* ballGo = GameObject::Create("ball");
  ballGo->transform()->SetPosition(Vector3(10, 0, 0));
  auto* ball = ballGo->AddComponent<SphereCollider>(Vector3::zero, 1.0f);
  GameObject* capGo = GameObject::Create("capsule");
  capGo->transform()->SetPosition(Vector3(-10, 0, 0));
  // The last argument, 1, lays the capsule along y. Its height of 3 includes the round ends, so
  // the tip is 1.5 above the centre.
  auto* cap = capGo->AddComponent<CapsuleCollider>(Vector3::zero, 0.5f, 3.0f, 1);
  auto* box = boxGo->GetComponent<BoxCollider>();

  const struct {
    Collider* c;
    // The box has faces at 1 and -1, so x = 5 is cut to 1 while y stays, and a point inside comes
    // back unchanged. The capsule's side lies at -10 + 0.5 = -9.5.
    Vector3 query, expected;
  } cases[] = {
      {box, Vector3(5, 0.5f, 0), Vector3(1, 0.5f, 0)},
      {box, Vector3(0.2f, 0.1f, 0), Vector3(0.2f, 0.1f, 0)},  // inside
      {ball, Vector3(10, 5, 0), Vector3(10, 1, 0)},
      {cap, Vector3(-10, 5, 0), Vector3(-10, 1.5f, 0)},
      {cap, Vector3(-8, 0.3f, 0), Vector3(-9.5f, 0.3f, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.c->ClosestPoint(c.query), c.expected) << c.c->name();

  const Bounds b = cap->bounds();
  EXPECT_EQ(b.center, Vector3(-10, 0, 0));
  EXPECT_EQ(b.extents, Vector3(0.5f, 1.5f, 0.5f));

  RaycastHit hit;
  EXPECT_TRUE(ball->Raycast(Ray(Vector3(0, 0, 0), Vector3::right), hit, 100)) << "the box in the way is not looked at";
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_EQ(hit.collider, ball);
  // The surface is 9 away, beyond the range of 5.
  EXPECT_FALSE(ball->Raycast(Ray(Vector3(0, 0, 0), Vector3::right), hit, 5));

  Vector3 dir;
  float dist = 0;
  // The poses passed in are used instead of the objects' own: the ball stands at x = 10 but is
  // tested at 1.5. Its left side is then at 0.5 and the box face at 1, an overlap of 0.5.
  ASSERT_TRUE(Physics::ComputePenetration(box, Vector3(0, 0, 0), Quaternion::identity, ball, Vector3(1.5f, 0, 0),
                                          Quaternion::identity, dir, dist));
  EXPECT_NEAR(dist, 0.5f, 1e-2f);
  EXPECT_NEAR(dir.x, -1, 1e-2f) << "moving the box left separates them";
  // At 2.5 the ball's left side is at 1.5, clear of the face at 1.
  EXPECT_FALSE(Physics::ComputePenetration(box, Vector3::zero, Quaternion::identity, ball, Vector3(2.5f, 0, 0),
                                           Quaternion::identity, dir, dist));
}

}  // namespace
}  // namespace physics_test
