// Which colliders a surface bakes, and their triangles: in world space, covering the collider, facing out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

TEST(NavMeshSources, OnlyStandingCollidersOfTheSceneOnMaskedLayersCount) {
  World world;
  Scene other = world.CreateScene("Other");
  Scene scene = world.CreateScene("Level");
  // GameObject::Create takes no scene, so the new boxes land in the active one. "Level" has to be
  // active before any are made.
  world.SetActiveScene(scene);
  auto box = [](const char* name) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<BoxCollider>();
    return go;
  };
  struct Case {
    const char* name;
    std::function<void(GameObject*)> setUp;
    bool counts;
  };
  // Each setUp gets an object that already has its box collider, so a row states only what sets it
  // apart from "Plain".
  const Case cases[] = {
      {"Plain", [](GameObject*) {}, true},
      {"Kinematic", [](GameObject* go) { go->AddComponent<Rigidbody>()->SetIsKinematic(true); }, true},
      {"Dynamic", [](GameObject* go) { go->AddComponent<Rigidbody>(); }, false},
      {"UnderDynamic",
       [](GameObject* go) {
         // The body sits on the parent and the collider on the child: a collider carried by a
         // moving body does not stand still either.
         GameObject* parent = GameObject::Create("Body");
         parent->AddComponent<Rigidbody>();
         go->transform()->SetParent(parent->transform());
       },
       false},
      {"Trigger", [](GameObject* go) { go->GetComponent<BoxCollider>()->SetIsTrigger(true); }, false},
      {"Disabled", [](GameObject* go) { go->GetComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"Inactive", [](GameObject* go) { go->SetActive(false); }, false},
      {"MaskedOut", [](GameObject* go) { go->SetLayer(9); }, false},
      {"OnAgent", [](GameObject* go) { go->AddComponent<NavMeshAgent>(); }, false},
      // The character mover is left out; the box beside it counts (once).
      {"Mover", [](GameObject* go) { go->AddComponent<CharacterController>(); }, true},
      {"ElsewhereScene", [&](GameObject* go) { world.MoveToScene(go, other); }, false},
  };
  std::vector<std::string> expected;
  for (const Case& k : cases) {
    k.setUp(box(k.name));
    if (k.counts) expected.emplace_back(k.name);
  }
  std::vector<std::string> got;
  // The mask has every layer except 9, the one "MaskedOut" is put on.
  for (Collider* c : NavMeshSources::StaticColliders(scene, ~(1 << 9))) got.push_back(c->name());
  // The whole lists are compared, so a collider returned twice or out of creation order fails as
  // well. Expected are Plain, Kinematic and Mover.
  EXPECT_EQ(got, expected);
}

TEST(NavMeshSources, TrianglesCoverTheColliderAndFaceOutwards) {
  struct Case {
    const char* what;
    std::function<Collider*(GameObject*)> add;
    Vector3 scale;
    Vector3 euler;
  };
  // A scale with one negative factor mirrors the shape and would turn its triangles inside out, so
  // the "mirrored box" and "mesh" rows fail unless the winding is corrected.
  const Case cases[] = {
      {"box", [](GameObject* go) { return go->AddComponent<BoxCollider>(Vector3{0.5f, 0, 0}, Vector3{2, 1, 3}); },
       {1, 2, 1}, {0, 30, 0}},
      {"mirrored box", [](GameObject* go) { return go->AddComponent<BoxCollider>(Vector3{}, Vector3{2, 1, 3}); },
       {-1, 1, 1}, {10, 0, 20}},
      {"sphere", [](GameObject* go) { return go->AddComponent<SphereCollider>(Vector3{0, 1, 0}, 0.5f); },
       {1, 3, 1}, {0, 0, 0}},
      {"capsule along y", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(Vector3{}, 0.5f, 3.0f, 1); },
       {1, 1, 1}, {0, 0, 0}},
      {"capsule along x", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(Vector3{}, 0.5f, 3.0f, 0); },
       {1, 1, 2}, {0, 90, 0}},  // a quarter turn, where the physics bounds of a capsule are tight
      {"short capsule", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(Vector3{}, 1.0f, 1.0f, 2); },
       {1, 1, 1}, {0, 0, 0}},
      {"mesh",
       [](GameObject* go) {
         std::vector<Vector3> v;
         std::vector<int> idx;
         NavMeshBuilder::AddBox(v, idx, {0, 0, 0}, {2, 2, 2});
         return go->AddComponent<MeshCollider>(v, idx);
       },
       {1, 1, -2}, {0, 90, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World world;
    GameObject* go = GameObject::Create("shape");
    go->transform()->SetPosition({3, 1, -2});
    go->transform()->SetEulerAngles(k.euler);
    go->transform()->SetLocalScale(k.scale);
    Collider* c = k.add(go);
    std::vector<Vector3> v{{100, 100, 100}};  // earlier content is kept
    // With one vertex and one triangle already there, the appended indices have to be offset by 1.
    // Without the offset they would reach back to the vertex at (100, 100, 100) and spoil the
    // bounds.
    std::vector<int> idx{0, 0, 0};
    ASSERT_TRUE(NavMeshSources::AppendTriangles(*c, v, idx));
    ASSERT_GT(idx.size(), 3u);
    ASSERT_EQ(idx.size() % 3, 0u);
    const Bounds want = c->bounds();
    // Seeded with the first appended vertex, so that neither the origin nor the earlier vertex
    // stretches the box.
    Bounds got(v[idx[3]], Vector3::zero);
    // Starts at 3 to skip the triangle that was there before.
    for (size_t i = 3; i < idx.size(); i += 3) {
      const Vector3 a = v[idx[i]], b = v[idx[i + 1]], d = v[idx[i + 2]];
      for (Vector3 p : {a, b, d}) got.Encapsulate(p);
      const Vector3 n = Vector3::Cross(b - a, d - a);
      // A triangle with almost no area has no usable direction.
      if (n.sqrMagnitude() < 1e-10f) continue;
      // Each shape here is convex and has its bounds' centre inside, so a triangle faces out
      // exactly when its normal points away from that centre.
      ASSERT_GT(Vector3::Dot(n, (a + b + d) / 3.0f - want.center), 0) << "triangle " << i / 3 << " faces inwards";
    }
    // Round shapes are tessellated inside their surface: a little short of the physics bounds.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(got.min()[axis], want.min()[axis], 0.06f) << "axis " << axis;
      EXPECT_NEAR(got.max()[axis], want.max()[axis], 0.06f) << "axis " << axis;
    }
  }
}

TEST(NavMeshSources, MeshColliderWithBadIndicesIsLeftOut) {
  World world;
  // Two vertices, but the triangle asks for a third: index 2 is one past the end.
  auto* mesh = GameObject::Create("Broken")->AddComponent<MeshCollider>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}},
                                                                         std::vector<int>{0, 1, 2});
  LogCapture cap;
  std::vector<Vector3> v;
  std::vector<int> idx;
  EXPECT_FALSE(NavMeshSources::AppendTriangles(*mesh, v, idx));
  // The lists must stay untouched on failure, since a caller gathers several colliders into them.
  EXPECT_TRUE(v.empty() && idx.empty());
  // The warning names the object, so the broken collider can be found in a scene.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "'Broken'"), 1);
}

}  // namespace
