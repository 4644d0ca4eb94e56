// The humanoid NPC kinds: generated bodies that a player tells apart, templates that the item creation
// builds into a full NPC body without a warning, and records whose numbers make the kinds differ.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/json/json.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/render/gltf_model.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/npc/player_animator.h"
#include "tests/support/item_fixture.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using game::EquipmentType;

namespace {

// The name does more than label the test: the model file, both templates and the skin object under
// "Humanoid/Skins" are all found by it, so its spelling has to match the content exactly.
struct Kind {
  const char* name;
  EquipmentType type;
};

// The tests loop over this table, so a kind added here is at once expected to have generated
// files, colours of its own, a spawnable body and a record within the limits.
constexpr Kind kKinds[] = {
    {"VosselYellow", EquipmentType::VosselYellow},     {"VosselGreen", EquipmentType::VosselGreen},
    {"YellowGirl", EquipmentType::YellowGirl},         {"HazmatQuibbet", EquipmentType::HazmatQuibbet},
    {"BikerQuibbet", EquipmentType::BikerQuibbet},     {"BusinessQuibbet", EquipmentType::BusinessQuibbet},
    {"ZombieOstrelle", EquipmentType::ZombieOstrelle}, {"BarbarianGiant", EquipmentType::BarbarianGiant},
    {"Big_Ork", EquipmentType::Big_Ork},               {"MutantGuy", EquipmentType::MutantGuy},
    {"RedDemon", EquipmentType::RedDemon},
};

const std::string kContent = SANDBOX_CONTENT_DIR;

// Opened in binary mode, so line endings are compared as they are stored. A file that cannot be
// opened gives an empty string instead of an error, and the caller's size check has to catch that.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Size of a kind's body in its bind pose, and its two colours.
struct Body {
  Bounds bounds;
  std::array<float, 4> skin{}, clothes{};
};

// Uses EXPECT throughout, since the fatal ASSERT macros only work in functions returning void.
// After a failure it goes on and returns whatever was filled in, with zeros for the missing
// colours.
Body BodyOf(const std::string& kind) {
  Body body;
  const std::string file = kContent + "/Models/" + kind + ".gltf";
  std::optional<ModelData> model = LoadGltfModel(file);
  EXPECT_TRUE(model.has_value()) << file;
  if (model) body.bounds = model->mesh->bounds;
  Json doc;
  JsonError error;
  EXPECT_TRUE(ReadJsonFile(file, doc, error)) << error.Message();
  EXPECT_TRUE(InterpretJson(doc, file, [&](const Json& d, std::string&) {
    for (const Json& m : d.at("materials")) {
      // The material named "Skin" fills the skin colour and any other name goes to the clothes, so
      // the model is expected to have two materials.
      auto& color = m.at("name").get<std::string>() == "Skin" ? body.skin : body.clothes;
      color = m.at("pbrMetallicRoughness").at("baseColorFactor").get<std::array<float, 4>>();
    }
    return true;
  }, error)) << error.Message();
  return body;
}

}  // namespace

TEST(NpcKindBodies, GeneratorRewritesEveryKindByteForByte) {
  test::TempDir dir;
  // The quotes keep program and folder paths with spaces in one piece on the command line.
  const std::string cmd = std::string("\"") + HUMANOID_GEN_PATH + "\" \"" + dir.Path().string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const Kind& k : kKinds) {
    for (const std::string& file : {"Models/" + std::string(k.name) + ".gltf", "Templates/" + std::string(k.name) + ".json",
                                   "Templates/" + std::string(k.name) + "Ragdoll.json"}) {
      SCOPED_TRACE(file);
      const std::string made = ReadFile(dir.Path() / file);
      // The lower bound matters for the comparison below: two missing files would both read as
      // empty strings and count as equal.
      EXPECT_GT(made.size(), 1000u);
      EXPECT_LT(made.size(), 400000u);
      // Written as a plain truth check because EXPECT_EQ would print both files in full when they
      // differ.
      EXPECT_TRUE(made == ReadFile(kContent + "/" + file)) << "content/" << file << " is stale: rerun humanoid_gen";
    }
  }
}

TEST(NpcKindBodies, EveryKindLooksDifferentAndTheBuildsFitTheirKind) {
  std::map<std::string, Body> bodies;
  for (const Kind& k : kKinds) bodies[k.name] = BodyOf(k.name);
  const Body& plain = bodies.at("VosselYellow");
  // No two kinds share both their colours; the feet of every kind stand on the ground.
  std::set<std::pair<std::array<float, 4>, std::array<float, 4>>> colours;
  for (const auto& [name, b] : bodies) {
    SCOPED_TRACE(name);
    // The insert reports false when the same pair is already in the set. Sharing only the skin or
    // only the clothes colour with another kind is allowed.
    EXPECT_TRUE(colours.insert({b.skin, b.clothes}).second) << "colours repeat another kind's";
    EXPECT_NEAR(b.bounds.min().y, 0.0f, 0.02f);
  }
  // Proportions (before the record's scale): which build stands out, and how.
  const struct {
    const char* kind;
    float top, width, front;  // signed minimum differences from the plain body: head top, width, front
  } builds[] = {
      {"BarbarianGiant", 0.08f, 0.1f, 0.0f},  // tall and broad
      {"Big_Ork", -0.05f, 0.05f, 0.02f},      // heavy: broad and deep
      {"RedDemon", 0.08f, 0.0f, 0.0f},        // horns above the head
      {"ZombieOstrelle", -0.1f, -0.1f, 0.03f},// hunched: the head juts forward
      {"MutantGuy", 0.0f, 0.15f, 0.0f},       // long arms
  };
  for (const auto& b : builds) {
    SCOPED_TRACE(b.kind);
    const Bounds& k = bodies.at(b.kind).bounds;
    // A value above zero is a margin to beat: the 0.08 of BarbarianGiant asks for a head top more
    // than 0.08 above that of VosselYellow.
    if (b.top > 0) {
      EXPECT_GT(k.max().y - plain.bounds.max().y, b.top);
    }
    if (b.width > 0) {
      EXPECT_GT(k.size().x - plain.bounds.size().x, b.width);
    }
    if (b.front > 0) {
      // Compares the foremost point rather than the depth, so a head that juts forward counts even
      // if the body is no deeper overall.
      EXPECT_GT(k.max().z - plain.bounds.max().z, b.front);
    }
  }
  EXPECT_LT(bodies.at("YellowGirl").bounds.size().x, plain.bounds.size().x - 0.03f);
  EXPECT_LT(bodies.at("ZombieOstrelle").bounds.max().y, plain.bounds.max().y - 0.02f);
}

// ------------------------------------------------------------------------------------------------------------

/// The first level with the game's layer names and a baked floor under the spawn point.
struct NpcKindSpawn : game::test::Level {
  void SetUp() override {
    Level::SetUp();
    // Loaded before any object is made, so the ground and the NPCs are created with the game's
    // physics settings in place.
    PhysicsSettings::Load(kContent + "/Settings/Physics.json");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.1f, 0});
    // The box is 0.2 high and centred at -0.1, which puts the top of the floor exactly at y = 0.
    ground->AddComponent<BoxCollider>()->SetSize({40, 0.2f, 40});
    // Comes last, so the bake finds the floor at its final place and size.
    ASSERT_TRUE(ground->AddComponent<NavMeshSurface>()->BuildNavMesh());
  }
};

TEST_F(NpcKindSpawn, EveryKindSpawnsAsAFullBodyWithoutWarnings) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // A new capture for each kind, so a message is reported under the kind that caused it.
    LogCapture cap;
    Ptr item = Spawn(k.type);
    ASSERT_TRUE(item && item->gO);
    // Lets the new body go through its first updates, so that warnings from these are caught as
    // well.
    Frames(3);
    // The lambda that joins the messages runs only when the check fails, because the streamed part
    // is evaluated only then.
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << [&] {
      std::string out;
      for (const LogEntry& e : cap.Entries()) out += e.message + "\n";
      return out;
    }();
    GameObject* npc = item->gO.Get();
    Transform* root = npc->transform();
    EXPECT_NE(npc->GetComponent<Animator>(), nullptr);
    EXPECT_NE(npc->GetComponent<NavMeshAgent>(), nullptr);
    EXPECT_NE(npc->GetComponent<AudioSource>(), nullptr);
    auto* mover = npc->GetComponent<CharacterController>();
    ASSERT_NE(mover, nullptr);
    // The NPC has two volumes: the solid controller that moves it and a trigger capsule around it.
    // The trigger has to be the wider one, or others would bump into the controller before
    // reaching the trigger.
    EXPECT_FALSE(mover->isTrigger());
    const auto colliders = npc->GetComponents<CapsuleCollider>();
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_TRUE(colliders[0]->isTrigger());
    EXPECT_GT(colliders[0]->radius(), mover->radius());

    // The driver knows the hands, and the hands carry a point per item category and the arrow's place.
    auto* driver = npc->GetComponent<game::PlayerAnimator>();
    ASSERT_NE(driver, nullptr);
    // Fatal, because the checks below dereference both hands.
    ASSERT_TRUE(driver->rightHand && driver->leftHand);
    EXPECT_EQ(driver->rightHand->name(), "RightHand");
    EXPECT_EQ(driver->leftHand->name(), "LeftHand");
    EXPECT_TRUE(driver->rightHand->transform()->IsChildOf(root));
    // These names are looked up as paths directly below the hand, so a point that is renamed or
    // moved deeper into the hierarchy is not found.
    for (const char* point : {"Hand", "SteelArms", "FireArms", "MagicStaff", "ArrowContainer"})
      EXPECT_NE(driver->rightHand->transform()->Find(point), nullptr) << point;
    EXPECT_NE(driver->leftHand->transform()->Find("Bows"), nullptr);

    // The skin named after the kind, bound to the animated bones; the ragdoll built under "Dismember".
    Transform* skin = root->Find(std::string("Humanoid/Skins/") + k.name);
    ASSERT_NE(skin, nullptr);
    auto* renderer = skin->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer && renderer->sharedMesh());
    EXPECT_EQ(renderer->bones().size(), 17u);
    // Each bone has to lie below this NPC's own root; one left pointing into the template or
    // another NPC would make the skin follow the wrong skeleton.
    for (const Ref<Transform>& bone : renderer->bones()) ASSERT_TRUE(bone && bone->IsChildOf(root));
    Transform* dismember = root->Find("Dismember");
    ASSERT_NE(dismember, nullptr);
    auto* ragdoll = dismember->gameObject()->GetComponent<game::CharacterRagdollPhysics>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_TRUE(ragdoll->ragdollInstance);
    EXPECT_TRUE(ragdoll->ragdollInstance->transform()->IsChildOf(dismember));
    EXPECT_GE(ragdoll->links.size(), 11u);
    // The links are the bridge between the two skeletons: the ragdoll hangs under "Dismember",
    // while the animated end of each link has to be a bone of the same NPC.
    for (const game::RagdollLink& link : ragdoll->links) EXPECT_TRUE(link.AnimatorBone->IsChildOf(root));
  }
}

TEST_F(NpcKindSpawn, RecordsMakeTheKindsDifferSensibly) {
  // Returns the record by value, so the copies compared at the end do not depend on the catalogue
  // entry staying alive.
  auto record = [&](EquipmentType t) { return Catalogue(t)->eqSer; };
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Ptr p = Catalogue(k.type);
    ASSERT_TRUE(p);
    // Ties the record to the generated template of the same name, the file that the byte
    // comparison covers.
    EXPECT_EQ(p->prefab.path(), std::string("Templates/") + k.name);
    const auto& s = p->eqSer;
    EXPECT_GE(s.healthAmount, 50);
    EXPECT_LE(s.healthAmount, 500);
    // A kind starts at full health.
    EXPECT_EQ(s.maxHealth, s.healthAmount);
    EXPECT_GE(s.damage, 1);
    EXPECT_LE(s.damage, 50);
    EXPECT_GE(s.itemRadius, 1.0f);
    EXPECT_LE(s.itemRadius, 3.0f);
    EXPECT_GE(s.itemSpeed, 0.3f);
    EXPECT_LE(s.itemSpeed, 2.0f);
    EXPECT_GE(s.scale, 0.8f);
    EXPECT_LE(s.scale, 2.0f);
    EXPECT_FALSE(s.DeathEffectName.empty());
    // Every voice line the NPC plays has a clip that exists.
    std::set<game::SoundsTitles> titles;
    // Collects the titles while checking the files, so the loop after it can tell which of the
    // four needed voice lines have no clip at all.
    for (const auto& [clip, title] : p->Sounds) {
      titles.insert(title);
      // The record stores the clip path without an extension, so .wav is added here.
      EXPECT_TRUE(std::filesystem::exists(kContent + "/" + clip + ".wav")) << clip;
    }
    for (auto t : {game::SoundsTitles::appear, game::SoundsTitles::getHit, game::SoundsTitles::attack,
                   game::SoundsTitles::death})
      EXPECT_TRUE(titles.count(t)) << int(t);
  }
  // The limits above would also accept eleven identical records. These comparisons with
  // VosselYellow demand real differences: the giant is bigger, stronger, tougher and slower, the
  // zombie slower and the demon faster.
  const auto plain = record(EquipmentType::VosselYellow), giant = record(EquipmentType::BarbarianGiant),
             zombie = record(EquipmentType::ZombieOstrelle), demon = record(EquipmentType::RedDemon);
  EXPECT_GT(giant.scale, plain.scale);
  EXPECT_GT(giant.damage, plain.damage);
  EXPECT_GT(giant.healthAmount, plain.healthAmount);
  EXPECT_LT(giant.itemSpeed, plain.itemSpeed);
  EXPECT_LT(zombie.itemSpeed, plain.itemSpeed);
  EXPECT_GT(demon.itemSpeed, plain.itemSpeed);
}
