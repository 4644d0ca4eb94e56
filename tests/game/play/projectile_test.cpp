// Projectiles: the per-step sphere sweep, where the impact lands, the hand-over of the hit collider to
// the hit router, and the lifetime of a shot that meets nothing.
#include <gtest/gtest.h>

#include "engine/content/instantiate.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/character_controller.h"
#include "game/npc/i_targetable.h"
#include "game/play/arrow_flying.h"
#include "game/play/instantiate_prefab_on_destroy.h"
#include "game/play/vexor_projectile_script.h"
#include "tests/game/play/shot_fixture.h"

using namespace engine;

namespace game::test {
namespace {

// Fires shots at walls built in code and checks where the impact appears, whether the router is
// called and when the shot is removed. A test places its walls, makes a shot, runs fixed steps of
// 0.02 s and then looks for the spawned impact by name. Because the lookup is by name, marks and
// walls must be destroyed between cases. The router's call counter is static and is reset before
// the shots whose calls are counted. The last tests cover effects spawned on destruction and an
// arrow's flight.
struct Projectiles : Shots {
  std::shared_ptr<Template> impact = Template::Parse(R"({"name": "Impact"})", "impact");

  /// A bare shot at `at` moving with `velocity`, sweeping a sphere of `radius`.
  VexorProjectileScript* Shot(Vector3 at, Vector3 velocity, float radius = 0.1f, bool gravity = false) {
    // Gravity is off unless asked for, which keeps the path straight and the expected impact
    // exact.
    GameObject* go = GameObject::Create("Shot");
    go->transform()->SetPosition(at);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(gravity);
    body->SetVelocity(velocity);
    auto* shot = go->AddComponent<VexorProjectileScript>();
    shot->impactParticle = AssetRef<Template>(impact, "Tests/Impact");
    shot->colliderRadius = radius;
    return shot;
  }
};

// The impact is expected 0.15 in front of the surface that was hit, measured from the face and not
// from the wall's centre. A wall at z 5 that is 1 thick has its face at 4.5, so the mark belongs
// at 4.35.
TEST_F(Projectiles, TheSweepStopsAtTheFirstColliderOnItsPathOffTheSurface) {
  struct Case {
    const char* what;
    float speed;  // metres a second; one 0.02 s step sweeps speed / 50
    std::vector<std::pair<float, float>> walls;  // centre z, thickness
    float impactZ;
    float moverZ = -1;  // a character's movement capsule standing there; none when negative
  };
  // Speeds are chosen by the length of a step: 300 sweeps 6 m, past the wall at 5; 600 sweeps 12
  // m, over a wall only 0.02 thick; 50 sweeps 1 m, so the face at 2.5 is met in the third step.
  // The two-wall case lists the farther wall first, so taking the first one created would fail.
  const Case cases[] = {
      {"a wall within one step", 300, {{5, 1}}, 4.5f - 0.15f},
      {"a wall behind a character's movement capsule", 300, {{5, 1}}, 4.5f - 0.15f, 3},
      {"a thin wall the shot would pass in one step", 600, {{3, 0.02f}}, 2.99f - 0.15f},
      {"the nearer of two walls in the same step", 400, {{5, 1}, {3, 1}}, 2.5f - 0.15f},
      {"a wall several steps away", 50, {{3, 1}}, 2.5f - 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GameObject*> walls;
    for (auto [z, thick] : c.walls) walls.push_back(Wall("Default", {0, 0, z}, {4, 4, thick}));
    if (c.moverZ >= 0) {
      // The mover joins the list of walls, so the cleanup at the end of the case removes it as
      // well.
      walls.push_back(GameObject::Create("Mover"));
      walls.back()->transform()->SetPosition({0, -1, c.moverZ});
      walls.back()->AddComponent<CharacterController>();
    }
    // A reference that reads as null once the object is destroyed, so the shot can be asked about
    // after its removal; a plain pointer would dangle.
    Ref<GameObject> shot(Shot(Vector3::zero, {0, 0, c.speed})->gameObject());
    RecordingRouter::calls = 0;
    // Ends as soon as the shot is gone. The limit of 20 steps keeps a shot that misses from
    // running on, and the check below then reports it.
    for (int i = 0; i < 20 && shot.Get(); ++i) Steps(1);
    EXPECT_EQ(shot.Get(), nullptr) << "the shot is removed at its hit";
    GameObject* mark = GameObject::Find("Impact (Clone)");
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->transform()->position().z, c.impactZ, 1e-3f);
    EXPECT_NEAR(mark->transform()->position().x, 0, 1e-3f);
    // The wall's face looks back along -z, so the mark's up axis must point there too.
    EXPECT_NEAR((mark->transform()->rotation() * Vector3::up).z, -1, 1e-3f) << "turned up onto the normal";
    EXPECT_EQ(RouterCalls(), 1);
    Object::DestroyImmediate(mark);
    for (GameObject* w : walls) Object::DestroyImmediate(w);
  }
}

TEST_F(Projectiles, EveryHitGoesToTheRouterWhateverItsLayerAndNoneWithoutAHub) {
  struct Case {
    const char* layer;
    bool hub;
  };
  // The case without a hub has to stay last: destroying the hub is not undone, so later cases
  // would run without one as well.
  const Case cases[] = {{"RagdollDummy", true}, {"RagdollParts", true}, {"NonNPC", true},
                        {"Default", true},      {"Draggable", true},    {"RagdollParts", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + (c.hub ? "" : ", no game manager"));
    if (!c.hub) Object::DestroyImmediate(hub->gameObject());
    GameObject* wall = Wall(c.layer, {0, 0, 2}, {2, 2, 0.5f});
    Ref<GameObject> shot(Shot(Vector3::zero, {0, 0, 100})->gameObject());
    RecordingRouter::calls = 0;
    // At 100 m/s a step sweeps 2 m, enough to reach the face at 1.75.
    Steps(2);
    EXPECT_EQ(shot.Get(), nullptr);
    EXPECT_EQ(RouterCalls(), c.hub ? 1 : 0);
    GameObject* mark = GameObject::Find("Impact (Clone)");
    EXPECT_NE(mark, nullptr) << "the impact shows either way";
    if (mark) Object::DestroyImmediate(mark);
    Object::DestroyImmediate(wall);
  }
}

TEST_F(Projectiles, TriggersAndWhatTheShotStartsInsideAreNotHit) {
  GameObject* trigger = Wall("RagdollDummy", {0, 0, 1}, {2, 2, 0.5f}, "Trigger");
  // The trigger lies between the shot and the far wall, so reporting it would put the impact near
  // z 0.75 instead of 2.6.
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Wall("Default", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, "Around");  // the shot starts inside it
  Wall("Default", {0, 0, 3}, {2, 2, 0.5f});
  Shot(Vector3::zero, {0, 0, 100});
  Steps(3);
  GameObject* mark = GameObject::Find("Impact (Clone)");
  ASSERT_NE(mark, nullptr);
  // The far wall's face is at 3 - 0.25 = 2.75, and the mark sits 0.15 before it.
  EXPECT_NEAR(mark->transform()->position().z, 2.75f - 0.15f, 1e-3f);
}

TEST_F(Projectiles, AFallingShotHitsTheFloorAndAShotAtRestLivesFiveSeconds) {
  // Falling onto a floor: the first steps of a new shot are swept too, from where it was made.
  Wall("Default", {0, -0.35f, 0}, {2, 0.1f, 2});
  Shot(Vector3::zero, {0, -10, 0}, 0.1f, true);
  Steps(2);
  GameObject* mark = GameObject::Find("Impact (Clone)");
  ASSERT_NE(mark, nullptr);
  // The floor's top is at -0.35 + 0.05 = -0.3, and the mark stands 0.15 above it.
  EXPECT_NEAR(mark->transform()->position().y, -0.3f + 0.15f, 1e-3f);
  Object::DestroyImmediate(mark);

  // A shot at rest next to a wall keeps its pose, meets nothing and goes when its time is up.
  Wall("Default", {0, 5, 0.2f}, {1, 1, 0.1f});
  VexorProjectileScript* resting = Shot({0, 5, 0}, Vector3::zero);
  // Without gravity or contact forces acting on it, the body leaves the pose to the script, so a
  // turn seen later would come from there.
  resting->GetComponent<Rigidbody>()->SetIsKinematic(true);
  const Quaternion pose = Quaternion::Euler(0, 30, 0);
  resting->transform()->SetRotation(pose);
  Ref<GameObject> shot(resting->gameObject());
  // 249 steps of 0.02 s make 4.98 s, just under the limit; three more make 5.04 s, just over it.
  Steps(249);
  ASSERT_NE(shot.Get(), nullptr) << "alive before 5 s";
  EXPECT_NEAR(((shot.Get()->transform()->rotation() * Vector3::forward) - (pose * Vector3::forward)).magnitude(), 0, 1e-4f);
  Steps(3);
  EXPECT_EQ(shot.Get(), nullptr);
  EXPECT_EQ(GameObject::Find("Impact (Clone)"), nullptr);
}

TEST_F(Projectiles, TheShippedShotsCarryTheirFlightEffectAndLeaveTrailsBehindOnImpact) {
  // Runs over the hub's own list, so a projectile added there is checked without a change here.
  for (const auto& entry : hub->projectiles) {
    auto tmpl = entry.Get();
    ASSERT_NE(tmpl, nullptr) << entry.path();
    SCOPED_TRACE(tmpl->name());
    GameObject* wall = Wall("Default", {0, 0, 1.5f}, {2, 2, 0.5f});
    GameObject* go = Instantiate(tmpl, Vector3::zero, Quaternion::identity);
    auto* shot = go->GetComponent<VexorProjectileScript>();
    ASSERT_NE(shot, nullptr);
    // Init comes before SetScale, because the flight effect must exist for the scale to reach it.
    shot->Init();
    shot->SetScale({0.25f, 0.25f, 0.25f});
    GameObject* flight = shot->projectileParticleInstance.Get();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->transform()->parent(), go->transform());
    EXPECT_NEAR(flight->transform()->localScale().x, 0.25f, 1e-5f);
    go->GetComponent<Rigidbody>()->SetVelocity({0, 0, 45});
    Ref<GameObject> ref(go);
    // At 45 m/s a step covers 0.9 m, so the face at 1.25 is met in the second step.
    Steps(2);
    EXPECT_EQ(ref.Get(), nullptr);
    GameObject* trail = GameObject::Find("Trail");
    ASSERT_NE(trail, nullptr) << "the trail stays behind";
    // No parent means the trail was detached before the shot was destroyed; as a child it would
    // have gone with it.
    EXPECT_EQ(trail->transform()->parent(), nullptr);
    // The next shipped shot must leave its own trail, not be credited with this one.
    Object::DestroyImmediate(trail);
    Object::DestroyImmediate(wall);
  }
}

TEST_F(Projectiles, AnEffectSpawnsOnDestroyInPlayButNotWhenItsSceneUnloads) {
  auto spawn = Template::Parse(R"({"name": "Spawned"})", "spawned");
  auto make = [&](const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({1, 2, 3});
    go->AddComponent<InstantiatePrefabOnDestroy>()->prefabToInstantiate = AssetRef<Template>(spawn, "Tests/Spawned");
    return go;
  };
  // Destroying a single object during play must spawn the effect at that object's place. The step
  // before lets the object live through a frame first, and the step after lets the deferred
  // destruction happen.
  GameObject* played = make("Played");
  Steps(1);
  Object::Destroy(played);
  Steps(1);
  GameObject* spawned = GameObject::Find("Spawned (Clone)");
  ASSERT_NE(spawned, nullptr);
  EXPECT_NEAR(spawned->transform()->position().y, 2, 1e-5f);
  Object::DestroyImmediate(spawned);

  make("Unloaded");
  Steps(1);
  // Removes the same kind of object by clearing its whole scene, where a spawned effect would be
  // left behind in a scene being emptied.
  world.DestroySceneObjects(world.activeScene());
  EXPECT_EQ(GameObject::Find("Spawned (Clone)"), nullptr);
}

// The least that counts as a target: it names its object, has no passport, and its hit routine
// finishes without doing anything.
struct Target : Behaviour, ITargetable {
  GameObject* GetGameObject() override { return gameObject(); }
  std::shared_ptr<EquipmentPassport> GetPassport() override { return nullptr; }
  Routine GetHit(int, Vector3, float, bool) override { co_return; }
};

TEST_F(Projectiles, AnArrowFliesBackwardAlongItsOwnAxisNoseOnItsPathAndStopsWhereItIsEmbedded) {
  GameObject* go = GameObject::Create("Arrow");
  go->transform()->SetPositionAndRotation({0, 2, 0}, Quaternion::Euler(0, 90, 0));  // its back faces -x
  auto* body = go->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  auto* arrow = go->AddComponent<ArrowFlying>();
  arrow->shootforce = 3000;  // one step's force: 3000 N x 0.02 s on 1 kg is 60 m/s
  GameObject* aim = GameObject::Create("Aim");
  Target* target = aim->AddComponent<Target>();
  arrow->Shot(hub->gameObject(), aim);
  EXPECT_TRUE(arrow->isFlying);
  EXPECT_FALSE(body->isKinematic());
  // The arrow finds the targetable component on the aimed-at object by itself; only the object is
  // passed in.
  EXPECT_EQ(arrow->Target(), target);
  Steps(10);
  const Vector3 v = body->velocity();
  EXPECT_LT(v.x, -50) << "launched along the arrow's own -z, world -x here";
  EXPECT_LT(v.y, 0) << "gravity bends the path";
  // The angle of the path from the horizontal, in degrees. After 0.2 s of ordinary gravity the
  // arrow falls at about 2 m/s against 60 forward, which is about 1.9 degrees, so an arrow that
  // stayed level would miss the 0.5 tolerance.
  const float pitch = -std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f;
  const Quaternion want = Quaternion::Euler(pitch, 90, 0);
  EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), want), 0.5f) << "the nose follows the flight path";
  arrow->Embed();
  // Read after embedding, so movement in the ten steps that follow would show.
  const Vector3 at = go->transform()->position();
  Steps(10);
  EXPECT_LT((go->transform()->position() - at).magnitude(), 1e-4f);
  EXPECT_FALSE(body->useGravity());

  // The arrow still holds the target of its first shot here, so the new shot has to clear it. It
  // also has no shooter.
  arrow->Shot(nullptr, GameObject::Create("Bare"));
  EXPECT_EQ(arrow->Target(), nullptr) << "a target without a targetable component is none";
}

}  // namespace
}  // namespace game::test
