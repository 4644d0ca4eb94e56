/*
 * Turns a pick-up object placed in a level into a live item and creates the items it holds. Init
 * takes the loader from the equipment system, has it clone the main record into an inactive
 * virtual object, and then ties that item to this existing object. CreateChilderns runs last,
 * because it reads the main item's id and parents the contents under its virtual object. Missing
 * records are logged: without the main one nothing is made, while a missing content is simply left
 * out.
 */
#include "game/equipment/pick_up_creator.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/loader_equipment.h"

namespace game {

using namespace engine;

namespace {

// Null when there is no object, no Equipment on it, or no item in that component, so callers need
// one check only.
std::shared_ptr<EquipmentPassport> ItemOf(GameObject* go) {
  Equipment* e = go ? go->GetComponent<Equipment>() : nullptr;
  return e ? e->equipment : nullptr;
}

}  // namespace

void PickUpCreator::Init() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  LoaderEquipment* loader = sys ? sys->loaderEquipment.Get() : nullptr;
  // Kept for CreateChilderns, which returns without making anything when this reference is empty.
  loaderEquipment = loader;
  if (!loader) {
    Log::Error("pick-up {}: there is no item loader; it stays a plain object", gameObject()->name());
    return;
  }
  std::shared_ptr<EquipmentPassport> record = mainPass.Get();
  if (!record) {
    Log::Error("pick-up {}: its record {} does not load; it stays a plain object", gameObject()->name(),
               mainPass.path());
    return;
  }
  GameObject* container = loader->sceneContainer.Get();
  // Inactive: the item gets no real object of its own, it takes this one.
  GameObject* vo = loader->CreateEquipment(record, false, container ? container->transform() : nullptr, false);
  std::shared_ptr<EquipmentPassport> item = ItemOf(vo);
  if (!item) return;
  item->gO = gameObject();
  item->eqSer.parentStr.clear();
  gameObject()->AddComponent<Equipment>()->equipment = item;
  item->eqSer.isActive = true;
  // The object's own name goes into the item's saved data, in place of whatever name the catalogue
  // record carried.
  item->eqSer.prefabName = gameObject()->name();
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddObject(item);
  CreateChilderns(vo);
}

void PickUpCreator::CreateChilderns(GameObject* mainPassVirtual) {
  LoaderEquipment* loader = loaderEquipment.Get();
  std::shared_ptr<EquipmentPassport> main = ItemOf(mainPassVirtual);
  if (!loader || !main) return;
  for (size_t i = 0; i < containerPass.size(); ++i) {
    std::shared_ptr<EquipmentPassport> record = containerPass[i].Get();
    if (!record) {
      Log::Error("pick-up {}: content {} ({}) does not load; it is left out", gameObject()->name(), i + 1,
                 containerPass[i].path());
      continue;
    }
    // Always made inactive, so a shared content never gets a real object of its own to orphan.
    std::shared_ptr<EquipmentPassport> child =
        ItemOf(loader->CreateEquipment(record, false, mainPassVirtual->transform(), false));
    if (!child) continue;
    child->eqSer.parentStr = main->eqSer.id;
    // Counts list positions, not successes: if the second of three records does not load, the
    // other two get orders 1 and 3.
    child->eqSer.order = static_cast<int>(i) + 1;
    // Contents of an ordinary container stop here, inactive and with no real object assigned.
    if (!isSingleEquipment) continue;
    child->eqSer.isActive = true;
    // Several items may point at this one object, but its Equipment component still names the main
    // item.
    child->gO = gameObject();
    // Names the shared object, so a restored content finds it again instead of making its own.
    child->eqSer.prefabName = gameObject()->name();
    if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddObject(child);
  }
}

void PickUpCreator::Reflect(TypeBuilder<PickUpCreator>& t) {
  using P = PickUpCreator;
  // Only the authored fields are exposed; the loader reference is found anew in Init.
  t.Field("mainPass", &P::mainPass).Field("containerPass", &P::containerPass).Field("isSingleEquipment",
                                                                                   &P::isSingleEquipment);
}

}  // namespace game
