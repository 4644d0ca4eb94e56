// Engine physics layer against raw Bullet: 40 humanoid ragdolls dropped on a ground box, 600 steps of 0.02 s.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

// Builds the same ragdoll scene twice, once from engine components and once directly on Bullet,
// and compares the thread time of stepping each. Both builders read the one bone table and the
// same origins, so a change there reaches both sides, while a setting made by hand in one builder
// has to be matched in the other. Each run creates and tears down its own world and times the
// stepping alone. The mean pelvis height at the end shows whether the two simulations came to a
// similar result.
constexpr int kRagdolls = 40;
constexpr int kSteps = 600;
constexpr float kStep = 0.02f;
constexpr float kDeg = 3.14159265f / 180.0f;
/// Best engine time over best raw time the layer should stay within.
constexpr double kAim = 1.05;
/// The engine's defaults the raw side matches: collider friction (combined as the mean) and the
/// rigid body's top angular speed in radians per second.
constexpr float kFriction = 0.6f;
constexpr float kMaxAngularSpeed = 7.0f;

enum class Shape { Box, Capsule };

/// One bone: where it sits in the ragdoll, its collider, its mass and the joint to its parent.
struct Bone {
  const char* name;
  // Index into kBones, or -1 for the root. A parent must stand before its children, because both
  // builders look it up among the bones already made.
  int parent;
  Vector3 position;  // ragdoll space, no rotation
  Shape shape;
  // A capsule's height includes both round ends, and its direction is 0 for the x axis and 1 for
  // the y axis.
  Vector3 size;  // box size, or (radius, height, direction)
  float mass;
  // For lowerLeg.L, 0.23 + 0.225 puts the joint at y 0.455, which is also the lower end of
  // upperLeg.L (0.68 - 0.225).
  Vector3 anchor;  // joint anchor in the bone's space
  // The axis is the one the bone twists about. The swing axis must not be parallel to it, since
  // Basis keeps only its perpendicular part.
  Vector3 axis, swingAxis;
  // Degrees. Twist has separate low and high ends, while each swing value is used as a symmetric
  // plus and minus range.
  float lowTwist, highTwist, swing1, swing2;
};

// About 72 kg in all.
const Bone kBones[] = {
    {"pelvis", -1, {0, 1.0f, 0}, Shape::Box, {0.3f, 0.2f, 0.2f}, 12, {}, {}, {}, 0, 0, 0, 0},
    {"spine", 0, {0, 1.2f, 0}, Shape::Box, {0.28f, 0.2f, 0.18f}, 10, {0, -0.1f, 0}, {0, 1, 0}, {0, 0, 1}, -15, 15, 20, 20},
    {"chest", 1, {0, 1.55f, 0}, Shape::Box, {0.34f, 0.5f, 0.2f}, 17, {0, -0.25f, 0}, {0, 1, 0}, {0, 0, 1}, -15, 15, 20, 20},
    {"upperArm.L", 2, {-0.34f, 1.65f, 0}, Shape::Capsule, {0.05f, 0.32f, 0}, 2.5f, {0.16f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -30, 30, 70, 40},
    {"lowerArm.L", 3, {-0.66f, 1.65f, 0}, Shape::Capsule, {0.045f, 0.32f, 0}, 1.5f, {0.16f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -10, 60, 10, 10},
    {"upperArm.R", 2, {0.34f, 1.65f, 0}, Shape::Capsule, {0.05f, 0.32f, 0}, 2.5f, {-0.16f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -30, 30, 70, 40},
    {"lowerArm.R", 5, {0.66f, 1.65f, 0}, Shape::Capsule, {0.045f, 0.32f, 0}, 1.5f, {-0.16f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -60, 10, 10, 10},
    {"upperLeg.L", 0, {-0.1f, 0.68f, 0}, Shape::Capsule, {0.07f, 0.45f, 1}, 8, {0, 0.225f, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20, 60, 30},
    {"lowerLeg.L", 7, {-0.1f, 0.23f, 0}, Shape::Capsule, {0.055f, 0.45f, 1}, 4.5f, {0, 0.225f, 0}, {0, 1, 0}, {1, 0, 0}, -5, 5, 70, 5},
    {"upperLeg.R", 0, {0.1f, 0.68f, 0}, Shape::Capsule, {0.07f, 0.45f, 1}, 8, {0, 0.225f, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20, 60, 30},
    {"lowerLeg.R", 9, {0.1f, 0.23f, 0}, Shape::Capsule, {0.055f, 0.45f, 1}, 4.5f, {0, 0.225f, 0}, {0, 1, 0}, {1, 0, 0}, -5, 5, 70, 5},
};
constexpr int kBoneCount = static_cast<int>(sizeof(kBones) / sizeof(kBones[0]));

// Rows of eight, 2 units apart both ways: i = 13 is column 5 of row 1, so x = 3 and z = -2.
// Outstretched arms reach 0.82 from the middle, which leaves neighbours 0.36 apart at the start.
Vector3 RagdollOrigin(int i) { return Vector3(static_cast<float>(i % 8) * 2.0f - 7, 2.0f, static_cast<float>(i / 8) * 2.0f - 4); }

// Processor time of this thread: time spent waiting for a busy machine's cores does not count.
double ThreadSeconds() {
  // Work done on other threads is not in this figure either.
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Engine ---------------------------------------------------------------------------------------------

struct EngineRun {
  // Result of one run; the raw side returns the same type.
  double seconds = 0;
  float meanHeight = 0;
};

EngineRun RunEngine() {
  World world;
  GameObject* ground = GameObject::Create("ground");
  // With a thickness of 1, this puts the top of the ground at y = 0, as on the raw side.
  ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>(Vector3::zero, Vector3(100, 1, 100));
  std::vector<Rigidbody*> pelvises;
  for (int r = 0; r < kRagdolls; ++r) {
    const Vector3 origin = RagdollOrigin(r);
    std::vector<GameObject*> bones;
    std::vector<Rigidbody*> bodies;
    for (const Bone& b : kBones) {
      Transform* parent = b.parent >= 0 ? bones[static_cast<size_t>(b.parent)]->transform() : nullptr;
      GameObject* go = GameObject::Create(b.name, parent);
      // Table positions are relative to the ragdoll, not to the parent bone, so the origin is
      // added for each bone even though the objects are nested.
      go->transform()->SetPosition(origin + b.position);
      if (b.shape == Shape::Box) go->AddComponent<BoxCollider>(Vector3::zero, b.size);
      else go->AddComponent<CapsuleCollider>(Vector3::zero, b.size.x, b.size.y, static_cast<int>(b.size.z));
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetMass(b.mass);
      if (b.parent >= 0) {
        auto* j = go->AddComponent<CharacterJoint>();
        j->SetConnectedBody(bodies[static_cast<size_t>(b.parent)]);
        j->SetAnchor(b.anchor);
        j->SetAxis(b.axis);
        j->SetSwingAxis(b.swingAxis);
        j->SetLowTwistLimit({b.lowTwist});
        j->SetHighTwistLimit({b.highTwist});
        j->SetSwing1Limit({b.swing1});
        j->SetSwing2Limit({b.swing2});
      }
      bones.push_back(go);
      bodies.push_back(rb);
    }
    pelvises.push_back(bodies[0]);
  }
  world.RunFrame(0);  // starts and builds everything outside the timing
  Physics::SyncTransforms();
  const double t0 = ThreadSeconds();
  // Whole frames are timed, so what the engine does around the physics step counts towards its
  // overhead.
  for (int i = 0; i < kSteps; ++i) world.RunFrame(kStep);
  const double t1 = ThreadSeconds();
  EngineRun run;
  run.seconds = t1 - t0;
  for (Rigidbody* p : pelvises) run.meanHeight += p->transform()->position().y / kRagdolls;
  return run;
}

// Raw Bullet -------------------------------------------------------------------------------------------

btMatrix3x3 Basis(Vector3 primary, Vector3 secondary) {
  // Makes a right-handed orthonormal frame: x is the twist axis, y is the swing axis with its part
  // along x removed, and z is their cross product. Axes (0, 1, 0) and (0, 0, 1) give z = (1, 0,
  // 0). Zero or parallel axes have no such frame; the root's empty axes do not get here because it
  // has no joint.
  Vector3 x = primary.normalized();
  Vector3 y = (secondary - x * Vector3::Dot(secondary, x)).normalized();
  Vector3 z = Vector3::Cross(x, y);
  // The constructor takes its values row by row, so this order places x, y and z in the columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

EngineRun RunRaw() {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // General iteration count for the solver; the joints override it with 20 below.
  world.getSolverInfo().m_numIterations = 6;
  // As the engine: sleeping bodies keep their bounds.
  world.setForceUpdateAllAabbs(false);

  // Bullet keeps plain pointers to shapes, bodies and joints, so these lists own them. Holding
  // them by unique_ptr keeps their addresses fixed while the vectors grow.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  // Bullet takes half extents, so this is the engine side's 100 x 1 x 100 box.
  btBoxShape groundShape(btVector3(50, 0.5f, 50));
  // A mass of zero makes the body static.
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
  ground.setFriction(kFriction);
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&ground);

  // Same damping as the engine's default angular drag of 0.05.
  const float angularDamping = 1.0f - std::pow(1.0f + kStep * 0.05f, -1.0f / kStep);
  std::vector<btRigidBody*> pelvises;
  for (int r = 0; r < kRagdolls; ++r) {
    const Vector3 origin = RagdollOrigin(r);
    std::vector<btRigidBody*> rag;
    for (const Bone& b : kBones) {
      std::unique_ptr<btCollisionShape> shape;
      if (b.shape == Shape::Box) {
        auto box = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
        // A tenth of the smallest side, capped at 0.04: the spine's 0.18 gives 0.018. The cap
        // would apply only to boxes at least 0.4 thick.
        box->setMargin(std::min(0.04f, 0.1f * std::min({b.size.x, b.size.y, b.size.z})));
        shape = std::move(box);
      } else if (b.size.z == 0) {
        // Bullet measures a capsule between the centres of its round ends, so both radii come off:
        // an upper arm of 0.32 with radius 0.05 becomes 0.22. The height must be at least twice
        // the radius.
        shape = std::make_unique<btCapsuleShapeX>(b.size.x, b.size.y - 2 * b.size.x);
      } else {
        shape = std::make_unique<btCapsuleShape>(b.size.x, b.size.y - 2 * b.size.x);
      }
      btVector3 inertia;
      shape->calculateLocalInertia(b.mass, inertia);
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(b.mass, nullptr, shape.get(), inertia));
      const Vector3 p = origin + b.position;
      // Set before the body joins the world, which takes its first bounds from this pose, and
      // before the joint frame below is worked out from it.
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      // Bullet scales the spin by (1 - damping) to the power of the step length, so the value
      // derived above slows it by a factor of 1 / 1.001 per step. Linear motion is not damped.
      body->setDamping(0, angularDamping);
      body->setSleepingThresholds(0.1f, 0.1f);
      body->setFriction(kFriction);
      world.addRigidBody(body.get());
      rag.push_back(body.get());
      if (b.parent >= 0) {
        btRigidBody* parent = rag[static_cast<size_t>(b.parent)];
        const btTransform frameB(Basis(b.axis, b.swingAxis), btVector3(b.anchor.x, b.anchor.y, b.anchor.z));
        // Expresses the joint frame in the parent's space, so both frames coincide at the start
        // and the joint has no error to pull in. For lowerLeg.L the anchor lands at y = 0.455 -
        // 0.68 = -0.225 in the upper leg.
        const btTransform frameA = parent->getWorldTransform().inverse() * body->getWorldTransform() * frameB;
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*parent, *body, frameA, frameB, RO_XYZ);
        // Equal lower and upper limits lock the three linear axes, leaving only rotation.
        c->setLinearLowerLimit(btVector3(0, 0, 0));
        c->setLinearUpperLimit(btVector3(0, 0, 0));
        // The twist range is mirrored, low to high becoming -high to -low: the left lower arm's
        // -10 to 60 turns into -60 to 10. The swing ranges are symmetric, so their sign does not
        // matter.
        c->setAngularLowerLimit(btVector3(-b.highTwist * kDeg, -b.swing1 * kDeg, -b.swing2 * kDeg));
        c->setAngularUpperLimit(btVector3(-b.lowTwist * kDeg, b.swing1 * kDeg, b.swing2 * kDeg));
        // Axes 0 to 2 are linear and 3 to 5 angular; each corrects up to 0.8 of its limit error
        // per step.
        for (int axis = 0; axis < 6; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        c->setOverrideNumSolverIterations(20);
        // The flag turns off collision between the two joined bodies. Some overlap from the start:
        // an upper leg reaches up to y 0.905, while the pelvis ends at 0.9.
        world.addConstraint(c.get(), true);
        joints.push_back(std::move(c));
      }
      shapes.push_back(std::move(shape));
      bodies.push_back(std::move(body));
    }
    pelvises.push_back(rag[0]);
  }
  // A real user reads the poses back every step; so does this, and keeps the engine's default
  // top angular speed.
  std::vector<btTransform> poses(bodies.size());
  const double t0 = ThreadSeconds();
  for (int i = 0; i < kSteps; ++i) {
    // With zero substeps allowed, Bullet advances by exactly the time passed in, so each call is
    // one step with no accumulated remainder.
    world.stepSimulation(kStep, 0, kStep);
    for (size_t k = 0; k < bodies.size(); ++k) {
      btRigidBody& body = *bodies[k];
      // Sleeping bodies are neither clamped nor read back.
      if (!body.isActive()) continue;
      const btVector3 w = body.getAngularVelocity();
      // Comparing squares saves a root for bodies under the limit. Scaling keeps the direction: a
      // spin of 14 is multiplied by 0.5 to give 7, which takes effect from the next step.
      if (w.length2() > kMaxAngularSpeed * kMaxAngularSpeed) body.setAngularVelocity(w * (kMaxAngularSpeed / w.length()));
      poses[k] = body.getWorldTransform();
    }
  }
  const double t1 = ThreadSeconds();
  EngineRun run;
  run.seconds = t1 - t0;
  for (btRigidBody* p : pelvises) run.meanHeight += p->getWorldTransform().getOrigin().y() / kRagdolls;
  // The lists and the ground are declared after the world and so are destroyed before it.
  // Everything is taken out first, joints before the bodies they refer to, so the world is not
  // left with dangling pointers.
  for (auto& j : joints) world.removeConstraint(j.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(&ground);
  return run;
}

}  // namespace

// The optional first argument is the number of rounds. Text that is not a number reads as 0 and,
// like a value below 1, gives one round.
int main(int argc, char** argv) {
  // Rounds of one engine run and one raw run each; more rounds steady a busy machine.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("%d ragdolls x %d bodies, %d steps of %.2f s, %d rounds\n", kRagdolls, kBoneCount, kSteps, kStep, rounds);
  // Alternating, so neither side pays for a cold cache alone.
  EngineRun engineBest, rawBest;
  // Larger than a real run, so the first round replaces both; each best keeps the pelvis height of
  // its own run.
  engineBest.seconds = rawBest.seconds = 1e9;
  std::vector<double> ratios;
  for (int i = 0; i < rounds; ++i) {
    EngineRun e = RunEngine();
    EngineRun r = RunRaw();
    // Pairs the two runs of one round, so a slowdown that spans both largely cancels out.
    ratios.push_back(e.seconds / r.seconds);
    if (e.seconds < engineBest.seconds) engineBest = e;
    if (r.seconds < rawBest.seconds) rawBest = r;
  }
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  // An even count averages the two middle ratios, such as indices 2 and 3 of six; the default five
  // rounds take index 2.
  const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  std::printf("engine layer : %8.1f ms  (pelvis height at the end %.4f m)\n", engineBest.seconds * 1e3, engineBest.meanHeight);
  std::printf("raw Bullet   : %8.1f ms  (pelvis height at the end %.4f m)\n", rawBest.seconds * 1e3, rawBest.meanHeight);
  std::printf("per round    :    min %.2fx  median %.2fx\n", ratios.front(), median);
  // The two best times may come from different rounds, so this can differ from the ratios above.
  // The aim is only printed and does not change the exit code.
  std::printf("overhead     : %8.2fx  (aim <= %.2fx)\n", engineBest.seconds / rawBest.seconds, kAim);
  return 0;
}
