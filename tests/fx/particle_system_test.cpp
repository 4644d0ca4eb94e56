// Particle systems: bursts, lifetime, gravity, spaces, playback, stop actions, collisions.
#include <gtest/gtest.h>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

// Runs particle systems in fixed steps and compares what they hold with values worked out by hand.
// The fixture owns the World and a fixed random seed; MakeSystem gives a system that stays silent
// until a test sets its modules and calls Play or Emit, and Frames moves time on. Results are read
// back through particleCount and GetParticles, whose positions and velocities are in the system's
// own space unless converted. The collision fixture adds a ground box and logs on both sides. The
// last test loads the same settings from a template.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    // Physics settings and the random generator are shared by the whole process, so both are set
    // again for every test.
    PhysicsSettings::ResetToDefaults();
    Random::InitState(7);
  }

  /// A stopped system that emits nothing by itself until configured.
  ParticleSystem* MakeSystem(const char* name = "Fx", Vector3 position = Vector3::zero) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Has to be set before the first frame, which is when a system that plays on awake would
    // start.
    ps->main().playOnAwake = false;
    ps->emission().rateOverTime = 0;
    return ps;
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }

  // 20 frames make one second. The expected counts and times in the tests are worked out from this
  // step.
  static constexpr float kDt = 0.05f;
  World world;
};

TEST_F(ParticleTest, BurstsEmitTheirCountsAtTheirTimes) {
  struct Case {
    const char* name;
    // Each burst gives its time, its count, its cycles, the interval between cycles and its
    // probability. With 5 particles, 3 cycles and 0.1 s, bursts fall at 0, 0.1 and 0.2 s, so 7
    // frames (0.35 s) give 15.
    std::vector<ParticleBurst> bursts;
    int maxParticles;
    // The burst at 0.5 s shows the border: 9 frames end at 0.45 s, before it, and 10 frames end
    // right on it.
    int frames;
    int expected;
  };
  const Case cases[] = {
      {"at start", {{0, 30, 1, 0.01f, 1}}, 1000, 1, 30},
      {"repeated", {{0, 5, 3, 0.1f, 1}}, 1000, 7, 15},
      {"repeats so far", {{0, 5, 3, 0.1f, 1}}, 1000, 2, 10},  // the step ending at 0.1 s includes it
      {"later, not yet", {{0.5f, 10, 1, 0.01f, 1}}, 1000, 9, 0},
      {"later, reached", {{0.5f, 10, 1, 0.01f, 1}}, 1000, 10, 10},
      {"capped", {{0, 30, 1, 0.01f, 1}}, 12, 1, 12},
      {"never", {{0, 30, 1, 0.01f, 0}}, 1000, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = MakeSystem();
    // Far longer than any case runs, so no particle dies and the live count equals the number
    // emitted.
    ps->main().startLifetime = 100;
    ps->main().maxParticles = c.maxParticles;
    ps->emission().bursts = c.bursts;
    ps->Play();
    Frames(c.frames);
    EXPECT_EQ(ps->particleCount(), c.expected);
    // Removes the system at once, so the next case runs alone in the shared world.
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(ParticleTest, RateOverTimeEmitsAtItsRateAcrossLoops) {
  ParticleSystem* ps = MakeSystem();
  ps->main().duration = 0.5f;
  ps->main().startLifetime = 100;
  ps->emission().rateOverTime = 10;
  ps->emission().bursts = {{0, 3, 1, 0.01f, 1}};
  ps->Play();
  Frames(20);  // one second: two cycles, each with its burst
  // 10 per second over one second, plus a burst of 3 at 0 s and at 0.5 s, make 16. The third cycle
  // would begin at exactly 1 s, and its burst is not part of the count.
  EXPECT_EQ(ps->particleCount(), 10 + 2 * 3);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = MakeSystem();
  ps->main().startLifetime = 0.5f;
  ps->Emit(5);
  // 9 frames are 0.45 s, which leaves 0.05 s of the 0.5 s; the tenth frame uses it up.
  Frames(9);
  std::vector<Particle> particles;
  ASSERT_EQ(ps->GetParticles(particles), 5);
  EXPECT_NEAR(particles[0].remainingLifetime, 0.05f, 1e-4f);
  EXPECT_EQ(particles[0].startLifetime, 0.5f);
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, GravityModifierScalesThePhysicsGravity) {
  for (float modifier : {0.0f, 1.0f, 2.5f}) {
    SCOPED_TRACE(modifier);
    ParticleSystem* ps = MakeSystem();
    ps->main().startSpeed = 0;
    ps->main().gravityModifier = modifier;
    // Without a shape the particle starts at the system's origin, so its height is the fall alone.
    ps->shape().enabled = false;
    ps->Emit(1);
    Frames(20);  // one second
    std::vector<Particle> p;
    ps->GetParticles(p);
    ASSERT_EQ(p.size(), 1u);
    ExpectNear(p[0].velocity, Vector3(0, -9.81f * modifier, 0), 1e-3f);
    // Explicit steps of 0.05 s land a little below the exact half g t^2.
    EXPECT_NEAR(p[0].position.y, -9.81f * modifier * 0.5f * 1.05f, 1e-3f);
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheSystemWorldOnesStay) {
  for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
    SCOPED_TRACE(static_cast<int>(space));
    ParticleSystem* ps = MakeSystem("Fx", {1, 2, 3});
    ps->main().simulationSpace = space;
    ps->main().startSpeed = 0;
    ps->shape().enabled = false;
    ps->Emit(1);
    // Moved only after the emission: the local particle is carried along from x = 1 to x = 6, and
    // the world one stays at 1.
    ps->transform()->SetPosition({6, 2, 3});
    Frames(1);
    std::vector<Particle> p;
    ps->GetParticles(p);
    const bool local = space == ParticleSystemSimulationSpace::Local;
    // WorldPosition hides which space the particle is stored in, so both cases can be compared in
    // world coordinates.
    ExpectNear(ps->WorldPosition(p[0]), local ? Vector3(6, 2, 3) : Vector3(1, 2, 3), 1e-5f);
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(ParticleTest, ShapesEmitInsideTheirVolumeAlongTheirDirections) {
  ParticleSystem* ps = MakeSystem();
  ps->main().startSpeed = 2;
  std::vector<Particle> p;
  ps->shape().shapeType = ParticleSystemShapeType::Sphere;
  ps->shape().radius = 0.5f;
  // Particles are read with no frame in between, so their positions are still the points where
  // they were emitted.
  ps->Emit(50);
  ps->GetParticles(p);
  for (const Particle& q : p) {
    EXPECT_LE(q.position.magnitude(), 0.5f + 1e-5f);
    EXPECT_NEAR(q.velocity.magnitude(), 2, 1e-4f);
  }
  // Clears the sphere's particles, which would fail the checks for the cone.
  ps->Clear();
  ps->shape().shapeType = ParticleSystemShapeType::Cone;
  ps->shape().angle = 30;
  ps->Emit(50);
  ps->GetParticles(p);
  for (const Particle& q : p) {
    EXPECT_LE(Vector3::Angle(q.velocity, Vector3::forward), 30.0f + 1e-3f);
    // All start on the flat base of the cone at z = 0; the angle only spreads their directions
    // around +z.
    EXPECT_NEAR(q.position.z, 0, 1e-6f);
  }
  ps->Clear();
  ps->shape().shapeType = ParticleSystemShapeType::Box;
  ps->shape().scale = {2, 4, 6};
  ps->Emit(50);
  ps->GetParticles(p);
  for (const Particle& q : p) {
    // The scale is the full size of the box, so each coordinate reaches half of it: 1, 2 and 3.
    EXPECT_LE(std::abs(q.position.x), 1.0f);
    EXPECT_LE(std::abs(q.position.y), 2.0f);
    EXPECT_LE(std::abs(q.position.z), 3.0f);
    ExpectNear(q.velocity, Vector3(0, 0, 2), 1e-5f);
  }
}

TEST_F(ParticleTest, SeededRunsRepeatExactly) {
  auto run = [&] {
    // Seeded inside the run, before the system is created, so that everything the system draws is
    // the same both times.
    Random::InitState(42);
    ParticleSystem* ps = MakeSystem();
    ps->shape().shapeType = ParticleSystemShapeType::Sphere;
    ps->emission().rateOverTime = 40;
    ps->Play();
    Frames(10);
    std::vector<Particle> p;
    ps->GetParticles(p);
    Object::DestroyImmediate(ps->gameObject());
    return p;
  };
  const auto a = run();
  const auto b = run();
  // 40 per second over 10 frames, which is 0.5 s, give 20.
  ASSERT_EQ(a.size(), 20u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly and not within a tolerance, because the same seed and the same steps must
    // give the same bits.
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].randomSeed, b[i].randomSeed);
  }
}

TEST_F(ParticleTest, PlaybackStates) {
  ParticleSystem* ps = MakeSystem();
  ps->main().startLifetime = 0.5f;
  ps->emission().rateOverTime = 20;
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
  Frames(4);
  const int count = ps->particleCount();
  // 20 per second over 4 frames, which is 0.2 s, give 4, and none has reached its 0.5 s yet.
  EXPECT_EQ(count, 4);

  ps->Pause();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isPaused());
  std::vector<Particle> before, after;
  ps->GetParticles(before);
  // One second, twice the lifetime, so any aging during the pause would have emptied the system.
  Frames(20);
  ps->GetParticles(after);
  ASSERT_EQ(after.size(), before.size()) << "paused particles neither die nor move";
  EXPECT_EQ(after[0].position, before[0].position);

  ps->Play();
  // Without an argument Stop only ends the emission. The living particles run out, and the system
  // counts as playing until the last one is gone.
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
  // 0.5 s is a whole lifetime, so even the youngest particle dies within these frames.
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());

  ps->Play();
  Frames(2);
  // Clearing leaves nothing to wait for, so the system is stopped at once, without a frame.
  ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, PlayOnAwakeStartsInTheFirstFrameWithTheSettingsGivenMeanwhile) {
  for (bool playOnAwake : {true, false}) {
    SCOPED_TRACE(playOnAwake);
    // Built without MakeSystem because playOnAwake is the thing under test. The burst is set after
    // AddComponent and must still count, so the start may not happen before the first frame.
    auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    ps->main().playOnAwake = playOnAwake;
    ps->emission().rateOverTime = 0;
    ps->emission().bursts = {{0, 8, 1, 0.01f, 1}};
    Frames(1);
    EXPECT_EQ(ps->isPlaying(), playOnAwake);
    EXPECT_EQ(ps->particleCount(), playOnAwake ? 8 : 0);
    Object::DestroyImmediate(ps->gameObject());
  }
}

TEST_F(ParticleTest, StopActionRunsOnlyWhenTheSystemFinishes) {
  struct Case {
    const char* name;
    bool loop;
    ParticleSystemStopAction action;
    bool stopAfterAWhile;
    // The state expected after all frames. A disabled object is alive but inactive, a destroyed
    // one is neither.
    bool alive, active;
  };
  const Case cases[] = {
      {"looping never finishes", true, ParticleSystemStopAction::Destroy, false, true, true},
      {"looping stopped by hand", true, ParticleSystemStopAction::Destroy, true, false, false},
      {"one shot destroys", false, ParticleSystemStopAction::Destroy, false, false, false},
      {"one shot disables", false, ParticleSystemStopAction::Disable, false, true, false},
      {"one shot without action", false, ParticleSystemStopAction::None, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = MakeSystem();
    ps->main().duration = 0.2f;
    ps->main().loop = c.loop;
    ps->main().startLifetime = 0.1f;
    ps->main().stopAction = c.action;
    ps->emission().bursts = {{0, 4, 1, 0.01f, 1}};
    Ref<GameObject> go = ps->gameObject();
    ps->Play();
    // At 0.15 s the four particles, which live 0.1 s, are already gone, but the 0.2 s duration is
    // not over. An empty system alone must not trigger the action.
    Frames(3);
    ASSERT_TRUE(go.IsAlive()) << "not before the end";
    EXPECT_TRUE(go->activeSelf());
    // Stopping by hand ends a looping system for good, so its action runs once no particles are
    // left.
    if (c.stopAfterAWhile) ps->Stop();
    Frames(40);
    EXPECT_EQ(go.IsAlive(), c.alive);
    // After Destroy the handle reads as none and there is nothing to check or clean up.
    if (go) {
      EXPECT_EQ(go->activeSelf(), c.active);
      Object::DestroyImmediate(go.Get());
    }
  }
}

/// Records OnParticleCollision calls and the events the sending system reports for them.
struct HitLog : Behaviour {
  // One entry for each message, while events gets one for each particle that hit; a single message
  // can bring several events.
  std::vector<GameObject*> others;
  std::vector<ParticleCollisionEvent> events;
  void OnParticleCollision(GameObject* other) override {
    others.push_back(other);
    // On the system's own object the argument is the object hit; on the hit object it is the system's.
    ParticleSystem* ps = GetComponent<ParticleSystem>();
    // The branch below swaps the roles, because events are always asked of the system and named by
    // the object that was hit.
    GameObject* hit = other;
    if (!ps) {
      ps = other->GetComponent<ParticleSystem>();
      hit = gameObject();
    }
    // The events belong to the current step, so they are fetched inside the message and appended
    // to the running list.
    std::vector<ParticleCollisionEvent> step;
    ps->GetCollisionEvents(hit, step);
    events.insert(events.end(), step.begin(), step.end());
  }
};

/// A static ground box with its top at y = 0 and a system 2 m above it emitting straight down.
class ParticleCollisionTest : public ParticleTest {
 protected:
  ParticleCollisionTest() {
    ground = GameObject::Create("Ground");
    // A layer of its own lets the filter test mask out just the ground.
    ground->SetLayer(12);
    ground->transform()->SetPosition({0, -0.5f, 0});
    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    groundBox = ground->AddComponent<BoxCollider>(Vector3::zero, Vector3(10, 1, 10));
    groundLog = ground->AddComponent<HitLog>();
    ps = MakeSystem("Sparks", {0, 2, 0});
    ps->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // +z points down
    // 5 m/s over 2 m means the ground is reached after 0.4 s, or 8 frames.
    ps->main().startSpeed = 5;
    ps->main().startLifetime = 5;
    ps->shape().shapeType = ParticleSystemShapeType::Box;
    // No depth along the emission direction, so all particles start at the same height and land in
    // the same step. The 4 × 4 spread reaches 2 m to each side.
    ps->shape().scale = {4, 4, 0};
    ps->collision().enabled = true;
    // Without a bounce a particle comes to rest on the ground, which the tests for repeated hits
    // rely on.
    ps->collision().bounce = 0;
    systemLog = ps->gameObject()->AddComponent<HitLog>();
  }

  GameObject* ground = nullptr;
  BoxCollider* groundBox = nullptr;
  HitLog* groundLog = nullptr;
  ParticleSystem* ps = nullptr;
  HitLog* systemLog = nullptr;
};

TEST_F(ParticleCollisionTest, EachParticleHitIsReportedOnceToBothSides) {
  // A single particle straight below the system, so the hit must lie at the origin.
  ps->shape().enabled = false;
  ps->Emit(1);
  // 3 s, well past the hit at 0.4 s but within the 5 s lifetime, so the particle lies on the
  // ground for a long time and could report again.
  Frames(60);
  ASSERT_EQ(systemLog->others, std::vector<GameObject*>{ground}) << "a resting particle sends nothing more";
  ASSERT_EQ(groundLog->others, std::vector<GameObject*>{ps->gameObject()});
  for (HitLog* log : {systemLog, groundLog}) {
    ASSERT_EQ(log->events.size(), 1u);
    const ParticleCollisionEvent& e = log->events[0];
    ExpectNear(e.intersection, {0, 0, 0}, 1e-3f);
    ExpectNear(e.normal, {0, 1, 0}, 1e-4f);
    // The event holds the speed from before the hit; with no bounce the particle has none left
    // towards the ground afterwards.
    EXPECT_LT(e.velocity.y, -4.9f);
    EXPECT_EQ(e.colliderComponent, groundBox);
  }
  std::vector<Particle> p;
  ps->GetParticles(p);
  EXPECT_NEAR(ps->WorldPosition(p[0]).y, 0, 1e-2f) << "stopped on the surface";
}

TEST_F(ParticleCollisionTest, ParticlesHittingTogetherShareOneMessageWithAllTheirEvents) {
  ps->Emit(6);
  Frames(60);
  EXPECT_EQ(systemLog->others.size(), 1u) << "they land in the same step";
  EXPECT_EQ(groundLog->others.size(), 1u);
  // One message on each side, yet all six events are fetched from it.
  ASSERT_EQ(systemLog->events.size(), 6u);
  for (const ParticleCollisionEvent& e : systemLog->events) {
    EXPECT_NEAR(e.intersection.y, 0, 1e-3f);
    EXPECT_LE(std::abs(e.intersection.x), 2.0f);
  }
}

TEST_F(ParticleCollisionTest, OtherLayersAndDisabledCollisionLetParticlesThrough) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Every layer except 12, the ground's.
    if (pass == 0) ps->collision().collidesWith = ~(1 << 12);
    if (pass == 1) ps->collision().enabled = false;
    ps->Clear();
    ps->Emit(3);
    // 1.5 s at 5 m/s carry the particles from 2 m down to about -5.5 m, clearly below the ground
    // box.
    Frames(30);
    std::vector<Particle> p;
    ps->GetParticles(p);
    EXPECT_LT(ps->WorldPosition(p[0]).y, -1.0f);
  }
  EXPECT_TRUE(systemLog->others.empty());
  EXPECT_TRUE(groundLog->others.empty());
}

TEST_F(ParticleCollisionTest, BounceReflectsAndDampenSlows) {
  ps->shape().enabled = false;
  ps->collision().bounce = 1;
  ps->collision().dampen = 0.5f;
  ps->Emit(1);
  // One step after the hit, so the velocity read is the one left by the bounce.
  Frames(9);  // 0.45 s: hit at 0.4 s
  ASSERT_EQ(systemLog->events.size(), 1u);
  std::vector<Particle> p;
  ps->GetParticles(p);
  // Velocity is in the system's frame, whose +z points down.
  const Vector3 worldVelocity = ps->transform()->rotation() * p[0].velocity;
  // Full bounce turns the 5 m/s upwards and a dampen of 0.5 takes half of it, which leaves 2.5.
  ExpectNear(worldVelocity, {0, 2.5f, 0}, 1e-3f);
}

}  // namespace

namespace {

TEST(ParticleContentTest, TemplateFieldsReachTheModules) {
  World world;
  // Makes the type name in the template known, so it has to come before the template is used.
  RegisterFxTypes();
  auto tmpl = Template::Parse(R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
      "main": {"duration": 2, "loop": false, "startSpeed": 3, "startColor": [1, 0, 0, 1], "playOnAwake": false,
               "simulationSpace": 1, "stopAction": 2},
      "emission": {"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 12, "cycleCount": 2}]},
      "shape": {"shapeType": 0, "radius": 0.25},
      "collision": {"enabled": true, "collidesWith": 4096, "bounce": 0.5}}}]})",
                              "sparks test template");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  auto* ps = go->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->main().duration, 2);
  EXPECT_FALSE(ps->main().loop);
  EXPECT_EQ(ps->main().startColor, Color::red);
  // Enums are stored as numbers in the template: 1 is World here, 2 is Destroy for the stop action
  // and 0 is Sphere for the shape.
  EXPECT_EQ(ps->main().simulationSpace, ParticleSystemSimulationSpace::World);
  EXPECT_EQ(ps->main().stopAction, ParticleSystemStopAction::Destroy);
  ASSERT_EQ(ps->emission().bursts.size(), 1u);
  EXPECT_EQ(ps->emission().bursts[0].count, 12);
  EXPECT_EQ(ps->emission().bursts[0].cycleCount, 2);
  EXPECT_EQ(ps->shape().shapeType, ParticleSystemShapeType::Sphere);
  EXPECT_TRUE(ps->collision().enabled);
  // 4096 is 1 << 12, a mask with layer 12 alone.
  EXPECT_EQ(ps->collision().collidesWith, 4096);
  // The system would start in its first frame if the template's false had not arrived.
  world.RunFrame(0.05f);
  EXPECT_FALSE(ps->isPlaying()) << "playOnAwake came from the file";
}

}  // namespace
