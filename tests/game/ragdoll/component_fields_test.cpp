// Engine components built from content: stored fields reach the component, the simulation builds its
// bodies, shapes and joints from them, and meshes load by resource path.
#include "engine/render/camera.h"
#include "engine/render/gltf_model.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/support/humanoid_fixture.h"

using namespace engine;
using namespace ragdoll_test;

namespace {

// A kinematic frame with a pendulum hung from it, a trigger and a falling box; a camera and a light.
constexpr const char* kRig = R"({
  "name": "Rig",
  "components": [
    { "type": "Rigidbody", "id": 1, "fields": { "mass": 4, "isKinematic": true } },
    { "type": "BoxCollider", "fields": { "center": [0, 0.5, 0], "size": [2, 1, 0.5], "material": "Steel", "friction": 0.2 } }
  ],
  "children": [
    {
      "name": "Bob",
      "transform": { "position": [0, -1, 0] },
      "components": [
        { "type": "Rigidbody", "fields": { "mass": 2.5, "drag": 0.3, "angularDrag": 0.7, "useGravity": false,
                                           "constraints": 16, "collisionDetectionMode": "Continuous" } },
        { "type": "CapsuleCollider", "fields": { "radius": 0.1, "height": 0.6, "direction": 0 } },
        { "type": "CharacterJoint", "fields": { "connectedBody": { "ref": 1 }, "anchor": [0, 0.5, 0], "axis": [0, 0, 1],
                                                "swingAxis": [1, 0, 0], "lowTwistLimit": { "limit": -15 },
                                                "highTwistLimit": { "limit": 35, "bounciness": 0.1 },
                                                "swing1Limit": { "limit": 25 }, "breakForce": 900, "enableCollision": true } }
      ]
    },
    { "name": "Sensor", "transform": { "position": [3, 0, 0] },
      "components": [ { "type": "SphereCollider", "fields": { "radius": 0.25, "isTrigger": true } } ] },
    { "name": "Crate", "transform": { "position": [-3, 0, 0] },
      "components": [ { "type": "Rigidbody", "fields": { "mass": 7 } }, { "type": "BoxCollider", "fields": { "size": [0.5, 0.5, 0.5] } } ] },
    { "name": "Eye", "components": [ { "type": "Camera", "fields": { "fieldOfView": 40, "nearClipPlane": 0.1, "clearFlags": "SolidColor",
                                                                    "backgroundColor": [1, 0, 0], "rect": { "x": 0.5, "width": 0.5, "height": 1 } } } ] },
    { "name": "Lamp", "components": [ { "type": "Light", "fields": { "type": "Spot", "intensity": 2, "range": 7, "spotAngle": 45 } } ] }
  ]
})";

// GoogleTest builds a new fixture for each test, so each one gets its own world_. The member is
// constructed before SetUp runs PrepareContent, so a world already exists by the time a test body
// parses and instantiates its templates.
class ComponentFields : public ::testing::Test {
 protected:
  void SetUp() override { PrepareContent(); }
  World world_;
};

}  // namespace

TEST_F(ComponentFields, ContentFieldsReachTheComponentsAndTheSimulation) {
  // Opened before Parse, so that complaints from reading the content and from building the objects
  // both land in the count checked below.
  LogCapture cap;
  auto tmpl = Template::Parse(kRig, "rig");
  ASSERT_NE(tmpl, nullptr);
  // The root goes to y = 5 and the children keep their local offsets, which gives the world
  // positions used further down: Bob at 5 - 1 = 4, Sensor at (3, 5, 0) and Crate at (-3, 5, 0).
  GameObject* rig = Instantiate(tmpl, Vector3(0, 5, 0), Quaternion::identity);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << Lines(cap);
  Transform* t = rig->transform();

  auto* frame = rig->GetComponent<Rigidbody>();
  auto* frameBox = rig->GetComponent<BoxCollider>();
  EXPECT_EQ(frame->mass(), 4);
  EXPECT_EQ(frameBox->material(), "Steel");
  EXPECT_FLOAT_EQ(frameBox->friction(), 0.2f);

  auto* bob = t->Find("Bob")->gameObject()->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(bob->drag(), 0.3f);
  EXPECT_FLOAT_EQ(bob->angularDrag(), 0.7f);
  // The content stores the constraints as the bare number 16, so this also pins the value of the
  // flag. Renumbering kFreezeRotationX would change the meaning of stored content.
  EXPECT_EQ(bob->constraints(), uint32_t(kFreezeRotationX));
  EXPECT_EQ(bob->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  auto* joint = bob->gameObject()->GetComponent<CharacterJoint>();
  // The content names the body by its id, 1. After instantiation the joint has to point at the
  // body of this very copy, hence a pointer comparison with frame.
  EXPECT_EQ(joint->connectedBody(), frame) << "the reference follows the copy";
  EXPECT_EQ(joint->axis(), Vector3::forward);
  EXPECT_FLOAT_EQ(joint->highTwistLimit().limit, 35);
  EXPECT_FLOAT_EQ(joint->highTwistLimit().bounciness, 0.1f);
  // The rig sets both twist limits and swing1Limit but has no swing2Limit entry, so this value can
  // only come from the component itself.
  EXPECT_FLOAT_EQ(joint->swing2Limit().limit, 40) << "a limit the content leaves out keeps its default";
  EXPECT_EQ(joint->breakForce(), 900);
  EXPECT_TRUE(joint->enableCollision());

  // Shapes are built from the stored sizes, at the pose the copy was placed.
  const Bounds box = frameBox->bounds();
  // The rig stands at y = 5 and the collider's center is 0.5 above its object, so the box is
  // centred at 5.5. Its width is the stored x size, 2.
  EXPECT_NEAR(box.center.y, 5.5f, 1e-3f);
  EXPECT_NEAR(box.size().x, 2, 1e-3f);
  const Bounds capsule = bob->GetComponent<CapsuleCollider>()->bounds();
  // Direction 0 lays the capsule along x, so the full height of 0.6 shows up in x, while y shows
  // the diameter, 2 * 0.1 = 0.2.
  EXPECT_NEAR(capsule.size().x, 0.6f, 1e-3f) << "along x";
  EXPECT_NEAR(capsule.size().y, 0.2f, 1e-3f);
  // The lookup goes through the base class, so it finds the SphereCollider without naming its
  // type.
  EXPECT_TRUE(t->Find("Sensor")->gameObject()->GetComponent<Collider>()->isTrigger());

  // 50 frames of 0.02 s make one simulated second, the time that the fall distance below is worked
  // out for.
  for (int i = 0; i < 50; ++i) world_.RunFrame(0.02f);
  EXPECT_EQ(t->position(), Vector3(0, 5, 0)) << "kinematic: stays where it was put";
  // Bob starts at y = 4 with gravity switched off, so any drift beyond a centimetre would come
  // from the joint pulling it to a different place.
  EXPECT_NEAR(bob->transform()->position().y, 4, 0.01f) << "no gravity: hangs still on its joint";
  // A free fall of one second covers 0.5 * 9.81 = 4.905. The check asks for 80 percent of that,
  // 3.924, so the crate has to end below about 1.076.
  EXPECT_LT(t->Find("Crate")->position().y, 5 - 0.5f * 9.81f * 0.8f) << "dynamic with gravity: falls";
  // Bob's parent carries a Rigidbody too; the collider has to belong to the body on its own
  // object, not to the frame above it.
  EXPECT_EQ(bob->GetComponent<CapsuleCollider>()->attachedRigidbody(), bob);

  auto* camera = t->Find("Eye")->gameObject()->GetComponent<Camera>();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
  EXPECT_FLOAT_EQ(camera->nearClipPlane(), 0.1f);
  EXPECT_EQ(camera->clearFlags(), CameraClearFlags::SolidColor);
  // The content gives three components, and the missing alpha has to come out as 1.
  EXPECT_EQ(camera->backgroundColor(), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(camera->rect().x, 0.5f);
  EXPECT_FLOAT_EQ(camera->rect().width, 0.5f);
  auto* light = t->Find("Lamp")->gameObject()->GetComponent<Light>();
  // The word "type" occurs at two levels in the Lamp entry: beside "fields" it selects the
  // component class, inside "fields" it is the light's own property. The two must not be mixed up.
  EXPECT_EQ(light->type(), LightType::Spot);
  EXPECT_FLOAT_EQ(light->intensity(), 2);
  EXPECT_FLOAT_EQ(light->range(), 7);
  EXPECT_FLOAT_EQ(light->spotAngle(), 45);
}

TEST_F(ComponentFields, MeshesLoadByResourcePathOnceAndCopiesShareThem) {
  auto mesh = Resources::Load<Mesh>("Models/Humanoid");
  ASSERT_NE(mesh, nullptr);
  // Reads the glTF file directly instead of through Resources, which gives an independent model to
  // compare the loaded mesh with.
  auto model = LoadGltfModel(kContent + "/Models/Humanoid.gltf");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(mesh->name, model->mesh->name);
  EXPECT_EQ(mesh->vertices.size(), model->mesh->vertices.size());
  EXPECT_EQ(mesh->bindposes.size(), model->mesh->bindposes.size());
  // Compares the handles, not the contents: a second load has to return the same mesh object.
  EXPECT_EQ(Resources::Load<Mesh>("Models/Humanoid"), mesh) << "cached";

  // The leading @ marks the string as a resource path. The field has to resolve to the object that
  // Resources::Load returns for the same path without the @.
  auto tmpl = Template::Parse(R"({ "name": "Statue", "components": [
      { "type": "MeshFilter", "fields": { "sharedMesh": "@Models/Humanoid" } }, { "type": "MeshRenderer" } ] })",
                              "statue");
  ASSERT_NE(tmpl, nullptr);
  GameObject* statue = Instantiate(tmpl);
  EXPECT_EQ(statue->GetComponent<MeshFilter>()->sharedMesh(), mesh);
  EXPECT_NEAR(statue->GetComponent<MeshRenderer>()->bounds().size().y, mesh->bounds.size().y, 1e-4f);

  GameObject* character = Spawn(kCharacter);
  ASSERT_NE(character, nullptr);
  // Copies a live object rather than a template. The loop then copies this copy again, so
  // references have to survive two generations of copying.
  GameObject* copy = Instantiate(character);
  for (GameObject* go : {statue, character, copy}) {
    SCOPED_TRACE(go->name());
    GameObject* copyOfIt = Instantiate(go);
    // The statue holds its mesh in a MeshFilter and the characters in a SkinnedMeshRenderer, so
    // either lookup may return null, and its checks are then skipped.
    if (auto* filter = copyOfIt->GetComponentInChildren<MeshFilter>()) {
      EXPECT_EQ(filter->sharedMesh(), mesh);
    }
    if (auto* skin = copyOfIt->GetComponentInChildren<SkinnedMeshRenderer>()) {
      EXPECT_EQ(skin->sharedMesh(), mesh);
      // Find starts at the new copy, so a root bone that still pointed into the source object
      // would not match.
      EXPECT_EQ(skin->rootBone(), copyOfIt->transform()->Find("Humanoid/Hips")) << "bones follow the copy";
      EXPECT_GT(skin->localBounds().size().y, 1.5f) << "fitted to the mesh";
    }
  }

  // Started only now, so the one error expected for the missing path is counted apart from
  // anything logged earlier.
  LogCapture cap;
  EXPECT_EQ(Resources::Load<Mesh>("Models/Missing"), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Models/Missing"), 1);
}

TEST_F(ComponentFields, ADisabledColliderInContentStaysDisabledAndSoDoesItsCopy) {
  // The enabled flag sits beside "fields" at component level, not inside it. The body gets the
  // same flag as the collider, to show that it has no effect there.
  auto tmpl = Template::Parse(R"({ "name": "Wall", "components": [
      { "type": "BoxCollider", "enabled": false }, { "type": "Rigidbody", "enabled": false } ] })", "wall");
  ASSERT_NE(tmpl, nullptr);
  GameObject* wall = Instantiate(tmpl);
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(wall->GetComponent<Rigidbody>()->enabledSelf()) << "a body has no enabled flag to switch";
  // Copies the instance, not the template, so the disabled state has to be carried over from the
  // live component.
  GameObject* copy = Instantiate(wall);
  EXPECT_FALSE(copy->GetComponent<BoxCollider>()->enabled());
  RaycastHit hit;
  // The ray runs from y = 5 down to y = -5 through the origin, where both walls stand, so a single
  // enabled collider would be hit. No frame has run, so the disabled state has to hold from
  // creation on.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down, hit, 10)) << "disabled colliders are not hit";
}
