// Building placement: part selection, placing on the kit's layer, grid snapping, removal by ray.
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/kits/building/building_part_registry.h"
#include "engine/kits/building/building_placer.h"
#include "engine/kits/building/building_registry.h"
#include "engine/kits/building/mobile_build_controls.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registry.h"
#include "engine/process/process_state.h"

namespace {

using namespace engine;

/// Layers named by the shipped physics settings, a "Wall" part (a box with a child) and a placer.
class BuildingTest : public ::testing::Test {
 protected:
  // The world member exists before this body runs, so objects can be created here. Component types
  // are registered before the template that names BoxCollider is parsed, and the layer names are
  // loaded before any part is placed.
  BuildingTest() {
    RegisterPhysicsTypes();
    RegisterBuildingTypes();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    // ASSERT macros return from the function and can't be used in a constructor, so a failed load
    // is recorded and set-up goes on.
    EXPECT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    // The box is 1 m wide, 2 m high and 0.2 m deep; the ray test depends on that size.
    auto wall = Template::Parse(
        R"({"name": "Wall", "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 0.2]}}],
            "children": [{"name": "Trim"}]})",
        "wall test template");
    BuildingPartRegistry::Current().Register("Wall", wall);
    placer = GameObject::Create("Builder")->AddComponent<BuildingPlacer>();
    placer->onPartPlaced.AddListener([this](GameObject* go, const std::string& name) { placed.push_back({go, name}); });
    placer->onPartRemoved.AddListener([this](GameObject*, const std::string& name) { removed.push_back(name); });
  }
  // Settings and registries outlive a single test, so they are put back here. The world is
  // destroyed after this body, as members go last.
  ~BuildingTest() override {
    PhysicsSettings::ResetToDefaults();
    ResetProcessState();
  }

  World world;
  BuildingPlacer* placer = nullptr;
  std::vector<std::pair<GameObject*, std::string>> placed;
  std::vector<std::string> removed;
};

TEST_F(BuildingTest, SelectingAnUnknownPartLogsAndChangesNothing) {
  // The second pass has a part selected, so a failed selection must also leave an earlier choice
  // alone.
  for (bool selectedBefore : {false, true}) {
    SCOPED_TRACE(selectedBefore);
    if (selectedBefore) {
      ASSERT_TRUE(placer->SelectPart("Wall"));
    }
    const BuildMode mode = placer->mode();
    LogCapture cap;
    EXPECT_FALSE(placer->SelectPart("Tower"));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "unknown part 'Tower'"), 1);
    EXPECT_EQ(placer->mode(), mode);
    EXPECT_EQ(placer->selectedPart(), selectedBefore ? "Wall" : "");
  }
}

TEST_F(BuildingTest, PlacedPartGoesOnTheKitLayerAndRaisesOneEvent) {
  const int layer = LayerMask::NameToLayer(kBuildingPartLayerName);
  ASSERT_GE(layer, 0) << "the shipped physics settings name the layer";
  ASSERT_TRUE(placer->SelectPart("Wall"));
  // Selecting a part enters place mode by itself; the test never calls SetMode.
  EXPECT_EQ(placer->mode(), BuildMode::Place);

  // Each axis is rounded on its own: 1.4 to 1, 0.6 to 1 and -2.5 to -2. The rotation is passed
  // through without snapping.
  GameObject* wall = placer->PlaceAt({1.4f, 0.6f, -2.5f}, Quaternion::Euler(0, 90, 0));
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->layer(), layer);
  EXPECT_EQ(wall->transform()->Find("Trim")->gameObject()->layer(), layer) << "children too";
  EXPECT_EQ(wall->transform()->position(), Vector3(1, 1, -2)) << "snapped to the 1 m grid, halves to even";
  EXPECT_EQ(wall->transform()->rotation(), Quaternion::Euler(0, 90, 0));
  ASSERT_NE(wall->GetComponent<BuildingPart>(), nullptr);
  EXPECT_EQ(wall->GetComponent<BuildingPart>()->partName, "Wall");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0], std::make_pair(wall, std::string("Wall")));
  EXPECT_EQ(placer->placedParts(), std::vector<GameObject*>{wall});
  // A frame is run so that an event raised late by the new object would show as a second entry.
  world.RunFrame(0.02f);
  EXPECT_EQ(placed.size(), 1u) << "placing raises nothing later";
}

TEST_F(BuildingTest, SnappingFollowsTheGridSetting) {
  struct Case {
    bool snap;
    float grid;
    Vector3 in, out;
  };
  // A coordinate is divided by the grid size, rounded and multiplied back. On the 0.5 grid 0.3 is
  // 0.6 cells, so 1 cell or 0.5; 0.7 is 1.4 cells, also 0.5; -0.2 is -0.4 cells, so 0. With
  // snapping off the position is kept as given.
  const Case cases[] = {
      {true, 1, {0.49f, -0.51f, 3.5f}, {0, -1, 4}},
      {true, 0.5f, {0.3f, 0.7f, -0.2f}, {0.5f, 0.5f, 0}},
      {false, 1, {0.3f, 0.7f, -0.2f}, {0.3f, 0.7f, -0.2f}},
  };
  ASSERT_TRUE(placer->SelectPart("Wall"));
  for (const Case& c : cases) {
    // Both fields are changed between placements without selecting again, so the placer must read
    // them each time.
    placer->snapToGrid = c.snap;
    placer->gridSize = c.grid;
    GameObject* go = placer->PlaceAt(c.in);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->position(), c.out) << c.snap << " " << c.grid;
  }
}

TEST_F(BuildingTest, NothingIsPlacedOutsidePlaceMode) {
  EXPECT_EQ(placer->PlaceAt({0, 0, 0}), nullptr) << "nothing selected";
  ASSERT_TRUE(placer->SelectPart("Wall"));
  // The part stays selected here, so it is the mode alone that refuses the placement.
  for (BuildMode mode : {BuildMode::None, BuildMode::Destroy}) {
    placer->SetMode(mode);
    EXPECT_EQ(placer->PlaceAt({0, 0, 0}), nullptr);
  }
  EXPECT_TRUE(placed.empty());
}

TEST_F(BuildingTest, DestroyModeRemovesThePlacedPartTheRayHits) {
  ASSERT_TRUE(placer->SelectPart("Wall"));
  // Ref can still be asked whether its object is alive after destruction, which a raw pointer
  // can't.
  Ref<GameObject> near = placer->PlaceAt({0, 1, 0});
  Ref<GameObject> far = placer->PlaceAt({0, 1, 3});
  // A plain box in front of both, on the default layer: the ray must pass through it.
  Ref<GameObject> crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({0, 1, -2});
  crate->AddComponent<BoxCollider>(Vector3::zero, Vector3::one);
  // Starting at z -5 and height 1, the ray meets the crate after 2.5 m, the near wall after 4.9 m
  // and the far wall after 7.9 m.
  const Ray ray({0, 1, -5}, Vector3::forward);

  // Selecting the wall left the placer in place mode, so the same ray removes nothing yet.
  EXPECT_FALSE(placer->DestroyOnRay(ray)) << "only in destroy mode";
  placer->SetMode(BuildMode::Destroy);
  EXPECT_TRUE(placer->DestroyOnRay(ray));
  EXPECT_EQ(removed, std::vector<std::string>{"Wall"});
  // The list drops the wall at once; whether the object itself is gone is checked after a frame.
  EXPECT_EQ(placer->placedParts(), std::vector<GameObject*>{far.Get()});
  world.RunFrame(0.02f);
  EXPECT_FALSE(near.IsAlive());
  EXPECT_TRUE(far.IsAlive());
  EXPECT_TRUE(crate.IsAlive());

  EXPECT_TRUE(placer->DestroyOnRay(ray)) << "the next ray reaches the far wall";
  world.RunFrame(0.02f);
  EXPECT_FALSE(far.IsAlive());
  // The crate is still on the ray, so false here shows that it does not count as a placed part.
  EXPECT_FALSE(placer->DestroyOnRay(ray)) << "nothing of ours is left on the ray";
  EXPECT_EQ(removed.size(), 2u);
}

TEST_F(BuildingTest, PlacerRegistersItsContentPartsOnAwake) {
  // Created inactive so that the parts list is filled in before Awake reads it; SetActive(true)
  // below triggers that.
  GameObject* go = GameObject::Create("Configured", nullptr, false);
  auto* configured = go->AddComponent<BuildingPlacer>();
  // One template exists and one does not: the missing one must be logged by part name and kept out
  // of the registry.
  configured->parts = {{"ShippedWall", AssetRef<Template>("Templates/Wall")}, {"Ghost", AssetRef<Template>("Templates/NoSuchPart")}};
  LogCapture cap;
  go->SetActive(true);
  EXPECT_TRUE(BuildingPartRegistry::Current().Contains("ShippedWall"));
  EXPECT_FALSE(BuildingPartRegistry::Current().Contains("Ghost"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "'Ghost'"), 1);
}

TEST(MobileBuildControlsTest, ShowAndHideRaiseOnlyOnChange) {
  World world;
  auto* controls = GameObject::Create("Controls")->AddComponent<MobileBuildControls>();
  std::vector<bool> changes;
  // Records changes only: the first Show gives true, the second nothing, Toggle hides and gives
  // false, and Hide then has nothing to change.
  controls->onVisibilityChanged.AddListener([&](bool v) { changes.push_back(v); });
  EXPECT_FALSE(controls->isVisible());
  controls->Show();
  controls->Show();
  controls->Toggle();
  controls->Hide();
  EXPECT_FALSE(controls->isVisible());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
