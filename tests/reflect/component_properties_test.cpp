// Engine components reached by property name, as the parameter linker reaches them.
#include <gtest/gtest.h>

#include <any>
#include <functional>

#include "engine/content/content_event.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registry.h"
#include "engine/process/process_state.h"
#include "engine/reflect/reflect.h"

using namespace engine;

namespace {

// Types are found by text name, so SetUp registers them before a test looks anything up. SetUp
// runs once per test in the same process, which means the Register calls have to tolerate being
// repeated.
class ComponentProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    // Physics settings are put back explicitly beside the process reset, and again in TearDown so
    // that later tests start from the defaults.
    PhysicsSettings::ResetToDefaults();
    RegisterPhysicsTypes();
    RegisterFxTypes();
    RegisterCameraRigTypes();
    RegisterContentTypes();
  }
  void TearDown() override { PhysicsSettings::ResetToDefaults(); }

  // Goes through the registry by name instead of TypeOf, so a type that was not registered shows
  // up here under its name.
  static const TypeInfo& Type(const char* name) {
    const TypeInfo* t = TypeRegistry::Find(name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }

  World world;
};

}  // namespace

TEST_F(ComponentProperties, RigidbodyMassSetByNameChangesTheSimulatedBody) {
  GameObject* go = GameObject::Create("Crate");
  go->AddComponent<BoxCollider>();
  auto* body = go->AddComponent<Rigidbody>();
  const TypeInfo& t = Type("Rigidbody");
  // The component is handed over as a Component pointer, so the reflected setter has to get from
  // the base class to Rigidbody itself. The integer 0 is converted to false.
  ASSERT_TRUE(t.Set(static_cast<Component*>(body), "useGravity", 0));
  EXPECT_FALSE(body->useGravity());
  world.RunFrame(world.time().fixedDeltaTime);  // the body is in the simulation

  // Set after a frame has run, so the change must reach a body that already exists in the
  // simulation. The int is converted on the way in, and the any_cast would throw if Get returned
  // anything but a float.
  ASSERT_TRUE(t.Set(static_cast<Component*>(body), "mass", 4));
  EXPECT_EQ(std::any_cast<float>(t.Get(static_cast<const Component*>(body), "mass")), 4.0f);
  // An impulse of 4 moves a body of mass 4 at 1 m/s; a stored field alone would leave the
  // simulated body at mass 1 and give 4 m/s.
  body->AddForce(Vector3(4, 0, 0), ForceMode::Impulse);
  world.RunFrame(world.time().fixedDeltaTime);
  EXPECT_NEAR(body->velocity().x, 1.0f, 1e-4f);

  // No frame runs between this and the check, so the new velocity has to be readable at once.
  ASSERT_TRUE(t.Set(static_cast<Component*>(body), "velocity", Vector3(0, 2, 0)));
  EXPECT_NEAR(body->velocity().y, 2.0f, 1e-4f);
}

TEST_F(ComponentProperties, EngineComponentsExposeTheirSettingsByName) {
  GameObject* go = GameObject::Create("Rig");
  auto* box = go->AddComponent<BoxCollider>();
  auto* capsule = go->AddComponent<CapsuleCollider>();
  go->AddComponent<Rigidbody>();
  GameObject* other = GameObject::Create("Anchor");
  auto* hinge = go->AddComponent<HingeJoint>();
  auto* particles = go->AddComponent<ParticleSystem>();
  auto* rig = go->AddComponent<CameraRig>();
  struct Case {
    const char* type;
    Component* component;
    const char* name;
    // Several rows give a type that differs from the setting on purpose: 3 for a float height,
    // 2.0f for an integer direction, the double 64.0 for a particle count. They pass only if Set
    // converts.
    std::any value;
    // Reads the result through the component's own interface, so a mistake shared by Set and Get
    // cannot hide.
    std::function<bool()> took;
  };
  // The rows share one object but touch separate settings, apart from the Transform rows, where
  // each check reads only what its row has set. The eulerAngles row checks an effect: 90 degrees
  // about y turns forward onto right, compared with a tolerance because the rotation is computed
  // in floats.
  const Case cases[] = {
      {"BoxCollider", box, "isTrigger", true, [&] { return box->isTrigger(); }},
      {"BoxCollider", box, "enabled", false, [&] { return !box->enabled(); }},
      {"BoxCollider", box, "size", Vector3(2, 3, 4), [&] { return box->size() == Vector3(2, 3, 4); }},
      {"CapsuleCollider", capsule, "height", 3, [&] { return capsule->height() == 3.0f; }},
      {"CapsuleCollider", capsule, "direction", 2.0f, [&] { return capsule->direction() == 2; }},
      {"HingeJoint", hinge, "breakForce", 500, [&] { return hinge->breakForce() == 500.0f; }},
      {"HingeJoint", hinge, "breakTorque", 25.5, [&] { return hinge->breakTorque() == 25.5f; }},
      {"ParticleSystem", particles, "startSpeed", 12, [&] { return particles->main().startSpeed == 12.0f; }},
      {"ParticleSystem", particles, "maxParticles", 64.0, [&] { return particles->main().maxParticles == 64; }},
      {"ParticleSystem", particles, "loop", false, [&] { return !particles->main().loop; }},
      {"CameraRig", rig, "follow", other->transform(), [&] { return rig->follow() == other->transform(); }},
      {"CameraRig", rig, "cameraDistance", 8, [&] { return rig->cameraDistance == 8.0f; }},
      {"Transform", go->transform(), "position", Vector3(1, 2, 3), [&] { return go->transform()->position() == Vector3(1, 2, 3); }},
      {"Transform", go->transform(), "eulerAngles", Vector3(0, 90, 0),
       [&] { return Vector3::Distance(go->transform()->forward(), Vector3::right) < 1e-4f; }},
      {"Transform", go->transform(), "localScale", Vector3(2, 2, 2), [&] { return go->transform()->localScale() == Vector3(2, 2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.name);
    // A new capture per row ties any message to the row named in the trace.
    LogCapture cap;
    const TypeInfo& t = Type(c.type);
    EXPECT_TRUE(t.Set(c.component, c.name, c.value));
    EXPECT_TRUE(c.took());
    // Only presence is checked, as took has already confirmed the value.
    EXPECT_TRUE(t.Get(static_cast<const Component*>(c.component), c.name).has_value());
    // A successful Set or Get logs nothing at any level, even when the value was converted.
    EXPECT_TRUE(cap.Entries().empty());
  }

  // Game objects, and what cannot be set.
  const TypeInfo& object = Type("GameObject");
  EXPECT_TRUE(object.Set(other, "activeSelf", false));
  EXPECT_FALSE(other->activeSelf());
  // Opened after the permitted activeSelf change, so it holds the four refusals below and nothing
  // else.
  LogCapture cap;
  EXPECT_FALSE(object.Set(other, "activeInHierarchy", true));
  EXPECT_FALSE(Type("HingeJoint").Set(static_cast<Component*>(hinge), "currentForce", Vector3::one));
  EXPECT_FALSE(Type("ParticleSystem").Set(static_cast<Component*>(particles), "isPlaying", true));
  EXPECT_FALSE(Type("Rigidbody").Set(static_cast<Component*>(go->GetComponent<Rigidbody>()), "heft", 1));
  // The three are activeInHierarchy, currentForce and isPlaying. They exist but have no setter,
  // which is reported differently from the unknown name heft.
  EXPECT_EQ(cap.Count(LogLevel::Error, "it is read-only"), 3);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Rigidbody has no field 'heft'"), 1);
}
