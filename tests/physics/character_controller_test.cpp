// The capsule mover: steps, slopes, walls and ground.
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// Gives every test a floor whose top is y = 0 (centre -0.5, height 1) and a walker above it at the
// origin. The base class is built first, so its world is ready when the constructor adds objects.
class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    StaticBox(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), 0, "floor");
    GameObject* go = GameObject::Create("walker");
    go->transform()->SetPosition(Vector3(0, 1.0f + 0.08f, 0));
    cc = go->AddComponent<CharacterController>();
  }
  /// Walks along +x for `seconds`.
  void Walk(float seconds, float speed = 2) {
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      world.RunFrame(0.02f);
      cc->SimpleMove(Vector3(speed, 0, 0));
    }
  }
  // Height of the capsule's lowest point, provided the capsule is centred on the transform. The
  // walker may hover by its skin, so tests compare it with a tolerance.
  float Feet() const { return cc->transform()->position().y - cc->height() * 0.5f; }
  CharacterController* cc = nullptr;
};

TEST_F(ControllerTest, StandsOnTheGroundAndIsGrounded) {
  Walk(0.5f, 0);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(), 0.0f, cc->skinWidth() + 0.02f);
}

TEST_F(ControllerTest, ClimbsAStepLowerThanItsStepOffsetButNotAHigherOne) {
  const struct {
    float stepHeight;
    bool climbs;
  } cases[] = {{0.25f, true}, {0.6f, false}};
  for (const auto& c : cases) {
    // The front face is at x = 6 - 4 = 2. Walking 2.5 s covers up to 5 units, enough to get well
    // onto the step.
    GameObject* step = StaticBox(Vector3(6, c.stepHeight * 0.5f, 0), Vector3(8, c.stepHeight, 4), 0, "step");
    // Both passes share one walker, so it is put back at the start and synced before walking
    // again.
    cc->transform()->SetPosition(Vector3(0, 1.08f, 0));
    Physics::SyncTransforms();
    Walk(2.5f);
    if (c.climbs) {
      EXPECT_GT(cc->transform()->position().x, 3.0f) << c.stepHeight;
      EXPECT_NEAR(Feet(), c.stepHeight, 0.12f);
    } else {
      // The face at 2 less a capsule radius of 0.5 leaves the centre at 1.5 at most.
      EXPECT_LT(cc->transform()->position().x, 2.0f - 0.5f + 0.01f) << c.stepHeight;
      EXPECT_TRUE(cc->collisionFlags() & kCollisionSides);
    }
    Object::DestroyImmediate(step);
  }
}

TEST_F(ControllerTest, WalksUpGentleSlopesAndStopsAtSteepOnes) {
  const struct {
    float degrees;
    bool climbs;
  } cases[] = {{25, true}, {60, false}};
  for (const auto& c : cases) {
    GameObject* ramp = GameObject::Create("ramp");
    // A long plank tilted about z, its lower edge just below the floor near x = 1.
    const float len = 8, rad = c.degrees * 3.14159265f / 180;
    // Places the centre half a length up the slope from (1, -0.05). At 25 degrees that is about
    // (4.63, 1.64). The collider is shifted down by half its thickness, so its top surface runs
    // through the transform's origin.
    ramp->transform()->SetPositionAndRotation(Vector3(1 + std::cos(rad) * len * 0.5f, std::sin(rad) * len * 0.5f - 0.05f, 0),
                                              Quaternion::Euler(0, 0, c.degrees));
    ramp->AddComponent<BoxCollider>(Vector3(0, -0.05f, 0), Vector3(len, 0.1f, 6));
    cc->transform()->SetPosition(Vector3(-1, 1.08f, 0));
    Physics::SyncTransforms();
    // 3 s from x = -1 reaches at most x = 5, where the 25 degree surface is about 1.8 high. That
    // leaves a margin over the 1.0 asked for.
    Walk(3);
    if (c.climbs) {
      EXPECT_GT(Feet(), 1.0f) << c.degrees;
    } else {
      EXPECT_LT(Feet(), cc->stepOffset() + 0.15f) << c.degrees;
      EXPECT_LT(cc->transform()->position().x, 1.5f);
    }
    Object::DestroyImmediate(ramp);
  }
}

TEST_F(ControllerTest, WallBlocksAndReportsSides) {
  StaticBox(Vector3(2, 1, 0), Vector3(0.5f, 2, 6), 0, "wall");
  Walk(2);
  // The wall's near face is at 2 - 0.25 = 1.75, and the centre stops one radius before it. An
  // unblocked walk would cover 4 units.
  EXPECT_NEAR(cc->transform()->position().x, 2 - 0.25f - cc->radius(), cc->skinWidth() + 0.02f);
  EXPECT_TRUE(cc->collisionFlags() & kCollisionSides);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_LT(cc->velocity().magnitude(), 0.1f);
}

}  // namespace
}  // namespace physics_test
