// Stepping physics by hand: interpolators around each step, world time, joint target rotations.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/kit/configurable_joint_extensions.h"
#include "game/kit/manager_simulation_physics.h"
#include "game/kit/rigidbody_interpolation_physics.h"
#include "game/kit/world_time_controller.h"

using namespace engine;
using namespace game;

TEST(PhysicsStepping, ManagerTakesOverTheStepAndGivesItBackWhenDestroyed) {
  World world;
  // Equal to the frame length given to RunFrame below, so frames and fixed steps advance at the
  // same rate.
  world.time().fixedDeltaTime = 0.02f;
  // The flag is global, so it is put into a known state first; the checks for false after the
  // manager appears and true after it goes then show real changes.
  Physics::SetAutoSimulation(true);
  GameObject* managerGo = GameObject::Create("Physics");
  managerGo->AddComponent<ManagerSimulationPhysics>();
  EXPECT_FALSE(Physics::autoSimulation());
  GameObject* ball = GameObject::Create("Ball");
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  auto* interp = ball->AddComponent<RigidbodyInterpolationPhysics>();
  world.RunFrame(0.02f);  // start: registers
  ASSERT_EQ(ManagerSimulationPhysics::Instance->Interpolators.size(), 1u);
  for (int i = 0; i < 10; ++i) world.RunFrame(0.02f);
  // The ball starts at height 0 and automatic simulation is off. The loose limit of -0.01 keeps
  // the check independent of the exact number of steps taken.
  EXPECT_LT(ball->transform()->position().y, -0.01f) << "the manager stepped the ball";
  EXPECT_LT(interp->currentLocalPosition.y, interp->previousLocalPosition.y);

  // Drawn at the previous pose between steps, the next step still starts from the simulated one.
  Vector3 simulated = interp->currentLocalPosition;
  // Factor 0 puts the transform at the previous, higher pose. Without this gap between drawn and
  // simulated pose, the checks after the step could not tell whether the revert took place.
  interp->Interpolate(0);
  ASSERT_GT(ball->transform()->position().y, simulated.y);
  // Called directly rather than through RunFrame, so that exactly one step lies between the saved
  // pose and the checks, with no drawing update in between.
  ManagerSimulationPhysics::Instance->FixedUpdate();
  EXPECT_EQ(interp->previousLocalPosition, simulated) << "reverted, stepped, then recorded";
  EXPECT_LT(interp->currentLocalPosition.y, simulated.y) << "the step went on from the simulated pose";

  // Immediate destruction matters here: the checks that follow run without another frame.
  Object::DestroyImmediate(managerGo);
  EXPECT_TRUE(Physics::autoSimulation());
  EXPECT_FALSE(ManagerSimulationPhysics::Instance);
}

TEST(PhysicsStepping, InterpolateBlendsBetweenPreviousAndCurrent) {
  World world;
  GameObject::Create("Physics")->AddComponent<ManagerSimulationPhysics>();
  GameObject* go = GameObject::Create("Body");
  auto* interp = go->AddComponent<RigidbodyInterpolationPhysics>();
  interp->InterpolateRotation = true;
  // Both poses are written by hand, and no frame runs before the loop, so no recorded step can
  // overwrite them.
  interp->previousLocalPosition = {0, 0, 0};
  interp->currentLocalPosition = {2, 0, 0};
  interp->previousLocalRotation = Quaternion::identity;
  interp->currentLocalRotation = Quaternion::Euler(0, 90, 0);
  struct Case {
    float f;
    float x;
    float yaw;
  };
  // The factor is clamped to 0..1 before blending. 0.5 gives x = 1 and yaw 45, halfway between the
  // poses; 1.5 acts as 1 and gives x = 2 and yaw 90; -1 acts as 0 and gives the previous pose.
  for (Case c : {Case{0, 0, 0}, Case{0.5f, 1, 45}, Case{1.5f, 2, 90}, Case{-1, 0, 0}}) {
    interp->Interpolate(c.f);
    EXPECT_NEAR(go->transform()->localPosition().x, c.x, 1e-5f) << c.f;
    EXPECT_NEAR(go->transform()->localEulerAngles().y, c.yaw, 0.01f) << c.f;
  }
  // Both flags off: registered but moves nothing.
  GameObject* still = GameObject::Create("Still");
  auto* off = still->AddComponent<RigidbodyInterpolationPhysics>();
  // Only the position flag needs clearing, since rotation is off unless asked for; that is why the
  // first body had to switch it on.
  off->InterpolatePosition = false;
  off->currentLocalPosition = {5, 5, 5};
  world.RunFrame(0.02f);
  off->Interpolate(1);
  off->RevertTransform();
  EXPECT_EQ(still->transform()->localPosition(), Vector3::zero);
  // The first body also starts in this test's single frame, so both register together, whatever
  // their flags say.
  EXPECT_EQ(ManagerSimulationPhysics::Instance->Interpolators.size(), 2u);
}

TEST(PhysicsStepping, InterpolatorWithoutManagerLogsAndDoesNotRegister) {
  World world;
  // Must exist before the frame runs, because the error is logged when the component starts.
  LogCapture log;
  GameObject::Create("Body")->AddComponent<RigidbodyInterpolationPhysics>();
  world.RunFrame(0.02f);
  EXPECT_EQ(log.Count(LogLevel::Error, "no physics stepping manager"), 1);
}

TEST(WorldTime, TimeScaleSetsTheWorldScaleAndTheStepLength) {
  World world;
  auto* c = GameObject::Create("Time")->AddComponent<WorldTimeController>();
  struct Case {
    float written, stored, step;
  };
  // The scale is clamped to 1 at the top, and the step is 0.02 times the scale but at least 0.004.
  // So 0.5 gives 0.01, while 0.1 would give 0.002 and is raised to 0.004. Having 0.5 follow 0
  // shows that the step is worked out from the base length, not from the last, already shortened
  // one.
  for (Case k : {Case{2, 1, 0.02f}, Case{0.1f, 0.1f, 0.004f}, Case{0, 0, 0.004f}, Case{0.5f, 0.5f, 0.01f}}) {
    c->SetTimeScale(k.written);
    world.RunFrame(0.02f);
    EXPECT_FLOAT_EQ(c->TimeScale(), k.stored);
    EXPECT_FLOAT_EQ(Time::timeScale(), k.stored);
    EXPECT_NEAR(Time::fixedDeltaTime(), k.step, 1e-6f) << k.written;
  }
  c->SetTimeScale(0);
  world.RunFrame(0.02f);  // the controller applies it in this frame's update
  // Read only after the applying frame, which may itself still have advanced time at the earlier
  // scale.
  float before = Time::time();
  world.RunFrame(0.02f);
  world.RunFrame(0.02f);
  EXPECT_FLOAT_EQ(Time::time(), before) << "scale 0 stops world time";
}

TEST(JointTargets, TargetRotationIsConjugatedIntoJointSpaceAndDegenerateAxesStayFinite) {
  World world;
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Rigidbody>();
  auto* joint = a->AddComponent<ConfigurableJoint>();
  joint->SetAxis({1, 0, 0});
  joint->SetSecondaryAxis({0, 1, 0});
  Quaternion target = Quaternion::Euler(30, 0, 0);
  LogCapture log;
  ConfigurableJointExtensions::SetTargetRotationLocal(joint, target, Quaternion::identity);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  Quaternion r = joint->targetRotation();
  // Axis x, secondary y: joint space looks along z with up y, i.e. the identity; result = inverse(target).
  EXPECT_LT(Quaternion::Angle(r, Quaternion::Inverse(target)), 0.01f);

  ConfigurableJointExtensions::SetTargetRotation(joint, target, Quaternion::identity);
  EXPECT_EQ(log.Count(LogLevel::Error, "must be used with joints that are configured in world space"), 1);

  // The cross product of parallel axes has zero length, so building a joint space from it could
  // divide by zero and yield NaN.
  joint->SetSecondaryAxis({1, 0, 0});  // parallel to the axis
  ConfigurableJointExtensions::SetTargetRotationLocal(joint, target, Quaternion::identity);
  Quaternion d = joint->targetRotation();
  // Only finiteness is required; the test does not fix which rotation comes out for such axes.
  for (float v : {d.x, d.y, d.z, d.w}) EXPECT_TRUE(std::isfinite(v));
}
