// Joints: breaking, limits in the right direction, and a ragdoll-like chain that settles.
#include <algorithm>
#include <cmath>

#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// Steps scenes of jointed bodies and checks when a joint breaks, what load it reports, where it
// stops turning and whether a chain comes to rest. The break and load tests hang a mass of 1 from
// a kinematic body or, with no connected body set, from the world, so the expected load is the
// weight, 9.81. BreakLog sits on the joint's own object, counts the break callbacks and keeps the
// last force passed in, with -1 meaning none yet. Loops destroy their bodies after each case so
// that the next can use the same place.
struct BreakLog : Behaviour {
  int breaks = 0;
  float force = -1;
  void OnJointBreak(float f) override {
    ++breaks;
    force = f;
  }
};

// Returns the base pointer for every kind, so the instantiations share one function pointer type
// and fit in one table.
template <class J>
Joint* AddJoint(GameObject* go) {
  return go->AddComponent<J>();
}

TEST_F(PhysicsTest, JointWithZeroBreakForceBreaksAtTheNextStepOnce) {
  const struct {
    const char* name;
    Joint* (*add)(GameObject*);
  } kinds[] = {
      {"character", &AddJoint<CharacterJoint>}, {"configurable", &AddJoint<ConfigurableJoint>},
      {"fixed", &AddJoint<FixedJoint>},         {"hinge", &AddJoint<HingeJoint>},
      {"spring", &AddJoint<SpringJoint>},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    Rigidbody* anchorBody = DynamicBox(Vector3(0, 5, 0), Vector3::one, 1, 0, "anchor");
    // Kinematic, so the upper body stays at y = 5 without a support of its own.
    anchorBody->SetIsKinematic(true);
    Rigidbody* hanging = DynamicBox(Vector3(0, 3.5f, 0), Vector3::one, 1, 0, "hanging");
    auto* log = hanging->gameObject()->AddComponent<BreakLog>();
    Joint* joint = k.add(hanging->gameObject());
    joint->SetConnectedBody(anchorBody);
    // In world space this is y = 3.5 + 0.75 = 4.25, halfway between the two centres.
    joint->SetAnchor(Vector3(0, 0.75f, 0));
    // The cast gives null for the other four kinds, which have no stiffness to set.
    if (auto* s = dynamic_cast<SpringJoint*>(joint)) s->SetSpring(100);
    joint->SetBreakForce(0);
    // Taken before the step that destroys the joint: the raw pointer must not be used after it,
    // while the Ref can still be tested.
    Ref<Joint> ref(joint);
    Steps(1);
    EXPECT_EQ(log->breaks, 1);
    EXPECT_EQ(log->force, 0);
    EXPECT_FALSE(ref) << "the joint component is destroyed";
    EXPECT_EQ(hanging->gameObject()->GetComponent<Joint>(), nullptr);
    // More steps with the joint gone show that the callback does not come a second time.
    Steps(5);
    EXPECT_EQ(log->breaks, 1);
    Object::DestroyImmediate(anchorBody->gameObject());
    Object::DestroyImmediate(hanging->gameObject());
  }
}

TEST_F(PhysicsTest, JointHoldsUntilItsLoadPassesTheBreakForceOrTorque) {
  constexpr float kNever = std::numeric_limits<float>::infinity();
  const struct {
    // The weight is 9.81 N, so a break force of 2 gives way and 1000 holds. With the anchor 0.5
    // off the centre the torque is 9.81 * 0.5 = 4.9, over a limit of 1 and under one of 100.
    float breakForce, breakTorque;
    float anchorX;  // off the centre the joint also carries the weight's torque
    bool breaks;
  } cases[] = {{kNever, kNever, 0, false}, {kNever, kNever, 0.5f, false}, {1000, kNever, 0, false},
               {2, kNever, 0, true},       {kNever, 1, 0.5f, true},       {kNever, 100, 0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "force " << c.breakForce << " torque " << c.breakTorque << " anchor "
                                      << c.anchorX);
    Rigidbody* hanging = DynamicBox(Vector3(0, 3.5f, 0), Vector3::one, 1);
    auto* log = hanging->gameObject()->AddComponent<BreakLog>();
    auto* joint = hanging->gameObject()->AddComponent<FixedJoint>();
    joint->SetAnchor(Vector3(c.anchorX, 0, 0));
    joint->SetBreakForce(c.breakForce);
    joint->SetBreakTorque(c.breakTorque);
    Ref<Joint> ref(joint);
    joint->currentForce();  // asked for before the first step, so an unbreakable joint records it from the start
    Steps(30);
    EXPECT_EQ(log->breaks, c.breaks ? 1 : 0);
    // Only a joint that held may be read through ref; a broken one is already destroyed.
    if (!c.breaks) {
      EXPECT_NEAR(hanging->transform()->position().y, 3.5f, 0.01f) << "held against gravity";
      EXPECT_NEAR(ref->currentForce().magnitude(), 9.81f, 0.5f) << "the joint carries the weight";
      EXPECT_NEAR(ref->currentTorque().magnitude(), 9.81f * c.anchorX, 0.3f) << "and its torque about the anchor";
    } else {
      // The body started at 3.5, so a drop of more than 0.5 shows that it fell free.
      EXPECT_LT(hanging->transform()->position().y, 3.0f);
    }
    Object::DestroyImmediate(hanging->gameObject());
  }
}

// The solver records a joint's load only for joints that can break or whose load was asked for.
TEST_F(PhysicsTest, JointLoadReadsZeroUntilOneStepAfterItWasFirstAskedFor) {
  // The values double as indices into load below: Force picks 9.81 and Torque picks 9.81 * 0.5 =
  // 4.905.
  enum Ask { Force, Torque };
  const struct {
    const char* name;
    Ask ask;
    float breakForce;
    bool loadAtFirstAsk;  // recorded from the start: the first reading already carries the weight
  } cases[] = {
      {"unbreakable, force", Force, std::numeric_limits<float>::infinity(), false},
      {"unbreakable, torque", Torque, std::numeric_limits<float>::infinity(), false},
      {"breakable", Force, 1000, true},
  };
  constexpr float kAnchorX = 0.5f;  // off the centre: the joint carries the weight's torque too
  // Reading is itself the ask: the first call on an unbreakable joint returns zero and starts the
  // recording, so no case may read before its first check.
  const auto read = [](Joint* j, Ask ask) { return ask == Force ? j->currentForce().magnitude() : j->currentTorque().magnitude(); };
  const float load[] = {9.81f, 9.81f * kAnchorX};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* hanging = DynamicBox(Vector3(0, 3.5f, 0), Vector3::one, 1);
    auto* joint = hanging->gameObject()->AddComponent<FixedJoint>();
    joint->SetAnchor(Vector3(kAnchorX, 0, 0));
    joint->SetBreakForce(c.breakForce);
    Steps(30);
    if (c.loadAtFirstAsk) {
      EXPECT_NEAR(read(joint, c.ask), load[c.ask], 0.5f);
    } else {
      EXPECT_EQ(read(joint, c.ask), 0.0f) << "nothing was recorded before the first ask";
    }
    Steps(1);
    EXPECT_NEAR(read(joint, c.ask), load[c.ask], 0.5f) << "one step after the first ask";
    // A rebuilt joint goes on recording without being asked again.
    joint->SetAnchor(Vector3(kAnchorX, 0.01f, 0));
    // The anchor moved only along gravity, so the lever arm is still 0.5 and the same loads are
    // expected from the rebuilt joint.
    Steps(1);
    EXPECT_NEAR(read(joint, c.ask), load[c.ask], 0.5f) << "after a rebuild";
    Object::DestroyImmediate(hanging->gameObject());
  }
}

TEST_F(PhysicsTest, BreakForceSetOnABuiltJointBreaksItAtTheNextStep) {
  Rigidbody* hanging = DynamicBox(Vector3(0, 3.5f, 0), Vector3::one, 1);
  auto* log = hanging->gameObject()->AddComponent<BreakLog>();
  hanging->gameObject()->AddComponent<FixedJoint>();
  // Lets the joint be built and carry the weight first, so the break force below changes a joint
  // already in use.
  Steps(10);
  EXPECT_EQ(log->breaks, 0);
  hanging->gameObject()->GetComponent<FixedJoint>()->SetBreakForce(2);
  Steps(1);
  EXPECT_EQ(log->breaks, 1) << "the weight (9.81 N) is over the new break force";
}

// Signed angle of a rotation about an axis, in degrees.
float TwistAbout(Quaternion q, Vector3 axis) {
  const float s = q.x * axis.x + q.y * axis.y + q.z * axis.z;
  float a = 2.0f * std::atan2(s, q.w) * 180.0f / 3.14159265f;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

// The limits are lopsided on purpose of the check: with -10 and 50, swapped ends or a flipped sign
// would stop the body near -50 or 10, well outside the tolerance of 4.
TEST_F(PhysicsTest, AngularLimitsStopTurningAtTheLowAndHighEnds) {
  enum Kind { Character, Hinge, Configurable };
  const Vector3 axis = Vector3::right;
  for (Kind kind : {Character, Hinge, Configurable}) {
    for (float sign : {1.0f, -1.0f}) {
      Rigidbody* rb = DynamicBox(Vector3(0, 5, 0), Vector3(0.4f, 0.4f, 0.4f), 1);
      // Without gravity the applied torque is what drives the body into its limit, and the drag
      // damps the swing against it.
      rb->SetUseGravity(false);
      rb->SetAngularDrag(2);
      GameObject* go = rb->gameObject();
      if (kind == Character) {
        auto* j = go->AddComponent<CharacterJoint>();
        j->SetAxis(axis);
        j->SetLowTwistLimit({-10});
        j->SetHighTwistLimit({50});
      } else if (kind == Hinge) {
        auto* j = go->AddComponent<HingeJoint>();
        j->SetAxis(axis);
        j->SetUseLimits(true);
        j->SetLimits({-10, 50});
      } else {
        auto* j = go->AddComponent<ConfigurableJoint>();
        j->SetAxis(axis);
        // Locking the three linear and two of the angular motions leaves turning about the axis as
        // the only freedom, like the hinge.
        for (int i = 0; i < 3; ++i) j->SetMotion(i, ConfigurableJointMotion::Locked);
        j->SetAngularXMotion(ConfigurableJointMotion::Limited);
        j->SetAngularYMotion(ConfigurableJointMotion::Locked);
        j->SetAngularZMotion(ConfigurableJointMotion::Locked);
        j->SetLowAngularXLimit({-10});
        j->SetHighAngularXLimit({50});
      }
      for (int i = 0; i < 150; ++i) {
        rb->AddTorque(axis * (0.05f * sign));
        Steps(1);
      }
      const float angle = TwistAbout(rb->transform()->rotation(), axis);
      EXPECT_NEAR(angle, sign > 0 ? 50.0f : -10.0f, 4.0f) << "kind " << kind << " sign " << sign;
      if (auto* hinge = go->GetComponent<HingeJoint>()) {
        // The hinge's own reading must agree in sign and unit with the angle taken from the
        // transform.
        EXPECT_NEAR(hinge->angle(), angle, 1.0f);
      }
      EXPECT_NEAR(rb->transform()->position().y, 5, 0.02f) << "the anchor holds";
      Object::DestroyImmediate(go);
    }
  }
}

// Twist (x) and swing (y, z) angles of a relative rotation, in degrees, taken apart the way the joint limits are.
Vector3 JointAngles(Quaternion q) {
  // Rounding can push a matrix element just past 1, where asin would give NaN, so it is clamped.
  // The caller uses absolute values only, so the signs of the three angles do not matter to it.
  const Matrix4x4 m = Matrix4x4::Rotate(q);
  const float rad = 180.0f / 3.14159265f;
  return Vector3(std::atan2(-m(2, 1), m(2, 2)), std::asin(std::clamp(m(2, 0), -1.0f, 1.0f)), std::atan2(-m(1, 0), m(0, 0))) *
         rad;
}

TEST_F(PhysicsTest, CharacterJointChainDroppedOnAnEdgeSettlesWithinItsLimits) {
  StaticBox(Vector3(0, 0, 0), Vector3(0.6f, 1, 4), 0, "ledge");
  StaticBox(Vector3(0, -3, 0), Vector3(20, 1, 20), 0, "floor");
  const float twistLimit = 10, swingLimit = 30, tolerance = 4;
  std::vector<Rigidbody*> links;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = GameObject::Create("link");
    // The centres stand at x = -1, 0 and 1 and each capsule is 1 long, so neighbouring ends meet
    // at -0.5 and 0.5. The ledge reaches only 0.3 to each side, so the outer links hang free.
    go->transform()->SetPosition(Vector3(-1.0f + static_cast<float>(i), 2.5f, 0));
    go->AddComponent<CapsuleCollider>(Vector3::zero, 0.15f, 1.0f, 0);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(3);
    if (i > 0) {
      auto* j = go->AddComponent<CharacterJoint>();
      // The current body is pushed after this block, so back() is still the previous link.
      j->SetConnectedBody(links.back());
      j->SetAnchor(Vector3(-0.5f, 0, 0));
      j->SetAxis(Vector3::right);
      j->SetSwingAxis(Vector3::up);
      j->SetLowTwistLimit({-twistLimit});
      j->SetHighTwistLimit({twistLimit});
      j->SetSwing1Limit({swingLimit});
      j->SetSwing2Limit({swingLimit});
    }
    links.push_back(rb);
  }
  Vector3 worst;
  float worstGap = 0;
  for (int step = 0; step < 250; ++step) {
    Steps(1);
    for (int i = 1; i < 3; ++i) {
      const Transform* a = links[i - 1]->transform();
      const Transform* b = links[i]->transform();
      // The rotation of b as seen from a. All links start unrotated, so the angles start at zero,
      // and the joint axes match the x and y axes that JointAngles measures by.
      const Vector3 e = JointAngles(Quaternion::Inverse(a->rotation()) * b->rotation());
      // Keeps the largest value of each angle over all steps, so an overshoot during the impact
      // counts even if the chain later rests within its limits.
      worst = Vector3::Max(worst, Vector3(std::abs(e.x), std::abs(e.y), std::abs(e.z)));
      const Vector3 endA = a->TransformPoint(Vector3(0.5f, 0, 0)), endB = b->TransformPoint(Vector3(-0.5f, 0, 0));
      worstGap = std::max(worstGap, Vector3::Distance(endA, endB));
    }
  }
  for (Rigidbody* rb : links) {
    const Vector3 p = rb->transform()->position();
    // std::max above keeps the old value when compared with NaN, so a blown-up chain could leave
    // worstGap small; this check catches it.
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_GT(p.y, 0.0f) << "still draped over the ledge";
    EXPECT_LT(std::abs(p.z), 1.0f) << "no drift along the ledge";
    EXPECT_LT(rb->velocity().magnitude(), 0.25f) << "settled";
  }
  // Both ends hang over the ledge, so a swing limit is reached and must hold.
  EXPECT_GT(std::max(worst.y, worst.z), swingLimit * 0.8f);
  EXPECT_LT(worst.x, twistLimit + tolerance);
  EXPECT_LT(worst.y, swingLimit + tolerance);
  EXPECT_LT(worst.z, swingLimit + tolerance);
  EXPECT_LT(worstGap, 0.08f) << "the links stay joined, even on impact";
}

// A joint with no connected body holds to the world, as the tests above rely on. Losing the
// connected body must not turn into that case: the lower box has to fall.
TEST_F(PhysicsTest, JointToADestroyedBodyLetsGo) {
  Rigidbody* top = DynamicBox(Vector3(0, 5, 0), Vector3::one, 1, 0, "top");
  top->SetIsKinematic(true);
  Rigidbody* bottom = DynamicBox(Vector3(0, 3.5f, 0), Vector3::one);
  auto* j = bottom->gameObject()->AddComponent<FixedJoint>();
  j->SetConnectedBody(top);
  Steps(10);
  EXPECT_NEAR(bottom->transform()->position().y, 3.5f, 0.01f);
  Object::DestroyImmediate(top->gameObject());
  Steps(20);
  EXPECT_LT(bottom->transform()->position().y, 3.0f) << "nothing holds it any more";
}

}  // namespace
}  // namespace physics_test
