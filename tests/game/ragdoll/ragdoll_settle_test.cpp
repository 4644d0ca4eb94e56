// The ragdoll dropped on the ground falls limp and comes to rest: above the ground, still, in one
// piece and within its joint limits.
#include <algorithm>
#include <cmath>

#include "tests/support/humanoid_fixture.h"

using namespace engine;
using namespace ragdoll_test;

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265f;

/// A joint of the ragdoll with what is needed to measure it the way its limits are set.
struct MeasuredJoint {
  CharacterJoint* joint;
  Rigidbody* own;
  Rigidbody* other;
  Quaternion bindRelative;  // own's rotation relative to other's when the joint was made
  Matrix4x4 frame;          // joint frame in own's space: x the twist axis, y the swing axis
};

Matrix4x4 FrameOf(const CharacterJoint& j) {
  const Vector3 x = j.axis().normalized();
  const Vector3 y = (j.swingAxis() - x * Vector3::Dot(j.swingAxis(), x)).normalized();
  const Vector3 z = Vector3::Cross(x, y);
  return Matrix4x4(Vector4(x, 0), Vector4(y, 0), Vector4(z, 0), Vector4(0, 0, 0, 1));
}

/// Twist (signed as the limits are), swing 1 and swing 2 of a joint now, in degrees.
Vector3 AnglesOf(const MeasuredJoint& m) {
  const Quaternion relative = Quaternion::Inverse(m.other->rotation()) * m.own->rotation();
  const Matrix4x4 r = m.frame.transpose() * Matrix4x4::Rotate(Quaternion::Inverse(m.bindRelative) * relative) * m.frame;
  // Taken apart about x, then y, then z, as the joint's solver does; its x runs against the twist.
  return Vector3(-std::atan2(-r(2, 1), r(2, 2)), std::asin(std::clamp(r(2, 0), -1.0f, 1.0f)),
                 std::atan2(-r(1, 0), r(0, 0))) *
         kRadToDeg;
}

/// How far the joint is past its limits, in degrees (0 or less when within them).
float PastLimits(const MeasuredJoint& m) {
  const Vector3 a = AnglesOf(m);
  const CharacterJoint& j = *m.joint;
  return std::max({a.x - j.highTwistLimit().limit, j.lowTwistLimit().limit - a.x, std::abs(a.y) - j.swing1Limit().limit,
                   std::abs(a.z) - j.swing2Limit().limit});
}

/// Height of the lowest point of a box or capsule collider as it is placed now.
float LowestPoint(const Collider* c) {
  const Transform* t = c->transform();
  if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
    float lowest = 1e9f;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
      lowest = std::min(lowest, t->TransformPoint(box->center() + Vector3::Scale(box->size() * 0.5f, sign)).y);
    }
    return lowest;
  }
  auto* capsule = dynamic_cast<const CapsuleCollider*>(c);
  Vector3 half;
  half[capsule->direction()] = std::max(0.0f, capsule->height() * 0.5f - capsule->radius());
  const float a = t->TransformPoint(capsule->center() + half).y, b = t->TransformPoint(capsule->center() - half).y;
  return std::min(a, b) - capsule->radius();
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(RagdollSettle, DroppedOnTheGroundItComesToRestWithinItsLimits) {
  World world;
  PrepareContent();
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vector3::zero, Vector3(20, 1, 20));
  const float groundTop = 0;

  GameObject* ragdoll = Spawn(kRagdoll);
  ASSERT_NE(ragdoll, nullptr);
  ragdoll->transform()->SetPosition({0, 2, 0});
  const std::vector<Rigidbody*> bodies = ragdoll->GetComponentsInChildren<Rigidbody>();
  const std::vector<Collider*> colliders = ragdoll->GetComponentsInChildren<Collider>();
  float mass = 0;
  for (Rigidbody* rb : bodies) {
    rb->SetIsKinematic(false);  // as EnableRagdoll(true) does
    mass += rb->mass();
  }
  EXPECT_GE(mass, 65.0f);
  EXPECT_LE(mass, 75.0f);

  std::vector<MeasuredJoint> joints;
  for (CharacterJoint* j : ragdoll->GetComponentsInChildren<CharacterJoint>()) {
    Rigidbody* own = j->GetComponent<Rigidbody>();
    Rigidbody* other = j->connectedBody();
    ASSERT_NE(other, nullptr) << j->name();
    joints.push_back({j, own, other, Quaternion::Inverse(other->rotation()) * own->rotation(), FrameOf(*j)});
  }
  ASSERT_EQ(joints.size(), bodies.size() - 1) << "every body but the root hangs on a joint";

  // Five seconds of fixed steps, watched at every step.
  float lowestCentre = 1e9f, worstPastLimits = 0;
  std::string worstJoint;
  bool finite = true;
  const int steps = static_cast<int>(std::lround(5.0f / Time::fixedDeltaTime()));
  for (int step = 0; step < steps; ++step) {
    world.RunFrame(Time::fixedDeltaTime());
    for (Rigidbody* rb : bodies) {
      finite = finite && Finite(rb->position()) && Finite(rb->velocity());
      lowestCentre = std::min(lowestCentre, rb->worldCenterOfMass().y);
    }
    for (const MeasuredJoint& m : joints) {
      if (const float past = PastLimits(m); past > worstPastLimits) {
        worstPastLimits = past;
        worstJoint = m.joint->name();
      }
    }
  }
  ASSERT_TRUE(finite);
  EXPECT_GE(world.time().fixedTime, 5.0f - 1e-3f);
  EXPECT_GE(lowestCentre, groundTop - 0.05f) << "no body sinks into the ground, not even on landing";
  EXPECT_LE(worstPastLimits, 10.0f) << worstJoint;
  for (Rigidbody* rb : bodies) EXPECT_LT(rb->velocity().magnitude(), 0.2f) << rb->name() << " is at rest";
  for (Collider* c : colliders) EXPECT_GE(LowestPoint(c), groundTop - 0.05f) << c->name() << " lies on the ground, not in it";
  for (const MeasuredJoint& m : joints) {
    const Vector3 anchor = m.other->transform()->TransformPoint(m.joint->connectedAnchor());
    EXPECT_LT(Vector3::Distance(anchor, m.own->transform()->position()), 0.05f) << m.joint->name() << " holds together";
  }
}
