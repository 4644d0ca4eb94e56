#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/i_eq_init.h"
#include "tests/support/base_scene_fixture.h"

namespace game::test {

/// An acting spawned object that records where it stood when it was initialised.
struct InitProbe : engine::Behaviour, IEqInit {
  static inline int inits = 0;
  engine::Vector3 positionAtInit;
  std::shared_ptr<EquipmentPassport> passport;
  bool dead = false;
  void Init(std::shared_ptr<EquipmentPassport> p) override {
    ++inits;
    passport = std::move(p);
    positionAtInit = transform()->position();
  }
  void AudioSource(engine::AudioSource*) override {}
  void PlayRandomSound(SoundsTitles) override {}
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return NPCStatus::Idle; }
  std::shared_ptr<EquipmentPassport> GetPassport() override { return passport; }
  void ShowUIControls(bool) override {}
  void SetEnemyStatus() override {}
  void ApplyHit(int, engine::Vector3, engine::Transform*, float, bool) override {}
  bool GetIsControlled() override { return false; }
};

/// The base scene with the first sandbox level prepared: a fresh person holding an empty pocket.
struct Level : BaseScene {
  using Ptr = std::shared_ptr<EquipmentPassport>;

  void SetUp() override {
    BaseScene::SetUp();
    engine::TypeRegistry::Register<InitProbe>("InitProbe");
    InitProbe::inits = 0;
    Build();
    ASSERT_TRUE(RunUntilLevelPrepared());
    ASSERT_TRUE(equipment->person && equipment->pocket);
  }

  Ptr Catalogue(EquipmentType type) { return ext->GetEquipmentByType(type); }

  /// A catalogue record of `type` whose body is an InitProbe standing at (0, 3, 0).
  Ptr ProbeRecord(EquipmentType type) {
    auto tmpl = engine::Template::Parse(
        R"({"name": "Probe", "transform": {"position": [0, 3, 0]}, "components": [{"type": "InitProbe"}]})", "probe");
    Ptr record = Catalogue(type)->Clone();
    record->prefab = engine::AssetRef<engine::Template>(tmpl, "Tests/Probe");
    record->eqSer.isActive = true;
    return record;
  }

  Ptr ItemOf(engine::GameObject* vo) {
    Equipment* e = vo ? vo->GetComponent<Equipment>() : nullptr;
    return e ? e->equipment : nullptr;
  }

  /// Spawns a record the way the inventory does: active, under the scene container, placed.
  Ptr Spawn(const Ptr& record) {
    return ItemOf(loaderEq->CreateEquipment(record, true, loaderEq->sceneContainer->transform(), true));
  }
  Ptr Spawn(EquipmentType type) { return Spawn(Catalogue(type)); }

  /// An item of `type` in a container, with an amount.
  Ptr Stack(EquipmentType type, const Ptr& container, int amount) {
    Ptr item = Spawn(type);
    EXPECT_TRUE(ext->ChangeParent(item, container, false));
    item->eqSer.amount = amount;
    return item;
  }

  /// Gives the player a backpack in the person.
  Ptr GiveBackpack() {
    Ptr bag = ItemOf(loaderEq->CreateEquipment(Catalogue(EquipmentType::BackPack), false,
                                               equipment->person->virtualGO->transform(), true));
    EXPECT_TRUE(ext->ChangeParent(bag, equipment->person, false));
    EXPECT_EQ(equipment->backpack, bag);
    return bag;
  }

  std::vector<EquipmentType> TypesIn(const Ptr& container) {
    std::vector<EquipmentType> out;
    for (const Ptr& p : ext->GetEquipmentsFromContainer(container)) out.push_back(p->equipmentType);
    return out;
  }
};

}  // namespace game::test
