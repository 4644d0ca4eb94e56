/*
 * Keeps the scene's item records in two views: a list of all registered records in order of
 * arrival, and a table by type for those with a real object. The list is paired with a set of
 * addresses that answers membership questions without a search, so each change to one is made to
 * the other. Removing a record takes it out of both views.
 */
#include "game/equipment/env_object_manager.h"

#include <algorithm>

#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/services/single_instance.h"

namespace game {

// The registry belongs to the base scene and is not kept across loads.
void EnvObjectManager::Awake() { ClaimInstance(this, Instance, false); }
void EnvObjectManager::OnDestroy() {
  // A registry that is not the current instance leaves the static ref alone.
  if (Instance.Get() == this) Instance.Reset();
}

void EnvObjectManager::Initialize() {
  if (EnvObjects) EnvObjects->clear();
  EnvObjects.emplace();
}

void EnvObjectManager::AddObject(const std::shared_ptr<EquipmentPassport>& pass) {
  // Created before the null check, so even a null record leaves the table initialised.
  if (!EnvObjects) EnvObjects.emplace();
  if (!pass) return;
  PassportList& list = (*EnvObjects)[pass->equipmentType];
  if (std::find(list.begin(), list.end(), pass) == list.end()) list.push_back(pass);
}

void EnvObjectManager::RemoveObject(engine::GameObject* gO) {
  if (!gO) return;
  Equipment* eq = gO->GetComponent<Equipment>();
  if (!eq || !eq->equipment) return;
  RemovePassport(eq->equipment);
}

std::optional<std::vector<engine::GameObject*>> EnvObjectManager::GetObjectList(EquipmentType type) const {
  if (!EnvObjects) return std::nullopt;
  auto it = EnvObjects->find(type);
  if (it == EnvObjects->end()) return std::nullopt;
  // A type whose items are all locked or without an object gives an empty vector, which differs
  // from the nullopt for a type that has no list.
  std::vector<engine::GameObject*> out;
  for (const auto& p : it->second)
    if (p && !p->eqSer.isLocked)
      if (engine::GameObject* go = p->gO.Get()) out.push_back(go);
  return out;
}

void EnvObjectManager::AddPassport(const std::shared_ptr<EquipmentPassport>& pass) {
  // The insert succeeds only for a new address. The list's shared pointer keeps the record alive,
  // so a listed address cannot be reused by another record.
  if (pass && listed.insert(pass.get()).second) scenePassports.push_back(pass);
}

void EnvObjectManager::RemovePassport(const std::shared_ptr<EquipmentPassport>& pass) {
  if (!pass) return;
  if (listed.erase(pass.get()) != 0) std::erase(scenePassports, pass);
  if (!EnvObjects) return;
  // The list is looked up by the record's present type, so equipmentType must not change between
  // AddObject and removal.
  auto it = EnvObjects->find(pass->equipmentType);
  if (it != EnvObjects->end()) std::erase(it->second, pass);
}

void EnvObjectManager::Clear() {
  if (EnvObjects) EnvObjects->clear();
  scenePassports.clear();
  listed.clear();
}

}  // namespace game
