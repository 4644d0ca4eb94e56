/*
 * Checks what renderers report about themselves: world bounds, visibility, material lists, line
 * points and the level chosen by a LODGroup. RendererTest supplies a world and boxes of one known
 * size, and LodTest hangs three of them under a group. Expected bounds come from carrying the box
 * corners to world space one by one, apart from the renderer's own calculation. Transforms, widths
 * and levels change after the components exist, so results have to follow the current state.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/lod_group.h"

namespace engine {
namespace {

// Compares the distance over all axes at once and prints both points, since a bare distance would
// not show which axis is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
  EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
      << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

/// A box mesh spanning min..max (corner vertices only).
std::shared_ptr<Mesh> BoxMesh(Vector3 lo, Vector3 hi) {
  auto mesh = std::make_shared<Mesh>();
  // Bits 0, 1 and 2 of i pick the high or low end of x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i)
    mesh->vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  // Vertices were added directly, so the box has to be brought up to date before a renderer reads
  // it.
  mesh->RecalculateBounds();
  return mesh;
}

/// Box around the eight corners of `b` carried to world space one by one.
Bounds CornerBounds(const Transform& t, const Bounds& b) {
  // Starts from a real corner. Starting from an empty box at the origin would pull the origin into
  // the result.
  Bounds out(t.TransformPoint(b.min()), Vector3::zero);
  for (int i = 0; i < 8; ++i)
    out.Encapsulate(t.TransformPoint({(i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                      (i & 4) ? b.max().z : b.min().z}));
  return out;
}

class RendererTest : public ::testing::Test {
 protected:
  MeshRenderer* MakeBox(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    // Centre (1, 0.5, 2) and three different side lengths, so mixed-up axes change the numbers.
    go->AddComponent<MeshFilter>()->SetSharedMesh(BoxMesh({0, 0, 0}, {2, 1, 4}));
    return go->AddComponent<MeshRenderer>();
  }
  World world;
};

TEST_F(RendererTest, WorldBoundsFollowTheTransform) {
  struct Case {
    const char* what;
    Vector3 parentPosition;
    Quaternion rotation;
    Vector3 scale;
    Vector3 position;
  };
  const Case cases[] = {
      {"moved", {}, Quaternion::identity, Vector3::one, {5, -1, 2}},
      {"quarter turn swaps x and z", {}, Quaternion::AngleAxis(90, Vector3::up), Vector3::one, {1, 0, 0}},
      {"eighth turn grows the box", {}, Quaternion::AngleAxis(45, Vector3::up), Vector3::one, {0, 0, 0}},
      {"tilted and scaled", {}, Quaternion::Euler(30, 60, 10), {2, 0.5f, 1}, {0, 3, 0}},
      {"parent moved", {10, 0, 0}, Quaternion::Euler(0, 0, 20), Vector3::one, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    GameObject* parent = GameObject::Create("parent");
    MeshRenderer* r = MakeBox(c.what, parent->transform());
    // Read once before anything moves, so a box remembered from this call would show up as a wrong
    // result further down.
    const Bounds before = r->bounds();
    r->transform()->SetLocalPosition(c.position);
    r->transform()->SetLocalRotation(c.rotation);
    r->transform()->SetLocalScale(c.scale);
    // The parent moves last and the renderer's own transform is not touched again, yet its world
    // box has to follow.
    parent->transform()->SetPosition(c.parentPosition);
    // A turned box is boxed again along the world axes, so it can grow: an eighth turn about y
    // widens x from 2 to (2 + 4) * 0.7071, about 4.24.
    const Bounds expected = CornerBounds(*r->transform(), r->GetComponent<MeshFilter>()->sharedMesh()->bounds);
    ExpectNear(r->bounds().center, expected.center, 1e-4f, c.what);
    ExpectNear(r->bounds().extents, expected.extents, 1e-4f, c.what);
    ExpectNear(before.center, {1, 0.5f, 2}, 1e-6f, c.what);
  }
  MeshRenderer* turned = MakeBox("turned");
  turned->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::up));
  // Size (2, 1, 4) with x and z swapped.
  ExpectNear(turned->bounds().size(), {4, 1, 2}, 1e-4f, "turned size");

  // Without a mesh: an empty box where the object is.
  GameObject* bare = GameObject::Create("bare");
  bare->transform()->SetPosition({1, 2, 3});
  auto* r = bare->AddComponent<MeshRenderer>();
  ExpectNear(r->bounds().center, {1, 2, 3}, 1e-6f, "no mesh");
  ExpectNear(r->bounds().size(), Vector3::zero, 1e-6f, "no mesh");
}

TEST_F(RendererTest, VisibleWhileEnabledAndActive) {
  // No camera is involved: visibility here is the component's own switch together with the active
  // state of the object and its parents.
  MeshRenderer* r = MakeBox("box", GameObject::Create("parent")->transform());
  GameObject* parent = r->transform()->parent()->gameObject();
  EXPECT_TRUE(r->isVisible());
  r->SetEnabled(false);
  EXPECT_FALSE(r->isVisible());
  r->SetEnabled(true);
  parent->SetActive(false);
  EXPECT_FALSE(r->isVisible());
  parent->SetActive(true);
  EXPECT_TRUE(r->isVisible());
}

TEST_F(RendererTest, EditingOwnMaterialsLeavesTheSharedOnesAlone) {
  auto skin = Material::Create("Skin");
  skin->SetFloat("gloss", 0.25f);
  auto cloth = Material::Create("Cloth");
  MeshRenderer* a = MakeBox("a");
  MeshRenderer* b = MakeBox("b");
  // Both renderers hold the same two material objects, so a change to a shared one through a would
  // show on b.
  a->SetSharedMaterials({skin, cloth});
  b->SetSharedMaterials({skin, cloth});

  // This read makes the copies and puts them in the renderer's list. The returned pointers refer
  // to those same copies, so edits through own reach the renderer.
  const auto own = a->materials();
  ASSERT_EQ(own.size(), 2u);
  own[0]->color = Color::red;
  own[0]->SetFloat("gloss", 0.9f);
  own[1]->mainTexture = "torn";
  EXPECT_NE(own[0], skin);
  EXPECT_EQ(own[0]->name, "Skin (Instance)");
  EXPECT_EQ(skin->color, Color::white);
  EXPECT_FLOAT_EQ(skin->GetFloat("gloss"), 0.25f);
  EXPECT_EQ(cloth->mainTexture, "");
  // b was not asked for its own materials and still holds the originals.
  EXPECT_EQ(b->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{skin, cloth}));

  // Copies are made once: later reads return the edited ones, and the shared list now shows them.
  EXPECT_EQ(a->materials(), own);
  EXPECT_EQ(a->material(), own[0]);
  EXPECT_EQ(a->sharedMaterials(), own);
  EXPECT_EQ(a->material()->color, Color::red);

  // Assigning shared materials again drops the copies; materials given as own are not copied.
  a->SetSharedMaterial(skin);
  EXPECT_EQ(a->sharedMaterial(), skin);
  // The shared material is back in the list, so asking for an own one makes a new copy.
  EXPECT_NE(a->material(), skin);
  auto mine = Material::Create("Mine");
  a->SetMaterials({mine});
  // The very object that was passed in comes back, without a copy in between.
  EXPECT_EQ(a->materials()[0], mine);
}

TEST_F(RendererTest, LinePointsBoundsAndRangeErrors) {
  GameObject* go = GameObject::Create("line");
  // Offset from the origin so that world-space and local points give different results.
  go->transform()->SetPosition({10, 0, 0});
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {1, 2, 0});
  line->SetPosition(2, {2, 0, -1});
  line->SetStartWidth(0.2f);
  line->SetEndWidth(0.6f);
  {
    LogCapture cap;
    // Valid indices are 0 to 2. A write outside them is dropped and a read gives zero, with one
    // error each.
    line->SetPosition(3, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(-1), Vector3::zero);
    EXPECT_EQ(cap.Count(LogLevel::Error, "out of range"), 2);
  }
  EXPECT_EQ(line->positionCount(), 3);
  // The width runs linearly from start to end: halfway between 0.2 and 0.6 is 0.4.
  EXPECT_NEAR(line->WidthAt(0.5f), 0.4f, 1e-6f);

  // The points' box is padded on all sides by half the larger width, 0.6 / 2 = 0.3, so the minimum
  // (0, 0, -1) becomes (-0.3, -0.3, -1.3). The object's position plays no part while points are in
  // world space.
  ExpectNear(line->bounds().min(), {-0.3f, -0.3f, -1.3f}, 1e-5f, "world space min");
  line->SetUseWorldSpace(false);
  // The same stored points now count as local and shift by the object's 10 in x.
  ExpectNear(line->WorldPosition(1), {11, 2, 0}, 1e-5f, "local point");
  ExpectNear(line->bounds().min(), {9.7f, -0.3f, -1.3f}, 1e-5f, "local space min");
  ExpectNear(line->bounds().max(), {12.3f, 2.3f, 0.3f}, 1e-5f, "local space max");
}

class LodTest : public RendererTest {
 protected:
  void SetUp() override {
    group = GameObject::Create("group")->AddComponent<LODGroup>();
    // As children of the group, the boxes share its position and scale.
    for (int i = 0; i < 3; ++i) levels[i] = MakeBox("lod" + std::to_string(i), group->transform());
  }
  // Heights go from the most detailed level down and have to fall strictly; each is the smallest
  // share of the view at which its level is still used.
  std::vector<LOD> Levels(float h0, float h1, float h2) {
    return {LOD(h0, {levels[0]}), LOD(h1, {levels[1]}), LOD(h2, {levels[2]})};
  }
  LODGroup* group = nullptr;
  MeshRenderer* levels[3] = {};
};

TEST_F(LodTest, SetLODsKeepsGoodLevelsAndRejectsBadOnes) {
  std::vector<LOD> good = Levels(0.6f, 0.3f, 0.1f);
  good[1].fadeTransitionWidth = 0.5f;
  // Set before the bad cases, so that each refused call has valid levels it could overwrite.
  ASSERT_TRUE(group->SetLODs(good));
  const std::vector<LOD> got = group->GetLODs();
  ASSERT_EQ(group->lodCount(), 3);
  EXPECT_FLOAT_EQ(got[1].screenRelativeTransitionHeight, 0.3f);
  EXPECT_FLOAT_EQ(got[1].fadeTransitionWidth, 0.5f);
  EXPECT_EQ(got[2].renderers, std::vector<Ref<Renderer>>{levels[2]});

  struct Case {
    const char* what;
    std::vector<LOD> lods;
    const char* reason;
  };
  // The heights are valid here, which leaves the fade width as the only reason to refuse.
  std::vector<LOD> badFade = Levels(0.6f, 0.3f, 0.1f);
  badFade[0].fadeTransitionWidth = 1.5f;
  const Case cases[] = {
      {"rising heights", Levels(0.3f, 0.6f, 0.1f), "not below"},
      {"equal heights", Levels(0.6f, 0.3f, 0.3f), "not below"},
      {"height above one", Levels(1.2f, 0.3f, 0.1f), "outside 0..1"},
      {"negative height", Levels(0.6f, 0.3f, -0.1f), "outside 0..1"},
      {"fade above one", badFade, "fade width"},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    EXPECT_FALSE(group->SetLODs(c.lods)) << c.what;
    EXPECT_EQ(cap.Count(LogLevel::Error, c.reason), 1) << c.what;
    EXPECT_FLOAT_EQ(group->GetLODs()[1].screenRelativeTransitionHeight, 0.3f) << c.what << " changed the levels";
  }
}

TEST_F(LodTest, BoundsAndLevelChoiceFollowSizeAndDistance) {
  ASSERT_TRUE(group->SetLODs(Levels(0.6f, 0.3f, 0.1f)));
  group->transform()->SetPosition({0, 0, 20});
  group->transform()->SetLocalScale({2, 2, 2});
  levels[1]->transform()->SetLocalPosition({0, 0, -1});  // boxes span z -1..4 locally
  group->RecalculateBounds();
  // Boxes 0 and 2 span z 0..4 and box 1 spans -1..3, together -1..4, so the centre lies at 1.5.
  ExpectNear(group->localReferencePoint(), {1, 0.5f, 1.5f}, 1e-4f, "reference point");
  // The longest side, 5 along z, in the group's local units. The scale of 2 is not part of it and
  // comes in only when the height on screen is worked out, as 5 * 2 = 10.
  EXPECT_NEAR(group->size(), 5.0f, 1e-4f);

  // A group 10 units tall seen with a 60 degree view covers 10 / (2 d tan 30) of it.
  Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
  const Vector3 centre = group->transform()->TransformPoint(group->localReferencePoint());
  struct Case {
    float distance;
    int level;
  };
  // The heights come to about 0.87, 0.43, 0.14 and 0.087. Against 0.6, 0.3 and 0.1 these select
  // levels 0, 1 and 2, and the last falls below every level, which gives -1.
  for (const Case& c : {Case{10, 0}, Case{20, 1}, Case{60, 2}, Case{100, -1}}) {
    // The camera is not turned and looks along +z, so stepping back along forward keeps the group
    // in the middle of the view.
    cam->transform()->SetPosition(centre - Vector3::forward * c.distance);
    EXPECT_NEAR(group->ScreenRelativeHeight(*cam), 10.0f / (2 * c.distance * 0.57735027f), 1e-4f) << c.distance;
    EXPECT_EQ(group->SelectLOD(*cam), c.level) << c.distance;
  }
  Object::DestroyImmediate(levels[0]->gameObject());
  Object::DestroyImmediate(levels[1]->gameObject());
  group->RecalculateBounds();  // only the live renderer counts
  // Level 2 alone spans z 0..4. The levels still list the destroyed renderers, which must be
  // passed over.
  EXPECT_NEAR(group->size(), 4.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
