// Ground heights and what stands under a footprint, over colliders on named layers.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/play/ray_cast.h"

using namespace engine;
using game::RayCast;

namespace {

// Checks ground queries by laying flat slabs on named layers and asking a `RayCast` component what
// lies at a point. Physics settings are loaded from the shipped content before each test and reset
// after it, since they live outside the fixture. One test asks for the height of the ground, the
// other for the object under a footprint.
struct Ground : ::testing::Test {
  World world;
  RayCast* rays = nullptr;

  void SetUp() override {
    ASSERT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    rays = GameObject::Create("RayCast")->AddComponent<RayCast>();
  }
  void TearDown() override { PhysicsSettings::ResetToDefaults(); }

  /// A flat slab on a layer whose top is at `top`, centred at (x, z).
  GameObject* Slab(const char* layer, float top, float x = 0, float z = 0, float size = 10) {
    GameObject* go = GameObject::Create(layer);
    go->SetLayer(LayerMask::NameToLayer(layer));
    // The box is one unit high, so its centre sits half a unit below the wanted top: a top of 2
    // gives a centre at 1.5.
    go->transform()->SetPosition({x, top - 0.5f, z});
    go->AddComponent<BoxCollider>(Vector3::zero, Vector3(size, 1, size));
    return go;
  }
};

}  // namespace

TEST_F(Ground, HeightIsTheHighestGroundLayerHitOrMinusAThousand) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, float>> slabs;
    float want;
  };
  // The last case puts its slabs at 8 and 7, where a query that ignored layers would find them.
  const Case cases[] = {
      {"empty space", {}, -1000},
      {"terrain alone", {{"terrain", 2}}, 2},
      {"a building part above terrain", {{"terrain", 2}, {RayCast::kBuildingLayer, 4.5f}}, 4.5f},
      {"ice below plane", {{"ice", 1}, {"Plane", 3}}, 3},
      {"default ground", {{"Default", -3}}, -3},
      {"other layers are not ground", {{"NonNPC", 8}, {"Ground", 7}}, -1000},
  };
  for (const Case& c : cases) {
    std::vector<GameObject*> made;
    for (const auto& [layer, top] : c.slabs) made.push_back(Slab(layer, top));
    EXPECT_NEAR(rays->GetHeight(0.5f, -0.5f), c.want, 1e-3f) << c.what;
    // Slabs left standing would answer for the next case: the part at 4.5 would hide the plane at
    // 3.
    for (GameObject* go : made) Object::DestroyImmediate(go);
  }
}

TEST_F(Ground, WhatIsUnderPrefersIceOnlyWhenTheWholeFootprintIsIce) {
  GameObject* terrain = Slab("terrain", 0, 0, 0, 40);
  EXPECT_EQ(rays->WhatIsUnder(0, 0, 2), terrain);
  GameObject* part = Slab(RayCast::kBuildingLayer, 1, 0, 0, 40);
  EXPECT_EQ(rays->WhatIsUnder(0, 0, 2), part) << "a building part replaces the terrain";
  // Three units wide, the ice ends 1.5 from the centre. A footprint of 1 stays on it, while one of
  // 2 also meets the part below. The slabs pile up on purpose here.
  GameObject* ice = Slab("ice", 2, 0, 0, 3);
  EXPECT_EQ(rays->WhatIsUnder(0, 0, 1), ice) << "all twelve rays meet ice";
  EXPECT_EQ(rays->WhatIsUnder(0, 0, 2), part) << "the footprint reaches past the ice";
  // The widest slabs end 20 units from the origin, so nothing lies under this point.
  EXPECT_EQ(rays->WhatIsUnder(100, 100, 1), nullptr);
}
