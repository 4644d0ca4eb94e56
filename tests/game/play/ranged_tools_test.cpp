// Ranged tools: how many shots an attack makes and how far apart, what is left behind when a burst
// ends or is stopped, and where a shot is aimed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/fx/particle_system.h"
#include "engine/json/json.h"
#include "game/npc/npc_controller.h"
#include "game/play/bow_shooting.h"
#include "game/play/fire_arms.h"
#include "game/play/hand.h"
#include "game/play/hazmat.h"
#include "game/play/magic_staff.h"
#include "game/play/sword.h"
#include "game/play/vexor_projectile_script.h"
#include "tests/game/play/shot_fixture.h"

using namespace engine;

namespace game::test {
namespace {

// Fires ranged tools in a simulated world, one frame or step at a time, and looks at what they
// leave in the scene. Most tests build a weapon in code, start an attack with `VisualEffect` and
// advance the world themselves, because shots appear only as frames run. The aim test calls
// `AimPoint` directly on walls it has placed. The last two tests look at shipped content instead:
// the weapon templates, and the effect names that the equipment records use. The world, the hub
// and the helpers for records and walls come from the base fixture and are shared by the steps of
// a test.
struct RangedTools : Shots {
  /// Runs frames of 1/60 s, noting the game time whenever `last()` names a new object.
  std::vector<float> Launches(const std::function<GameObject*()>& last, float seconds) {
    std::vector<float> at;
    // Taken before the first frame, so an object that is already there when the call starts is not
    // counted as a launch.
    GameObject* seen = last();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      world.RunFrame(1.0f / 60);
      GameObject* now = last();
      // A launch is a change to a non-null object. `seen` also follows a change to null, so a shot
      // that vanishes and is followed by another still counts as a new one. Two launches within
      // one frame would count as one.
      if (now && now != seen) at.push_back(Time::time());
      seen = now;
    }
    return at;
  }

  /// Root objects of the active scene named `name`.
  int Roots(const std::string& name) {
    int n = 0;
    // Adds one for each match. Children are not visited, so a muzzle point counts only while it is
    // detached from its weapon.
    for (GameObject* go : hub->gameObject()->scene().GetRootGameObjects()) n += go->name() == name;
    return n;
  }

  template <class T>
  T* Tool(const char* effect, int shots) {
    // Builds a weapon whose muzzle is a child one unit above it, then gives it its record before
    // `Init` runs. `T` must have `spawnPosition`, `currentEquipment` and `Init`.
    GameObject* go = GameObject::Create("Weapon");
    GameObject* muzzle = GameObject::Create("SpawnPosition", go->transform());
    muzzle->transform()->SetLocalPosition({0, 1, 0});
    auto* tool = go->AddComponent<T>();
    tool->spawnPosition = muzzle->transform();
    tool->currentEquipment = Record(effect, 40, shots);
    tool->Init(nullptr, nullptr);
    return tool;
  }
};

TEST_F(RangedTools, EachToolFiresItsBurstATenthOfASecondApart) {
  struct Case {
    const char* what;
    // Starts the attack and fills the last argument with a getter for the tool's current shot. The
    // getter is read again after each frame, so it has to ask the tool each time and not hold one
    // object.
    std::function<void(RangedTools&, Transform*, std::function<GameObject*()>&)> fire;
    int shots;
  };
  const Case cases[] = {
      {"fire arm, four shots",
       [](RangedTools& f, Transform* t, std::function<GameObject*()>& last) {
         auto* gun = f.Tool<FireArms>("BulletSmallFireOBJ", 4);
         gun->VisualEffect(t);
         last = [gun] { return gun->attackEffect.Get(); };
       },
       4},
      {"fire arm, no shots", [](RangedTools& f, Transform* t, std::function<GameObject*()>& last) {
         // With zero shots the getter must stay null for the whole run, which gives an empty list
         // of launches and no gaps to compare.
         auto* gun = f.Tool<FireArms>("BulletSmallFireOBJ", 0);
         gun->VisualEffect(t);
         last = [gun] { return gun->attackEffect.Get(); };
       },
       0},
      {"staff", [](RangedTools& f, Transform* t, std::function<GameObject*()>& last) {
         // The record asks for nine shots and one is expected, so a staff must not take its count
         // from the record. The bow below is held to the same rule.
         auto* staff = f.Tool<MagicStaff>("MagicRedOBJ", 9);
         staff->VisualEffect(t);
         last = [staff] { return staff->attackEffect.Get(); };
       },
       1},
      {"bow", [](RangedTools& f, Transform* t, std::function<GameObject*()>& last) {
         auto* bow = f.Tool<BowShooting>("ArrowOBJ", 9);
         bow->VisualEffect(t);
         last = [bow] { return bow->attackEffect.Get(); };
       },
       1},
      {"creature's gun", [](RangedTools&, Transform* t, std::function<GameObject*()>& last) {
         // This gun has no record and no muzzle. Its burst is started directly as a coroutine on
         // the component, and the expected count is the constant of its class.
         GameObject* go = GameObject::Create("Gun");
         auto* gun = go->AddComponent<Hazmat>();
         gun->StartCoroutine(gun->Shoot(t));
         last = [gun] { return gun->attackEffect.Get(); };
       },
       Hazmat::kShots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 40});
    std::function<GameObject*()> last;
    c.fire(*this, target->transform(), last);
    // 1.5 s is 90 frames. Four shots a tenth apart are over after about 0.3 s, so the rest of the
    // time would show any shot too many.
    const std::vector<float> at = Launches(last, 1.5f);
    ASSERT_EQ(static_cast<int>(at.size()), c.shots);
    // Launches are noticed only at the end of a frame, so a gap may be off by one frame: about
    // 0.083 to 0.117 s passes. The first shot has no gap before it.
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.1f, 1.0f / 60 + 1e-4f) << "shot " << i;
    Object::DestroyImmediate(target);
  }
}

TEST_F(RangedTools, ABurstLeavesNoMarkersAndNoFlashHoweverItEnds) {
  struct Case {
    const char* what;
    int shots;
    const char* effect;
    int stopAfterFrames;  // 0: let it run out
  };
  const Case cases[] = {
      {"run out", 3, "BulletSmallFireOBJ", 0},
      {"stopped midway", 6, "BulletSmallFireOBJ", 10},
      {"no template of that name", 3, "NoSuchShot", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* gun = Tool<FireArms>(c.effect, c.shots);
    GameObject* flashGo = GameObject::Create("Flash", gun->spawnPosition.Get());
    auto* flash = flashGo->AddComponent<ParticleSystem>();
    flash->main().playOnAwake = false;
    // The flash neither starts by itself nor runs out by itself, so emission during the burst and
    // its end afterwards both have to come from the gun.
    flash->main().loop = true;
    gun->particleSystem = flash;
    gun->currentEquipment->equipmentType = EquipmentType::SM_Wep_Revolver_01;
    gun->VisualEffect(nullptr);
    // Ten frames are about 0.17 s, well inside a burst of six shots that needs half a second.
    // Ninety frames outlast the three shots of the other cases.
    const int frames = c.stopAfterFrames ? c.stopAfterFrames : 90;
    for (int i = 0; i < frames; ++i) world.RunFrame(1.0f / 60);
    if (c.stopAfterFrames) {
      EXPECT_TRUE(flash->isEmitting()) << "flashing while it fires";
      // The muzzle point must be a root object here, no longer a child, or `Roots` would find the
      // weapon alone.
      EXPECT_EQ(Roots("spawnSM_Wep_Revolver_01"), 2) << "the renamed weapon and its fixed muzzle point";
      gun->StopCoroutine();
    }
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(gun->gameObject()->name(), "spawnSM_Wep_Revolver_01");
    EXPECT_FALSE(flash->isEmitting());
    EXPECT_EQ(GameObject::Find("AimPoint"), nullptr);
    EXPECT_EQ(Roots("spawnSM_Wep_Revolver_01"), 1) << "the muzzle point is gone";
    // The weapon keeps its new name, so one left over from this case would be counted by `Roots`
    // in the next and make two where one is expected.
    Object::DestroyImmediate(gun->gameObject());
  }
}

TEST_F(RangedTools, AStaffReusesItsFlyingShotAndTheRecordSpeedSticks) {
  auto* staff = Tool<MagicStaff>("MagicRedOBJ", 0);
  // Zero stands for a record without a speed. The three attacks use 0, 30 and 0, and the staff's
  // speed must read 500, 30 and 30.
  staff->currentEquipment->eqSer.itemSpeed = 0;
  staff->VisualEffect(nullptr);
  Steps(2);
  GameObject* first = staff->attackEffect.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(staff->speed, 500) << "the default without a record speed";
  staff->currentEquipment->eqSer.itemSpeed = 30;
  // Only two steps have passed since the first attack, so its shot is still there to be reused.
  staff->VisualEffect(nullptr);
  Steps(2);
  EXPECT_EQ(staff->attackEffect.Get(), first) << "pushed again, not a second shot";
  EXPECT_EQ(staff->speed, 30);
  staff->currentEquipment->eqSer.itemSpeed = 0;
  staff->VisualEffect(nullptr);
  Steps(2);
  EXPECT_EQ(staff->speed, 30) << "a record speed replaces the default for later shots";
  EXPECT_EQ(GameObject::Find("AimPoint"), nullptr);
}

TEST_F(RangedTools, TheAimPointPrefersABoneThenTheRaisedPositionThenTheFirstHitNotOnTheWielder) {
  GameObject* wielder = Wall("Draggable", {0, 1, 1}, {1, 1, 1}, "Wielder");
  GameObject* npc = GameObject::Create("Npc");
  npc->AddComponent<NPCController>();
  npc->transform()->SetPosition({0, 0, 10});
  npc->transform()->SetLocalScale({2, 2, 2});
  GameObject* bone = GameObject::Create("Bone", npc->transform());
  // A world position, set after the parent was moved and scaled. Done earlier, the bone would be
  // carried along and end up elsewhere.
  bone->transform()->SetPosition({0.3f, 1.4f, 10});
  GameObject* prop = GameObject::Create("Prop");
  prop->transform()->SetPosition({0, 0, 20});
  Wall("Draggable", {0, 1.1f, 15}, {2, 2, 1}, "Cover");
  Wall("RagdollParts", {0, 1.1f, 17}, {2, 2, 1}, "Body");

  // At the height of the raised prop: 1.1 x scale 1 above (0, 0, 20) is (0, 1.1, 20). The ray is
  // therefore level, and each hit keeps y = 1.1.
  const Vector3 muzzle{0, 1.1f, 0};
  const int draggable = PlayerAttacks::DraggableAimMask();
  const int bodies = PlayerAttacks::FireArmAimMask();
  struct Case {
    const char* what;
    Transform* target;
    Transform* bone;
    const GameObject* wielder;
    int mask;
    Vector3 want;
  };
  // Hits lie on the near face of a wall, half its depth before its centre: cover at 15 - 0.5 =
  // 14.5, body at 17 - 0.5 = 16.5, wielder at 1 - 0.5 = 0.5. With the fire arm's mask the ray
  // passes the cover and stops at the body.
  const Case cases[] = {
      {"no target: the origin", nullptr, nullptr, wielder, draggable, Vector3::zero},
      {"an NPC at an intact bone", npc->transform(), bone->transform(), wielder, draggable, {0.3f, 1.4f, 10}},
      {"an NPC with no part left: 1.1 x scale up", npc->transform(), nullptr, wielder, bodies, {0, 2.2f, 10}},
      {"a prop: the first hit past the wielder", prop->transform(), nullptr, wielder, draggable, {0, 1.1f, 14.5f}},
      {"a prop seen through the wielder", prop->transform(), nullptr, nullptr, draggable, {0, 1.1f, 0.5f}},
      {"a prop: the fire arm's layers", prop->transform(), nullptr, wielder, bodies, {0, 1.1f, 16.5f}},
      {"a prop with nothing on the layers", prop->transform(), nullptr, wielder, 0, {0, 1.1f, 20}},
  };
  for (const Case& c : cases) {
    const Vector3 got = PlayerAttacks::AimPoint(c.target, c.bone, muzzle, c.wielder, c.mask);
    EXPECT_NEAR((got - c.want).magnitude(), 0, 1e-3f) << c.what << ": got " << got.x << ", " << got.y << ", " << got.z;
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(RangedTools, EveryShippedWeaponCarriesItsToolAimedFromItsSpawnPoint) {
  struct Case {
    std::vector<const char*> templates;
    // Yields null when the template lacks the expected component, which fails the case.
    std::function<PlayerAttacks*(GameObject*)> tool;
    bool flash;
  };
  const Case cases[] = {
      {{"Sword_Small_03", "Sword_Small_06", "Sword_Medium_09", "Sword_Large_02", "Mace_Large_02", "WarHammer_Large_03",
        "Axe_Large_01"},
       [](GameObject* go) { return go->GetComponent<Sword>(); }, false},
      {{"SM_Wep_Revolver_01", "SM_Wep_AssaultRifle_01", "SM_Wep_AssaultRifle_02", "SM_Wep_AssaultRifle_03",
        "SM_Wep_Hybrid_01", "SM_Wep_Hybrid_02", "SM_Wep_MachineGun_02"},
       [](GameObject* go) { return go->GetComponent<FireArms>(); }, true},
      {{"BowTree", "BowTreeAdv", "BowUpgraded"}, [](GameObject* go) { return go->GetComponent<BowShooting>(); }, false},
      {{"MagicRed", "MagicBlue", "MagicCross", "MagicHorns", "MagicRedAdv", "MagicHornsAdv"},
       [](GameObject* go) { return go->GetComponent<MagicStaff>(); }, false},
      {{"Hand"}, [](GameObject* go) { return go->GetComponent<Hand>(); }, false},
  };
  for (const Case& c : cases)
    for (const char* name : c.templates) {
      SCOPED_TRACE(name);
      auto tmpl = AssetRef<Template>(std::string("Templates/") + name).Get();
      ASSERT_NE(tmpl, nullptr);
      GameObject* go = Instantiate(tmpl);
      PlayerAttacks* tool = c.tool(go);
      ASSERT_NE(tool, nullptr);
      ASSERT_NE(tool->spawnPosition.Get(), nullptr);
      EXPECT_EQ(tool->spawnPosition.Get()->name(), "SpawnPosition");
      EXPECT_EQ(tool->spawnPosition.Get()->parent(), go->transform());
      if (c.flash) {
        // The cast is unchecked and holds because `flash` is set only in the row whose getter
        // returns `FireArms`.
        auto* gun = static_cast<FireArms*>(tool);
        ASSERT_NE(gun->particleSystem.Get(), nullptr);
        EXPECT_FALSE(gun->particleSystem.Get()->isPlaying()) << "the flash waits for a shot";
      }
      Object::DestroyImmediate(go);
    }
}

TEST_F(RangedTools, EveryRecordEffectNameIsATemplateInTheBaseSceneList) {
  // The list the game manager of the base scene ships with, not the fixture's.
  Json scene;
  JsonError error;
  ASSERT_TRUE(ReadJsonFile(std::string(SANDBOX_CONTENT_DIR) + "/Scenes/Base.json", scene, error)) << error.Message();
  std::vector<std::string> paths;
  // Returning false for an empty list turns a missing manager or an empty `projectiles` field into
  // a failure here. The first character of each entry is cut off before the rest is used as a
  // path.
  ASSERT_TRUE(InterpretJson(scene, "Base", [&paths](const Json& doc, std::string&) {
    for (const Json& object : doc.at("objects"))
      if (object.value("name", "") == "GameManager")
        for (const Json& c : object.at("components"))
          if (c.value("type", "") == "GameManager")
            for (const Json& p : c.at("fields").at("projectiles")) paths.push_back(p.get<std::string>().substr(1));
    return !paths.empty();
  }, error)) << error.Message();
  hub->projectiles.clear();
  for (const std::string& path : paths) hub->projectiles.emplace_back(path);

  int named = 0;
  for (const auto& record : Resources::LoadAll<EquipmentPassport>("Passports")) {
    const std::string& effect = record->eqSer.EffectName;
    if (effect.empty()) continue;
    ++named;
    SCOPED_TRACE(record->title);
    EXPECT_NE(PlayerAttacks::FindProjectile(effect), nullptr) << effect;
  }
  // Keeps the loop from passing on no records at all. The 23 match the sword, fire arm, bow and
  // staff templates listed in the test above.
  EXPECT_EQ(named, 7 + 7 + 3 + 6) << "blades, fire arms, bows and staffs name their effect";
}

}  // namespace
}  // namespace game::test
