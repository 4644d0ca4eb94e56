// A constant force pushes and turns its rigid body every fixed step, and content can set it up.
#include <gtest/gtest.h>

#include <functional>

#include "engine/json/json.h"
#include "engine/physics/physics_registry.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

class ConstantForceTest : public PhysicsTest {
 protected:
  /// A weightless-world unit cube of mass 2 (inertia 1/3 about every axis) turned 90 degrees about y,
  /// so its own z axis points along world x.
  Rigidbody* TurnedCube() {
    Rigidbody* rb = DynamicBox({0, 0, 0}, {1, 1, 1}, 2);
    rb->SetUseGravity(false);
    // With drag off, a steady torque adds up linearly: 1 / (1/3) = 3 rad/s after one second.
    rb->SetAngularDrag(0);
    rb->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    return rb;
  }
};

// A force of 4 on mass 2 gives 2 m/s after a second. Given in body axes, the same z force ends up
// along world x, because the cube is turned. The relative torque keeps its direction while the
// cube spins, since it turns the cube about that very axis.
TEST_F(ConstantForceTest, EachPartActsInItsOwnAxesEveryStep) {
  const struct {
    const char* part;
    std::function<void(ConstantForce*)> set;
    Vector3 velocity, angularVelocity;  // after 1 s
  } cases[] = {
      {"force, world axes", [](ConstantForce* f) { f->SetForce({0, 0, 4}); }, {0, 0, 2}, {}},
      {"relative force, body axes", [](ConstantForce* f) { f->SetRelativeForce({0, 0, 4}); }, {2, 0, 0}, {}},
      {"torque, world axes", [](ConstantForce* f) { f->SetTorque({0, 0, 1}); }, {}, {0, 0, 3}},
      {"relative torque, body axes", [](ConstantForce* f) { f->SetRelativeTorque({0, 0, 1}); }, {}, {3, 0, 0}},
      {"forces together", [](ConstantForce* f) {
         f->SetForce({0, 2, 0});
         f->SetRelativeForce({0, 0, 4});
       }, {2, 1, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Rigidbody* rb = TurnedCube();
    c.set(rb->gameObject()->AddComponent<ConstantForce>());
    // The first frame's fixed step comes before Start, so the pushing begins one step later.
    Steps(1 + 50);
    // One step too many or too few would shift a speed of 2 by 0.04, so this bound also checks the
    // number of steps that pushed. For the torque cases one step is 0.06 against a bound of 0.05.
    EXPECT_NEAR(Vector3::Distance(rb->velocity(), c.velocity), 0, 0.02f);
    EXPECT_NEAR(rb->angularVelocity().magnitude(), c.angularVelocity.magnitude(), 0.05f);
    // A zero vector has no direction to compare, so the force cases stop at the magnitude.
    if (c.angularVelocity != Vector3::zero) {
      EXPECT_GT(Vector3::Dot(rb->angularVelocity().normalized(), c.angularVelocity.normalized()), 0.99f);
    }
    Object::DestroyImmediate(rb->gameObject());
  }
}

TEST_F(ConstantForceTest, DisabledOrWithoutABodyItDoesNothing) {
  Rigidbody* rb = TurnedCube();
  auto* push = rb->gameObject()->AddComponent<ConstantForce>();
  push->SetForce({10, 0, 0});
  push->SetEnabled(false);
  Steps(10);
  EXPECT_EQ(rb->velocity(), Vector3::zero);
  push->SetEnabled(true);
  // Two steps and not one, to leave room for a first fixed step that comes before Start.
  Steps(2);
  EXPECT_GT(rb->velocity().x, 0);

  // Capturing begins here, so messages from the first half of the test are not counted. Five steps
  // without a body must produce one error, not five.
  LogCapture cap;
  GameObject* loose = GameObject::Create("loose");
  loose->AddComponent<ConstantForce>()->SetForce({1, 0, 0});
  Steps(5);
  EXPECT_EQ(cap.Count(LogLevel::Error, "ConstantForce on loose has no Rigidbody"), 1) << "said once";
}

// Follows the path content takes: find the type by name, create the component through it, attach
// it, then fill it from JSON. Registration has to come first, or the lookup finds nothing.
TEST_F(ConstantForceTest, ContentNamesItAndItsFields) {
  RegisterPhysicsTypes();
  const TypeInfo* type = TypeRegistry::Find("ConstantForce");
  ASSERT_NE(type, nullptr);
  Json fields;
  std::string error;
  // Every field gets a different vector, so two fields swapped in the registration would show up
  // in the checks below.
  ASSERT_TRUE(ParseJson(R"({ "force": [0, 0, 4], "relativeForce": [0, 2, 0], "torque": [0, 0, 0.5],
                             "relativeTorque": [1, 0, 0] })",
                        fields, error))
      << error;
  Rigidbody* rb = TurnedCube();
  // The component is made without naming its class, so the type's callback mask goes along with
  // it. The last expectation depends on the fixed step reaching it.
  Component* made = rb->gameObject()->AttachComponent(type->CreateComponent(), type->callbackMask());
  JsonReadContext ctx;
  ASSERT_TRUE(type->ReadJson(type->FromComponent(made), fields, ctx)) << ctx.Message();
  // Confirms that the type made the real class and gives typed access to the fields read from
  // JSON.
  auto* push = dynamic_cast<ConstantForce*>(made);
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->force(), Vector3(0, 0, 4));
  EXPECT_EQ(push->relativeForce(), Vector3(0, 2, 0));
  EXPECT_EQ(push->torque(), Vector3(0, 0, 0.5f));
  EXPECT_EQ(push->relativeTorque(), Vector3(1, 0, 0));
  Steps(2);
  EXPECT_GT(rb->velocity().z, 0) << "made from content, it still runs each fixed step";
}

}  // namespace
}  // namespace physics_test
