/*
 * Keeps a list of item entries and writes those the player owns into the player record. Item
 * events update single entries, while SaveEquipmentFromScene walks the scene and player trees and
 * refreshes the entries of the items it finds. Both ways can end in SaveStruct, which corrects
 * ownership, joins the entry texts and hands the result to PlayerInfo, whose change event leads to
 * the actual save. The entry list, the id index and the cached texts describe the same positions,
 * so they must change together.
 */
#include "game/equipment/saver_equipment.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/json_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"

namespace game {

using namespace engine;

void EquipmentPassSer::Reflect(TypeBuilder<EquipmentPassSer>& t) {
  using S = EquipmentPassSer;
  // The entry's item pointer is not listed, so it never reaches the stored text.
  t.Field("equipmentType", &S::equipmentType)
      .Field("id", &S::id)
      .Field("scene", &S::scene)
      .Field("isPlayerOwn", &S::isPlayerOwn)
      .Field("eqSer", &S::eqSer);
}

void EquipPassStruct::Reflect(TypeBuilder<EquipPassStruct>& t) { t.Field("objects", &EquipPassStruct::objects); }

namespace {

// Three decimals, ties to the even digit, computed in double precision.
float Round3(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 1000.0) / 1000.0); }

Vector3 Round3(Vector3 v) { return {Round3(v.x), Round3(v.y), Round3(v.z)}; }

GameObject* VirtualOf(const std::shared_ptr<EquipmentPassport>& p) { return p ? p->virtualGO.Get() : nullptr; }

std::shared_ptr<EquipmentPassport> ItemOf(Transform* t) {
  Equipment* e = t ? t->gameObject()->GetComponent<Equipment>() : nullptr;
  return e ? e->equipment : nullptr;
}

SceneNames CurrentScene() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader ? loader->currScene : SceneNames::None;
}

}  // namespace

std::string ItemsToJson(const EquipPassStruct& items) { return JsonText::ToJson(items); }

bool ItemsFromJson(std::string_view text, EquipPassStruct& out, std::string* error) {
  return JsonText::FromJsonOverwrite(text, out, error);
}

void SaverEquipment::OnStart() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  _controller = sys ? sys->loaderEquipment.Get() : GetComponent<LoaderEquipment>();
  structure = {};
  byId.clear();
  texts.clear();
}

bool SaverEquipment::HasEntry(const std::string& id) const { return byId.count(id) != 0; }

// The pointer leads into the vector, so adding or deleting an entry can invalidate it.
EquipmentPassSer* SaverEquipment::Find(const std::string& id) {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : &structure.objects[it->second];
}

// Ownership is read from the virtual objects' tree; if the player's or the item's virtual object
// is missing, the answer is no.
bool SaverEquipment::IsPlayerOwned(const EquipmentPassport& pass) {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  GameObject* person = sys ? VirtualOf(sys->person) : nullptr;
  GameObject* vo = pass.virtualGO.Get();
  return person && vo && vo->transform()->IsChildOf(person->transform());
}

void SaverEquipment::EquipmentChanged(const std::shared_ptr<EquipmentPassport>& pass, bool saveStructure,
                                      bool isPlayerOwn) {
  if (!pass || pass->equipmentType == EquipmentType::Hand) return;
  // A true flag is final, but false only leaves the decision to the tree.
  bool owned = isPlayerOwn || IsPlayerOwned(*pass);
  // Owned items travel with the player, so they are filed under Level1 whatever scene is loaded.
  SceneNames scene = owned ? SceneNames::Level1 : CurrentScene();
  if (EquipmentPassSer* e = Find(pass->eqSer.id)) {
    if (!e->eqSer.SameAs(pass->eqSer)) e->eqSer = pass->eqSer;
    e->item = pass;
    e->isPlayerOwn = owned;
    e->scene = scene;
    e->equipmentType = static_cast<int>(pass->equipmentType);
  } else {
    // The size before push_back is the new entry's index: with three entries stored, the new one
    // gets 3. The empty text added below keeps the cache aligned.
    byId.emplace(pass->eqSer.id, structure.objects.size());
    structure.objects.push_back({static_cast<int>(pass->equipmentType), pass->eqSer.id, scene, owned, pass->eqSer, pass});
    texts.emplace_back();
  }
  if (saveStructure) SaveStruct();
}

void SaverEquipment::DeleteItem(const std::shared_ptr<EquipmentPassport>& pass) {
  if (pass)
    if (auto it = byId.find(pass->eqSer.id); it != byId.end()) {
      size_t at = it->second;
      byId.erase(it);
      structure.objects.erase(structure.objects.begin() + static_cast<std::ptrdiff_t>(at));
      texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(at));
      // Later entries moved down by one. Deleting index 2 of five moves 3 and 4 to 2 and 3, so
      // their ids must point there.
      for (size_t i = at; i < structure.objects.size(); ++i) byId[structure.objects[i].id] = i;
    }
  // Saves even when the item is null or has no entry.
  SaveStruct();
}

void SaverEquipment::RefreshOwnership() {
  // Entries of live items follow the tree of this moment; entries of gone items keep their last flag.
  for (EquipmentPassSer& e : structure.objects) {
    if (!e.item || !e.item->virtualGO.Get()) continue;
    e.isPlayerOwn = IsPlayerOwned(*e.item);
    // An item that left the player keeps its last scene here; EquipmentChanged is what files it
    // under the current one.
    if (e.isPlayerOwn) e.scene = SceneNames::Level1;
  }
  // Every item of the player's tree has an entry, even one no event has reported yet.
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  GameObject* person = sys ? VirtualOf(sys->person) : nullptr;
  if (!person) return;
  EnvObjectManager* reg = EnvObjectManager::Instance.Get();
  person->transform()->VisitDepthFirst([this, reg](Transform* t) {
    std::shared_ptr<EquipmentPassport> item = ItemOf(t);
    // Objects waiting for destruction are skipped, or an item just deleted would get its entry
    // back.
    if (!item || item->equipmentType == EquipmentType::Hand || t->gameObject()->isDestroyRequested()) return;
    // An item being removed has already left the registry.
    if (reg && !reg->HasPassport(item.get())) return;
    // Called without saving, because SaveStruct is already running this method and would be
    // entered again.
    if (!HasEntry(item->eqSer.id)) EquipmentChanged(item, false, true);
  });
}

void SaverEquipment::SaveStruct() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  // Before a record is loaded there is nowhere to store the items, so the list just stays in
  // memory.
  if (!sdk || !sdk->PlayerInfo) return;
  RefreshOwnership();
  // The text ItemsToJson gives for the owned entries, made of the kept entry texts.
  ownedText = "{\"objects\":[";
  // The same text built in parallel as a JSON string: outer quotes included, inner ones escaped.
  ownedQuoted = R"("{\"objects\":[)";
  bool first = true;
  for (size_t i = 0; i < structure.objects.size(); ++i) {
    if (!structure.objects[i].isPlayerOwn) continue;
    const EntryText& t = TextOf(i);
    // Testing the index instead would put a comma in front when entry 0 is not owned. Two owned
    // entries A and B give {"objects":[A,B]}, none gives {"objects":[]}.
    if (!first) {
      ownedText += ',';
      ownedQuoted += ',';
    }
    first = false;
    ownedText += t.json;
    ownedQuoted += t.quoted;
  }
  ownedText += "]}";
  ownedQuoted += "]}\"";
  sdk->PlayerInfo->SetPlayersData(ownedText, ownedQuoted);
}

// Returns the cached text of an entry and encodes it again only when a stored field differs from
// the last encoded snapshot. This keeps frequent saves cheap when few items changed.
const SaverEquipment::EntryText& SaverEquipment::TextOf(size_t index) {
  const EquipmentPassSer& e = structure.objects[index];
  // A live item's own data wins over the entry's copy, so edits made without an event are stored
  // too.
  const EqPassSerializable& live = e.item ? e.item->eqSer : e.eqSer;
  EntryText& t = texts[index];
  const EquipmentPassSer& was = t.encoded;
  if (t.made && was.equipmentType == e.equipmentType && was.id == e.id && was.scene == e.scene &&
      was.isPlayerOwn == e.isPlayerOwn && was.eqSer.SameAs(live))
    return t;
  // The snapshot holds no item pointer, so the cache does not keep a removed item alive.
  t.encoded = {e.equipmentType, e.id, e.scene, e.isPlayerOwn, live, nullptr};
  t.json = JsonText::ToJson(t.encoded);
  std::string quoted = Json(t.json).dump();
  // The outer quotes go, because this piece lands inside one larger string: "{\"id\":1}" becomes
  // {\"id\":1}.
  t.quoted = quoted.substr(1, quoted.size() - 2);
  t.made = true;
  return t;
}

void SaverEquipment::SaveEquipmentFromScene() {
  saveStructure.Invoke();
  // Ids are compared within one pass over both trees, so the set starts empty each time.
  saveID.clear();
  GOequipOnSceneFlag.clear();
  LoaderEquipment* loader = _controller.Get();
  if (!loader) return;
  GameObject* sceneContainer = loader->sceneContainer.Get();
  if (!sceneContainer) return;
  SaveTreeElement(sceneContainer->transform(), nullptr, false);
  RecursiveSaveTree(sceneContainer->transform(), false);
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  if (GameObject* person = sys ? VirtualOf(sys->person) : nullptr) {
    SaveTreeElement(person->transform(), nullptr, true);
    RecursiveSaveTree(person->transform(), true);
  }
  const std::string sceneId = loader->scene ? loader->scene->eqSer.id : std::string();
  for (auto& [ref, flag] : GOequipOnSceneFlag) {
    GameObject* go = ref.Get();
    std::shared_ptr<EquipmentPassport> item = go ? ItemOf(go->transform()) : nullptr;
    if (!item) continue;
    // Only active items lying directly in the scene take their pose from the real object; held or
    // contained ones keep the stored pose.
    if (item->eqSer.parentStr == sceneId && item->eqSer.isActive)
      if (GameObject* real = item->gO.Get()) {
        // Rounded to three decimals, so 1.23456 is stored as 1.235.
        item->eqSer.pos = Round3(real->transform()->position());
        item->eqSer.rot = Round3(real->transform()->eulerAngles());
      }
    // Saving is left to the single SaveStruct after the loop, not repeated per item.
    EquipmentChanged(item, false, flag);
  }
  SaveStruct();
}

void SaverEquipment::SaveTreeElement(Transform* child, Transform* parent, bool isPlayerOwn) {
  if (!child) return;
  GOequipOnSceneFlag.emplace_back(child->gameObject(), isPlayerOwn);
  std::shared_ptr<EquipmentPassport> item = ItemOf(child);
  std::shared_ptr<EquipmentPassport> parentItem = ItemOf(parent);
  // The parent was visited first, so its id is already final when the child copies it. A parent
  // object without an item gives an empty string.
  if (item) item->eqSer.parentStr = parentItem ? parentItem->eqSer.id : std::string();
  SetID(child);
}

void SaverEquipment::RecursiveSaveTree(Transform* parent, bool isPlayerOwn) {
  if (!parent) return;
  std::vector<Transform*> children = parent->children();
  for (Transform* child : children) {
    // Skipping the object also skips everything below it.
    if (child->gameObject()->isDestroyRequested()) continue;
    SaveTreeElement(child, parent, isPlayerOwn);
    RecursiveSaveTree(child, isPlayerOwn);
  }
}

// Gives the item an id unique within this pass. If two items share one, the first visited keeps it
// and the second gets a new GUID; an empty id is replaced as well.
void SaverEquipment::SetID(Transform* obj) {
  std::shared_ptr<EquipmentPassport> item = ItemOf(obj);
  if (!item) return;
  while (item->eqSer.id.empty() || saveID.count(item->eqSer.id)) item->eqSer.id = Random::NewGuid();
  saveID.insert(item->eqSer.id);
}

}  // namespace game
