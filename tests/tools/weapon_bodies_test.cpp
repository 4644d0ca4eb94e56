// The generated weapon, explosive and guillotine bodies: the committed files are what the generator writes,
// every such record spawns a real object with a mesh, a collider and a body, and the meshes have the
// proportions a player expects of the thing they show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/content/resources.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/gltf_model.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/support/content_files.h"
#include "tests/support/item_fixture.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using game::EquipmentCategory;

namespace {

const std::string kContent = SANDBOX_CONTENT_DIR;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsWeaponBody(EquipmentCategory c, game::EquipmentType t) {
  return c == EquipmentCategory::SteelArms || c == EquipmentCategory::FireArms || c == EquipmentCategory::Explosives ||
         c == EquipmentCategory::Bows || c == EquipmentCategory::MagicStaff || t == game::EquipmentType::Guliotine;
}

/// Categories held in a hand, whose tools need the point where shots and slashes start.
bool IsHeld(EquipmentCategory c) {
  return c == EquipmentCategory::SteelArms || c == EquipmentCategory::FireArms || c == EquipmentCategory::Bows ||
         c == EquipmentCategory::MagicStaff;
}

/// Size of a model's mesh, before any scale, in engine space.
Bounds MeshBounds(const std::string& model) {
  std::optional<ModelData> data = LoadGltfModel(kContent + "/Models/" + model + ".gltf");
  EXPECT_TRUE(data.has_value()) << model;
  return data ? data->mesh->bounds : Bounds();
}

}  // namespace

TEST(WeaponGen, RewritesEveryBodyByteForByte) {
  test::TempDir dir;
  const std::string cmd = std::string("\"") + WEAPON_GEN_PATH + "\" \"" + dir.Path().string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int files = 0;
  for (const char* folder : {"Models", "Templates"})
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / folder)) {
      const std::string file = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(file);
      ++files;
      EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(kContent + "/" + file)) << "content/" << file << " is stale: rerun weapon_gen";
    }
  // 27 items with a model and a template each, and the guillotine's blade.
  EXPECT_EQ(files, 27 * 2 + 1);
}

// ------------------------------------------------------------------------------------------------------------

struct WeaponBodies : game::test::Level {
  void SetUp() override {
    Level::SetUp();
    PhysicsSettings::Load(kContent + "/Settings/Physics.json");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.1f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 0.2f, 40});
  }

  std::vector<Ptr> Records() {
    std::vector<Ptr> out;
    for (const content_data::CatalogueEntry& e : content_data::Catalogue())
      if (IsWeaponBody(e.record->equipmentCategory, e.record->equipmentType)) out.push_back(Catalogue(e.record->equipmentType));
    return out;
  }
};

TEST_F(WeaponBodies, EveryRecordSpawnsADraggableBodyThatComesToRestOnTheGround) {
  const std::vector<Ptr> records = Records();
  ASSERT_EQ(records.size(), 27u);
  for (const Ptr& record : records) {
    const std::string type(game::ToString(record->equipmentType));
    SCOPED_TRACE(type);
    EXPECT_EQ(record->prefab.path(), "Templates/" + type);
    LogCapture cap;
    Ptr item = Spawn(record);
    ASSERT_TRUE(item && item->gO);
    GameObject* go = item->gO.Get();
    EXPECT_EQ(LayerMask::LayerToName(go->layer()), "Draggable");
    auto* filter = go->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    EXPECT_NE(go->GetComponent<MeshRenderer>(), nullptr);
    auto* body = go->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic());
    // Plausible masses: from a grenade to a gas cylinder, and the guillotine's timber frame.
    EXPECT_GE(body->mass(), 0.5f);
    EXPECT_LE(body->mass(), record->equipmentType == game::EquipmentType::Guliotine ? 300.0f : 20.0f);
    const auto colliders = go->GetComponents<Collider>();
    ASSERT_FALSE(colliders.empty());
    EXPECT_FALSE(colliders[0]->isTrigger());

    if (IsHeld(record->equipmentCategory)) {
      // The point where shots and slashes start lies at the front end of the mesh (tip, muzzle, head).
      Transform* spawn = go->transform()->Find("SpawnPosition");
      ASSERT_NE(spawn, nullptr);
      const Bounds& mesh = filter->sharedMesh()->bounds;
      EXPECT_GT(spawn->localPosition().z, mesh.max().z - 0.25f * mesh.size().z);
      EXPECT_LE(spawn->localPosition().z, mesh.max().z + 0.001f);
    }

    // A collider that covers the mesh keeps it out of the ground once the body has settled.
    Frames(120);
    const Bounds world = go->GetComponent<MeshRenderer>()->bounds();
    EXPECT_GT(world.min().y, -0.03f);
    EXPECT_LT(world.min().y, 0.5f) << "still in the air";
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << [&] {
      std::string out;
      for (const LogEntry& e : cap.Entries()) out += e.message + "\n";
      return out;
    }();
    Object::DestroyImmediate(go);
  }
}

TEST_F(WeaponBodies, ExplosivesCarryTheirFlashAndABlastVolumeWiderThanThemselves) {
  for (const Ptr& record : Records()) {
    if (record->equipmentCategory != EquipmentCategory::Explosives) continue;
    SCOPED_TRACE(game::ToString(record->equipmentType));
    Ptr item = Spawn(record);
    ASSERT_TRUE(item && item->gO);
    Transform* root = item->gO->transform();
    Transform* flash = root->Find("RedFlash");
    ASSERT_NE(flash, nullptr);
    auto* light = flash->gameObject()->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->intensity(), 0.0f);  // dark until the fuse pulses it
    Transform* blast = root->Find("BlastVolume");
    ASSERT_NE(blast, nullptr);
    auto* volume = blast->gameObject()->GetComponent<SphereCollider>();
    ASSERT_TRUE(volume && volume->isTrigger());
    EXPECT_GE(volume->radius(), 2.0f);
    // A drag's ray must grab the bomb, not the air around it.
    EXPECT_NE(LayerMask::LayerToName(blast->gameObject()->layer()), "Draggable");
  }
}

TEST_F(WeaponBodies, TheGuillotineHoldsItsBladeHoldPointsTriggerAndPanel) {
  Ptr item = Spawn(game::EquipmentType::Guliotine);
  ASSERT_TRUE(item && item->gO);
  Transform* root = item->gO->transform();
  Transform* blade = root->Find("Blade");
  ASSERT_NE(blade, nullptr);
  ASSERT_NE(blade->gameObject()->GetComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(blade->gameObject()->GetComponent<MeshFilter>()->sharedMesh());
  // Hold points, in the order head, spine, right and left lower leg: a body lying along the bench.
  std::vector<Transform*> points;
  for (int i = 0; i < 4; ++i) {
    points.push_back(root->Find("DragPoints/DragPoint" + std::to_string(i)));
    ASSERT_NE(points.back(), nullptr) << i;
  }
  EXPECT_GT(points[0]->position().z, points[1]->position().z);
  EXPECT_GT(points[1]->position().z, points[2]->position().z);
  EXPECT_GT(points[2]->position().x, points[3]->position().x);  // right is +x
  // The blade's drop of 1.48 brings its edge to the neck held at hold point 0.
  EXPECT_NEAR(blade->localPosition().y - 1.48f, points[0]->localPosition().y, 0.02f);
  Transform* trigger = root->Find("LoadTrigger");
  ASSERT_NE(trigger, nullptr);
  auto* volume = trigger->gameObject()->GetComponent<BoxCollider>();
  ASSERT_TRUE(volume && volume->isTrigger());
  for (const char* button : {"Panel/Content/Apply", "Panel/Content/DeleteItem"})
    EXPECT_NE(root->Find(button), nullptr) << button;
  EXPECT_FALSE(root->Find("Panel/Content")->gameObject()->activeSelf());
}

// ------------------------------------------------------------------------------------------------------------

TEST(WeaponMeshes, ProportionsAreThoseOfTheThingsTheyShow) {
  // Length along the pointing axis (z) of held items, in metres, as a player would guess them.
  const struct {
    const char* model;
    float minLength, maxLength;
  } lengths[] = {
      {"Sword_Small_03", 0.5f, 0.75f},   {"Sword_Small_06", 0.55f, 0.8f},    {"Sword_Medium_09", 0.8f, 1.1f},
      {"Sword_Large_02", 1.2f, 1.6f},    {"Mace_Large_02", 0.8f, 1.2f},      {"WarHammer_Large_03", 0.8f, 1.2f},
      {"Axe_Large_01", 0.8f, 1.2f},      {"SM_Wep_Revolver_01", 0.2f, 0.4f}, {"SM_Wep_AssaultRifle_01", 0.7f, 1.1f},
      {"SM_Wep_AssaultRifle_03", 0.5f, 1.0f}, {"SM_Wep_MachineGun_02", 1.1f, 1.6f}, {"MagicRed", 1.3f, 2.0f},
      {"MagicHornsAdv", 1.3f, 2.0f},
  };
  for (const auto& l : lengths) {
    SCOPED_TRACE(l.model);
    const Bounds b = MeshBounds(l.model);
    EXPECT_GE(b.size().z, l.minLength);
    EXPECT_LE(b.size().z, l.maxLength);
    EXPECT_GT(b.max().z, 0.0f);  // points forward from the grip
  }
  // Swords grow with their class, and a blade is far thinner than it is long.
  const char* swords[] = {"Sword_Small_03", "Sword_Medium_09", "Sword_Large_02"};
  for (size_t i = 0; i + 1 < std::size(swords); ++i)
    EXPECT_LT(MeshBounds(swords[i]).size().z, MeshBounds(swords[i + 1]).size().z) << swords[i];
  for (const char* sword : {"Sword_Small_03", "Sword_Small_06", "Sword_Medium_09", "Sword_Large_02"}) {
    const Bounds b = MeshBounds(sword);
    EXPECT_LT(b.size().x, 0.1f * b.size().z) << sword;
    EXPECT_LT(b.size().x, b.size().y) << sword;  // flat: the edge faces up
  }
  // A bow spans more than it bends and is thin across; the grip stays near the origin.
  for (const char* bow : {"BowTree", "BowTreeAdv", "BowUpgraded"}) {
    SCOPED_TRACE(bow);
    const Bounds b = MeshBounds(bow);
    EXPECT_GT(b.size().y, 1.0f);
    EXPECT_GT(b.size().y, 3.0f * b.size().z);
    EXPECT_LT(b.size().x, 0.1f);
  }
  // A fire arm's grip hangs below the origin and its barrel runs ahead of it.
  for (const char* gun : {"SM_Wep_Revolver_01", "SM_Wep_Hybrid_01", "SM_Wep_Hybrid_02", "SM_Wep_AssaultRifle_02"}) {
    const Bounds b = MeshBounds(gun);
    EXPECT_LT(b.min().y, -0.06f) << gun;
    EXPECT_GT(b.max().z, 2.0f * -b.min().z * 0.3f) << gun;
  }
  // Bombs: a hand grenade fits a palm, the gas cylinder is knee-high.
  EXPECT_LT(MeshBounds("SM_Wep_Grenade_01").size().y, 0.15f);
  EXPECT_GT(MeshBounds("SM_Wep_Bomb_Propane_01").size().y, 0.45f);
  EXPECT_GT(MeshBounds("SM_Wep_PipeBomb_01").size().z, 3.0f * MeshBounds("SM_Wep_PipeBomb_01").size().x);
  // The guillotine stands taller than a person, on the ground, and its blade fits between its posts.
  const Bounds frame = MeshBounds("Guliotine");
  EXPECT_GT(frame.size().y, 2.0f);
  EXPECT_NEAR(frame.min().y, 0.0f, 0.001f);
  EXPECT_LT(MeshBounds("GuliotineBlade").size().x, 0.7f);
}
