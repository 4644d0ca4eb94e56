// Object health, the contact sources (solid, trigger, ray, particle) and the reactors they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/kit/collision_health_controller.h"
#include "game/kit/collision_material_controller.h"
#include "game/kit/object_collision_physics.h"
#include "game/kit/object_health_controller.h"
#include "game/kit/object_particle_physics.h"
#include "game/kit/object_raycast_physics.h"

using namespace engine;
using namespace game;

namespace {

/// Every event of a health controller as text, in the order raised, with the value `health` held then.
struct HealthTrace {
  std::vector<std::string> log;
  // The handlers keep this trace and the controller by reference, so both must outlive the raises.
  // Reading health inside the handler shows whether the event came before or after the store:
  // "changed 100>0 at 100" means the old value was still in place.
  void Watch(ObjectHealthController& h) {
    h.OnHealthChanged.AddListener([this, &h](float a, float b) { log.push_back(fmt::format("changed {}>{} at {}", a, b, h.health)); });
    h.OnMaxHealthChanged.AddListener([this](float a, float b) { log.push_back(fmt::format("max {}>{}", a, b)); });
    h.OnHealthIncreased.AddListener([this] { log.push_back("increased"); });
    h.OnHealthDecreased.AddListener([this] { log.push_back("decreased"); });
    h.OnDeath.AddListener([this] { log.push_back("death"); });
    h.OnResurrect.AddListener([this] { log.push_back("resurrect"); });
  }
};

/// Enter and exit events of a source as "enter <collider>" / "exit <collider>".
struct ContactTrace {
  std::vector<std::string> events;
  // Filled by enter events only, so the data of the last enter can still be read after that
  // contact has ended.
  CollisionData lastEnter;
  // The collider is a reference that tests false once its object is destroyed. An exit then reads
  // "exit gone", while an exit of a living collider gives its name.
  void Watch(ObjectCollisionPhysics& source) {
    source.OnCollisionEnterEvent.AddListener([this](CollisionData d) {
      lastEnter = d;
      events.push_back("enter " + (d.OtherCollider ? d.OtherCollider->name() : std::string("none")));
    });
    source.OnCollisionExitEvent.AddListener([this](CollisionData d) {
      events.push_back("exit " + (d.OtherCollider ? d.OtherCollider->name() : std::string("gone")));
    });
  }
};

class Contacts : public ::testing::Test {
 protected:
  // The settings are reached through a static call and so are shared between tests. Resetting them
  // here and in the destructor keeps one test's changes from reaching the next.
  Contacts() { PhysicsSettings::ResetToDefaults(); }
  ~Contacts() override { PhysicsSettings::ResetToDefaults(); }
  void Steps(int n) {
    // Each frame lasts exactly one fixed time step, so n frames stand for n physics steps.
    for (int i = 0; i < n; ++i) world.RunFrame(world.time().fixedDeltaTime);
  }
  // The collider is centred on pos. A box of height 1 at y -0.5 therefore has its top face at y 0,
  // which the ground boxes below rely on.
  GameObject* Box(const char* name, Vector3 pos, Vector3 size = Vector3::one) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>(Vector3::zero, size);
    return go;
  }
  World world;
};

}  // namespace

TEST(ObjectHealth, WritesClampAndRaiseEventsInOrderWhileTheOldValueIsHeld) {
  struct Case {
    float start, written, health;
    std::vector<std::string> events;
  };
  // Columns are start, written value, resulting health and events. The write is clamped to 0..100
  // before it is compared with the old value: 150 becomes 100, equals the start and raises
  // nothing, while -5 becomes 0 and is reported as 100>0. Death and resurrect are raised only when
  // zero is reached or left, between the change and the direction event.
  const Case cases[] = {
      {100, 150, 100, {}},
      {100, 100, 100, {}},
      {100, -5, 0, {"changed 100>0 at 100", "death", "decreased"}},
      {0, 10, 10, {"changed 0>10 at 0", "resurrect", "increased"}},
      {50, 60, 60, {"changed 50>60 at 50", "increased"}},
      {50, 20, 20, {"changed 50>20 at 50", "decreased"}},
  };
  World world;
  for (const Case& c : cases) {
    auto* h = GameObject::Create("Health")->AddComponent<ObjectHealthController>();
    // Written straight to the field, before the trace is attached, so that setting up the start
    // value leaves no event in the log.
    h->health = c.start;
    HealthTrace trace;
    trace.Watch(*h);
    h->SetHealth(c.written);
    EXPECT_FLOAT_EQ(h->health, c.health) << c.start << " written " << c.written;
    EXPECT_EQ(trace.log, c.events) << c.start << " written " << c.written;
  }
}

TEST(ObjectHealth, LoweringTheMaximumPullsHealthUnderItAndZeroMaximumReadsZero) {
  World world;
  auto* h = GameObject::Create("Health")->AddComponent<ObjectHealthController>();
  h->health = 70;
  HealthTrace trace;
  trace.Watch(*h);
  // The maximum starts at 100 and its own event comes first. Health is then pulled from 70 to 40
  // with the same events as a direct write.
  h->SetMaxHealth(40);
  EXPECT_EQ(trace.log, (std::vector<std::string>{"max 100>40", "changed 70>40 at 70", "decreased"}));
  EXPECT_FLOAT_EQ(h->NormalizedHealth(), 1.0f);
  trace.log.clear();
  // A negative maximum is kept as 0. That drags health from 40 to 0, so death is raised here too.
  h->SetMaxHealth(-3);
  EXPECT_EQ(trace.log, (std::vector<std::string>{"max 40>0", "changed 40>0 at 40", "death", "decreased"}));
  EXPECT_EQ(h->NormalizedHealth(), 0.0f) << "no division by a zero maximum";
  h->SetMaxHealth(80);
  h->SetFullHealth();
  EXPECT_FLOAT_EQ(h->health, 80);
}

TEST_F(Contacts, SolidSourceHoldsARecordPerContactRefreshedEachStepAndDropsDestroyedColliders) {
  GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  auto* source = ground->AddComponent<ObjectColliderPhysics>();
  ContactTrace trace;
  trace.Watch(*source);
  GameObject* ball = GameObject::Create("Ball");
  // With a radius of 0.5 the ball starts 0.1 above the ground's top face, and the steps below give
  // it time to fall and settle.
  ball->transform()->SetPosition({1, 0.6f, 2});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  Steps(40);
  ASSERT_EQ(trace.events, std::vector<std::string>{"enter Ball"});
  ASSERT_TRUE(source->IsColliding());
  const CollisionData* held = source->Find(ball->GetComponent<Collider>());
  ASSERT_NE(held, nullptr);
  EXPECT_NEAR(held->Point.y, 0, 0.05f) << "the ball rests on the top face";
  EXPECT_NEAR(held->Point.x, 1, 0.05f);
  // Distance runs from the source's own position to the contact point, not between the surfaces:
  // from (0, -0.5, 0) to about (1, 0, 2) it is the root of 5.25, near 2.29.
  EXPECT_NEAR(held->Distance, Vector3::Distance(ground->transform()->position(), held->Point), 1e-4f);

  // A second ball touching while the first stays: one record each.
  GameObject* other = GameObject::Create("Other");
  other->transform()->SetPosition({-2, 0.6f, 0});
  other->AddComponent<SphereCollider>();
  other->AddComponent<Rigidbody>();
  Steps(20);
  EXPECT_EQ(source->Collisions.size(), 2u);

  Object::Destroy(ball);
  Steps(2);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"enter Ball", "enter Other", "exit gone"}))
      << "a destroyed collider leaves with its last record";
  ASSERT_EQ(source->Collisions.size(), 1u);
  // This contact ends by moving apart. The collider still exists, so the exit can name it, unlike
  // the destroyed ball's.
  other->GetComponent<Rigidbody>()->MovePosition({-2, 5, 0});
  Steps(3);
  EXPECT_EQ(trace.events.back(), "exit Other");
  EXPECT_FALSE(source->IsColliding());
}

TEST_F(Contacts, TriggerSourceFillsFromTheClosestPointOrItsRayAndExitsDisabledAndDestroyedColliders) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
  zone->GetComponent<Collider>()->SetIsTrigger(true);
  auto* source = zone->AddComponent<ObjectTriggerPhysics>();
  ContactTrace trace;
  trace.Watch(*source);
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({1, 0, 1.5f});
  auto* sphere = ball->AddComponent<SphereCollider>();
  // A kinematic body is not pulled down by gravity, so the ball stays where the test puts it.
  ball->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Steps(2);
  ASSERT_EQ(trace.events, std::vector<std::string>{"enter Ball"});
  // With no ray distance set, the contact point is the collider's point closest to the zone's
  // position, the origin. The ball's centre is about 1.80 away, so less the radius of 0.5 the
  // distance is about 1.30.
  const Vector3 expected = sphere->ClosestPoint(Vector3::zero);
  EXPECT_LT(Vector3::Distance(trace.lastEnter.Point, expected), 1e-3f);
  EXPECT_NEAR(trace.lastEnter.Distance, expected.magnitude(), 1e-3f);
  EXPECT_EQ(trace.lastEnter.Normal, Vector3(0, 0, -1)) << "the negated forward axis";

  // With a ray: the ray along forward hits the ball's near face.
  source->RaycastDistance = 10;
  ball->transform()->SetPosition({0, 0, 1.5f});
  // The move was written to the transform; this hands it to the physics before the step, so the
  // ray meets the ball at its new place.
  Physics::SyncTransforms();
  Steps(1);
  // The contact is the one entered before, so no second enter is raised and lastEnter keeps the
  // old point. The new values have to be read from the held record.
  const CollisionData* held = source->Find(sphere);
  ASSERT_NE(held, nullptr);
  // The centre at z 1.5 less the radius 0.5 puts the near face at z 1, which is also its distance
  // from the zone's centre.
  EXPECT_NEAR(held->Point.z, 1.0f, 1e-3f);
  EXPECT_NEAR(held->Distance, 1.0f, 1e-3f);
  EXPECT_NEAR(held->Normal.z, -1.0f, 1e-3f);

  sphere->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"enter Ball", "exit Ball"})) << "a disabled collider exits at the next step";
  EXPECT_FALSE(source->IsColliding());
  sphere->SetEnabled(true);
  Steps(2);
  ASSERT_EQ(trace.events.back(), "enter Ball");
  Object::Destroy(ball);
  Steps(2);
  EXPECT_EQ(trace.events.back(), "exit gone");
  EXPECT_FALSE(source->IsColliding());
  EXPECT_EQ(trace.events.size(), 4u) << "no second exit from the physics for the same contact";

  // A held contact the physics no longer reports on (its collider switched off unseen) ends at the next step.
  GameObject* ghost = Box("Ghost", {0, 0, 0});
  auto* ghostCollider = ghost->GetComponent<Collider>();
  // Both callbacks are called by hand with no world step between them, so the physics has no
  // chance to report the exit. FixedUpdate has to notice the disabled collider by itself.
  source->OnTriggerEnter(ghostCollider);
  ghostCollider->SetEnabled(false);
  source->FixedUpdate();
  EXPECT_EQ(trace.events.back(), "exit Ghost");
  // The colliders dropped by a step are gathered in this list, which still holds them after the
  // step.
  ASSERT_EQ(source->UnusedColliders.size(), 1u);
  EXPECT_EQ(source->UnusedColliders[0].Get(), ghostCollider);
  EXPECT_FALSE(source->IsColliding());
}

TEST_F(Contacts, RaySourceSwitchesFromOneHitToTheNextAndExitsWhenNothingIsHit) {
  GameObject* caster = GameObject::Create("Caster");
  auto* ray = caster->AddComponent<ObjectRaycastPhysics>();
  GameObject* shotGo = GameObject::Create("Shot");
  ray->HitShot = Ref<Transform>(shotGo->transform());
  ray->DirectionMode = HitDirectionMode::Reflect;
  ContactTrace trace;
  trace.Watch(*ray);
  GameObject* a = Box("A", {0, 0, 5});
  GameObject* b = Box("B", {0, 0, 8});
  Steps(2);
  EXPECT_EQ(trace.events, std::vector<std::string>{"enter A"});
  // Box A is centred at z 5 with half a depth of 0.5, so its near face is at 4.5. B stands behind
  // it and is not reported.
  EXPECT_NEAR(ray->Distance(), 4.5f, 1e-3f);
  EXPECT_TRUE(shotGo->activeSelf());
  EXPECT_NEAR(shotGo->transform()->position().z, 4.5f, 1e-3f);
  EXPECT_NEAR(shotGo->transform()->forward().z, -1.0f, 1e-3f) << "forward reflected about the face normal";

  // With A inactive the same ray reaches B. Both events fall in one step, and A's exit must come
  // before B's enter.
  a->SetActive(false);
  Steps(1);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
  b->SetActive(false);
  Steps(1);
  EXPECT_EQ(trace.events.back(), "exit B");
  EXPECT_FALSE(ray->IsColliding());
  EXPECT_FALSE(shotGo->activeSelf()) << "the marker hides with nothing hit";
  // Without a hit the distance reads as the full reach, not as 0 or as the 7.5 measured to B.
  EXPECT_FLOAT_EQ(ray->Distance(), ray->MaxDistance);
}

TEST_F(Contacts, TrackedRayCastsOnlyAlongMovementAndZeroMovementIsNoHit) {
  GameObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 0.5f});
  GameObject* caster = GameObject::Create("Bullet");
  auto* ray = caster->AddComponent<ObjectRaycastPhysics>();
  ray->Mode = CastMode::TrackDeltaPosition;
  ContactTrace trace;
  trace.Watch(*ray);
  Steps(3);
  EXPECT_TRUE(trace.events.empty()) << "standing still casts nothing, though the wall is ahead";
  // The wall is 0.5 deep around z 5, so its near face is at 4.75. Moving from 0 to 3 stays short
  // of it; moving from 3 to 6 in one step passes through it.
  caster->transform()->SetPosition({0, 0, 3});
  Steps(1);
  EXPECT_TRUE(trace.events.empty()) << "the move stopped short of the wall";
  caster->transform()->SetPosition({0, 0, 6});
  Steps(1);
  ASSERT_EQ(trace.events, std::vector<std::string>{"enter Wall"});
  EXPECT_NEAR(trace.lastEnter.Point.z, 4.75f, 1e-3f);
  // 4.75 less the starting z of 3 gives 1.75.
  EXPECT_NEAR(trace.lastEnter.Distance, 1.75f, 1e-3f) << "measured from where the step began";
  Steps(1);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"enter Wall", "exit Wall"})) << "no movement ends the held hit";
  (void)wall;
}

TEST_F(Contacts, ParticleSourceRaisesAnEnterPerParticleHitAndHoldsNothing) {
  GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* fx = GameObject::Create("Sparks");
  fx->transform()->SetPosition({0, 2, 0});
  // Turning 90 degrees about x points forward straight down, and with the shape off the particles
  // leave along it towards the ground.
  fx->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->main().playOnAwake = false;
  ps->main().startSpeed = 5;
  ps->main().startLifetime = 5;
  // No emission over time and no play on awake leave the two particles from Emit as the only ones,
  // so exactly two enters are expected.
  ps->emission().rateOverTime = 0;
  ps->shape().enabled = false;
  ps->collision().enabled = true;
  ps->collision().bounce = 0;
  auto* source = fx->AddComponent<ObjectParticlePhysics>();
  ContactTrace trace;
  trace.Watch(*source);
  Steps(1);
  ps->Emit(2);
  // Sixty frames of 0.05 make 3 seconds. The fall of 2 units at speed 5 takes about 0.4 seconds,
  // and the lifetime of 5 seconds is not reached, so no particle ends by age before or after its
  // hit.
  for (int i = 0; i < 60; ++i) world.RunFrame(0.05f);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"enter Ground", "enter Ground"}));
  EXPECT_NEAR(trace.lastEnter.Point.y, 0, 1e-3f);
  EXPECT_EQ(trace.lastEnter.Normal, Vector3::zero);
  EXPECT_EQ(trace.lastEnter.Distance, 0);
  EXPECT_FALSE(source->IsColliding());
  (void)ground;
}

TEST_F(Contacts, HealthOnContactOncePerHitOrEveryStepWhileHeld) {
  GameObject* npc = GameObject::Create("Npc");
  auto* health = npc->AddComponent<ObjectHealthController>();
  GameObject* limb = Box("Limb", {0, 0, 0});
  // The limb has a collider but no health of its own, so the controller can find health only by
  // going up to the parent.
  limb->transform()->SetParent(npc->transform());
  GameObject* rock = Box("Rock", {5, 0, 0});  // no health anywhere above it

  auto* hurt = GameObject::Create("Lava")->AddComponent<CollisionHealthController>();
  hurt->HealthDelta = -10;
  CollisionData onLimb{{}, 0, {}, Ref<Collider>(limb->GetComponent<Collider>())};
  CollisionData onRock{{}, 0, {}, Ref<Collider>(rock->GetComponent<Collider>())};
  hurt->SetHealth(onRock);
  EXPECT_FALSE(hurt->cachedController) << "nothing to hurt: nothing cached";
  hurt->SetHealth(onLimb);
  // The repeat must count although the controller is now cached: 100 - 10 - 10 = 80.
  hurt->SetHealth(onLimb);
  EXPECT_FLOAT_EQ(health->health, 80) << "the nearest ancestor's health, once per hit";
  EXPECT_EQ(hurt->cachedController.Get(), health);

  // Held contacts lose health every physics step, scaled by the world time scale.
  hurt->AddCollision(onLimb);
  hurt->AddCollision(onLimb);
  hurt->AddCollision(onRock);
  // Adding the limb twice gives one entry and the rock, having no health, gives none. Otherwise
  // the step below would hurt the same health twice.
  ASSERT_EQ(hurt->healthControllers.size(), 1u);
  Time::SetTimeScale(0.5f);
  // The loss is -10 * 0.5 = -5, from 80 to 75. The length of the physics step plays no part in it.
  hurt->FixedUpdate();
  EXPECT_FLOAT_EQ(health->health, 75);
  hurt->RemoveCollision(onLimb);
  hurt->FixedUpdate();
  EXPECT_FLOAT_EQ(health->health, 75);

  // A held contact whose object is destroyed is skipped; the cached one is looked up again.
  hurt->AddCollision(onLimb);
  Object::DestroyImmediate(npc);
  hurt->FixedUpdate();
  // The step also removes the dead entry, since RemoveCollision was not called for it.
  EXPECT_TRUE(hurt->healthControllers.empty());
  // The limb was destroyed with its parent, so the collider in onLimb is gone as well. The lookup
  // finds nothing, and the earlier cached controller must not remain.
  hurt->SetHealth(onLimb);
  EXPECT_FALSE(hurt->cachedController);
  Time::SetTimeScale(1);
}

TEST_F(Contacts, MaterialEventsFollowThePhysicsMaterialNameWithoutItsInstanceSuffix) {
  GameObject* probe = GameObject::Create("Probe");
  auto* reactor = probe->AddComponent<CollisionMaterialController>();
  std::vector<std::string> raised;
  for (const char* name : {"Metal", "Wood"}) {
    MaterialEvent e;
    e.name = name;
    // The name is captured as a pointer to a string literal, so it stays valid after the loop has
    // ended.
    e.OnCollide.AddListener([&raised, name] { raised.push_back(name); });
    reactor->MaterialEvents.push_back(std::move(e));
  }
  reactor->Awake();
  GameObject* plate = Box("Plate", {0, 0, 0});
  auto* plateCollider = plate->GetComponent<Collider>();
  CollisionData hit{{}, 0, {}, Ref<Collider>(plateCollider)};

  struct Step {
    const char* material;
    bool everyCollision;
    // The running total after the step, not only what the step adds.
    std::vector<std::string> raised;
  };
  // The first row strips the suffix, so the second sees the same material and raises nothing.
  // Stone has no event of its own and adds nothing either. In the last row the material is
  // unchanged, and only InvokeEveryCollision makes it raise again.
  const Step steps[] = {
      {"Metal (Instance)", false, {"Metal"}},
      {"Metal", false, {"Metal"}},
      {"Wood", false, {"Metal", "Wood"}},
      {"Stone", false, {"Metal", "Wood"}},
      {"Metal", true, {"Metal", "Wood", "Metal"}},
      {"Metal", true, {"Metal", "Wood", "Metal", "Metal"}},
  };
  for (const Step& s : steps) {
    reactor->InvokeEveryCollision = s.everyCollision;
    plateCollider->SetMaterial(s.material);
    reactor->UpdateMaterial(hit);
    EXPECT_EQ(raised, s.raised) << s.material;
  }
  EXPECT_EQ(reactor->Material(), "Metal");
}
