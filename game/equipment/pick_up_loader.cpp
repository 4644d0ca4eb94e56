/*
 * Brings a level's pick-ups to life on the first visit, ties restored items back to their objects
 * on later ones, and writes the placed items into the player record. A scene's presence in the
 * record's pick-up list decides between the two paths: absent, each active pick-up is made into an
 * item; present, the container is hidden and restored items claim their objects one by one. Init
 * has to supply the item loader before scene items can be loaded or saved. While keepSceneItems is
 * set, item events trigger a save of the whole level entry.
 */
#include "game/equipment/pick_up_loader.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/saver_equipment.h"
#include "game/equipment/scene_loader.h"

namespace game {

using namespace engine;

namespace {

// None when there is no scene loader; SaveSceneItems refuses to write under that value.
SceneNames CurrentScene() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader ? loader->currScene : SceneNames::None;
}

// A borrowed pointer, null without the platform object. Callers fetch it anew rather than keep it.
PlayerInfo* Record() {
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  return sdk ? sdk->PlayerInfo.get() : nullptr;
}

std::shared_ptr<EquipmentPassport> ItemOf(Transform* t) {
  Equipment* e = t ? t->gameObject()->GetComponent<Equipment>() : nullptr;
  return e ? e->equipment : nullptr;
}

// Counts direct children only and ignores those already marked for destruction: three children
// with one marked give 2.
int LiveChildCount(GameObject* go) {
  if (!go) return 0;
  int n = 0;
  for (Transform* child : go->transform()->children()) n += !child->gameObject()->isDestroyRequested();
  return n;
}

// Whether an item of the subtree stands on a pick-up object.
bool HoldsPickUp(Transform* t) {
  if (t->gameObject()->isDestroyRequested()) return false;
  if (std::shared_ptr<EquipmentPassport> item = ItemOf(t))
    if (GameObject* real = item->gO.Get(); real && real->GetComponent<PickUpCreator>()) return true;
  for (Transform* child : t->children())
    if (HoldsPickUp(child)) return true;
  return false;
}

// Adds a parent's entry before those of its children. Each early return drops the whole subtree,
// so the contents of a removed item are not stored either.
void AddEntries(Transform* t, SceneNames scene, EquipPassStruct& out) {
  if (t->gameObject()->isDestroyRequested()) return;
  std::shared_ptr<EquipmentPassport> item = ItemOf(t);
  // An item being removed has already left the registry.
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get(); reg && item && !reg->HasPassport(item.get())) return;
  // An NPC's bare hand is made again with the NPC, as the saver never stores it either.
  if (item && item->equipmentType == EquipmentType::Hand) return;
  // A virtual object without an item adds no entry, but its children are still visited.
  if (item)
    out.objects.push_back({static_cast<int>(item->equipmentType), item->eqSer.id, scene, false, item->eqSer, nullptr});
  for (Transform* child : t->children()) AddEntries(child, scene, out);
}

}  // namespace

void PickUpLoader::OnEnable() {
  EquipmentControllerExtensions::onEquipmentChange.Add(this, &PickUpLoader::OnItemChanged);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Add(this, &PickUpLoader::OnItemChanged);
}

// Must mirror OnEnable, or the static events would go on calling a disabled loader.
void PickUpLoader::OnDisable() {
  EquipmentControllerExtensions::onEquipmentChange.Remove(this, &PickUpLoader::OnItemChanged);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Remove(this, &PickUpLoader::OnItemChanged);
}

void PickUpLoader::OnItemChanged(PassportPtr pass) {
  (void)pass;
  if (keepSceneItems) SaveSceneItems();
}

void PickUpLoader::Init(Transform* _scene, LoaderEquipment* loaderEquipment) {
  scene = _scene;
  _loaderEquipment = loaderEquipment;
}

void PickUpLoader::LoadPickUpItems() {
  GameObject* container = GameObject::Find("PickUpContainers");
  if (!container) return;
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  if (sys) sys->PickUpContainer = container->transform();
  // Both lists are rebuilt from the level, so a repeated call does not collect the same pick-ups
  // twice.
  allPickupObj.clear();
  prefabsThings.clear();
  for (Transform* group : container->transform()->children()) {
    // Pick-ups are looked for exactly two levels down, and an inactive group hides all of its
    // objects from the search.
    if (!group->gameObject()->activeSelf()) continue;
    for (Transform* obj : group->children()) {
      if (!obj->gameObject()->activeSelf()) continue;
      if (PickUpCreator* creator = obj->gameObject()->GetComponent<PickUpCreator>()) {
        prefabsThings.emplace_back(obj->gameObject());
        allPickupObj.emplace_back(creator);
      }
    }
  }
  // Without a player record the scene counts as unlisted, so the pick-ups are made.
  PlayerInfo* info = Record();
  const SceneNames current = CurrentScene();
  bool listed = false;
  if (info) {
    const auto& list = info->PickUpList();
    listed = std::find(list.begin(), list.end(), current) != list.end();
  }
  if (!listed) {
    CreatePickUpItems();
  } else {
    container->SetActive(false);
    Log::Info("pick-ups of {}: hidden, they were made on an earlier visit", ToString(current));
  }
}

void PickUpLoader::CreatePickUpItems() {
  // The scene is listed before any item is made, and only once. From then on LoadPickUpItems takes
  // the hiding path for it, even if some pick-ups failed to become items.
  if (PlayerInfo* info = Record()) {
    std::vector<SceneNames> list = info->PickUpList();
    const SceneNames current = CurrentScene();
    if (std::find(list.begin(), list.end(), current) == list.end()) {
      list.push_back(current);
      info->SetPickUpList(std::move(list));
    }
  }
  int made = 0;
  // A pick-up destroyed since it was collected is skipped, yet it still counts in the logged
  // total.
  for (const Ref<PickUpCreator>& creator : allPickupObj)
    if (PickUpCreator* c = creator.Get()) made += InitPickUpObj(c);
  Log::Info("pick-ups of {}: {} of {} made into items", ToString(CurrentScene()), made, allPickupObj.size());
}

bool PickUpLoader::InitPickUpObj(PickUpCreator* creator) {
  creator->Init();
  GameObject* obj = creator->gameObject();
  Equipment* eq = obj->GetComponent<Equipment>();
  // Init returns nothing, so success is read from the Equipment it leaves on the object.
  if (!eq || !eq->equipment) return false;
  std::shared_ptr<EquipmentPassport> item = eq->equipment;
  // Has to follow Init, which creates the contents being counted. A container with three records
  // of which two loaded gets capacity 2, and the IEqInit call below already sees that number.
  if (item->equipmentType == EquipmentType::ThingsContainer) item->eqSer.capacity = LiveChildCount(item->virtualGO.Get());
  if (IEqInit* init = obj->GetComponent<IEqInit>()) init->Init(item);
  return true;
}

void PickUpLoader::LoadSceneItems() {
  LoaderEquipment* loader = _loaderEquipment.Get();
  if (!loader) return;
  // Walks the restored records down from the Scene item and asks for real objects to be made on
  // the way.
  loader->LoadObjects(loader->scene, true, loader->eqScene, false);
}

void PickUpLoader::UnloadItems() {
  allPickupObj.clear();
  prefabsThings.clear();
}

// Ties a restored item to the level object it stood on. An object already taken by another item is
// refused, except when the item is a content of that very item in a single-item pick-up.
void PickUpLoader::CreatePickUpObjSecondTime(PickUpCreator* pickuper, GameObject* mainPassVirtual) {
  std::shared_ptr<EquipmentPassport> item = mainPassVirtual ? ItemOf(mainPassVirtual->transform()) : nullptr;
  if (!pickuper || !item) return;
  GameObject* obj = pickuper->gameObject();
  if (Equipment* taken = obj->GetComponent<Equipment>(); taken && taken->equipment && taken->equipment != item) {
    // A content of a single-item pick-up shares the object its container took over.
    if (pickuper->IsSingleEquipment() && item->eqSer.parentStr == taken->equipment->eqSer.id) {
      item->gO = obj;
      item->eqSer.isActive = true;
      return;
    }
    Log::Warning("item {} ({}) names the pick-up {}, which item {} already uses; it stays without a real object",
                 item->title, item->eqSer.id, obj->name(), taken->equipment->eqSer.id);
    return;
  }
  item->gO = obj;
  item->eqSer.parentStr.clear();
  obj->AddComponent<Equipment>()->equipment = item;
  item->eqSer.isActive = true;
  LoaderEquipment* loader = _loaderEquipment.Get();
  if (GameObject* goContainer = loader ? loader->goContainer.Get() : nullptr)
    obj->transform()->SetParent(goContainer->transform(), true);
  // Where the player left it, as a made real object is placed.
  if (item->eqSer.pos.sqrMagnitude() >= 1e-10f) {
    obj->transform()->SetPosition(item->eqSer.pos);
    obj->transform()->SetEulerAngles(item->eqSer.rot);
  }
  Log::Info("pick-up {} is {} ({}) again", obj->name(), item->title, item->eqSer.id);
  if (obj->GetComponent<IEqInit>()) StartCoroutine(InitAtEndOfFrame(obj, item));
}

// The parameters are taken by value because the coroutine outlives its caller: the reference shows
// whether the object was destroyed during the wait, and the shared pointer keeps the item alive.
Routine PickUpLoader::InitAtEndOfFrame(Ref<GameObject> obj, PassportPtr item) {
  co_await WaitForEndOfFrame();
  GameObject* o = obj.Get();
  if (!o) co_return;
  if (IEqInit* init = o->GetComponent<IEqInit>()) init->Init(item);
}

void PickUpLoader::SaveSceneItems() {
  LoaderEquipment* loader = _loaderEquipment.Get();
  PlayerInfo* info = Record();
  const SceneNames current = CurrentScene();
  if (!loader || !info || current == SceneNames::None || ToString(current).empty()) return;
  GameObject* container = loader->sceneContainer.Get();
  if (!container || !loader->scene) return;
  // The Scene item is always the first entry, so a list of size 1 means that no pick-up stands in
  // the level.
  EquipPassStruct level;
  level.objects.push_back({static_cast<int>(EquipmentType::Scene), loader->scene->eqSer.id, current, false,
                           loader->scene->eqSer, nullptr});
  // Whole trees of what stands under the scene, so a pick-up keeps what it holds and where it is.
  for (Transform* top : container->transform()->children())
    if (HoldsPickUp(top)) AddEntries(top, current, level);
  std::vector<LevelData> levels = info->LevelsData();
  auto it = std::find_if(levels.begin(), levels.end(), [current](const LevelData& l) { return l.Scene == current; });
  // An empty level is not worth a new entry. If one exists already it is still rewritten, so that
  // items taken away do not come back from the old text.
  if (it == levels.end() && level.objects.size() == 1) return;
  std::string text = ItemsToJson(level);
  if (it == levels.end()) {
    levels.push_back({current, std::move(text)});
  } else {
    // Unchanged text ends the save before the record is touched, which matters because item events
    // can call this often.
    if (it->Data == text) return;
    it->Data = std::move(text);
  }
  info->SetLevelsData(std::move(levels));
}

// Builds a list of fresh items from a folder of records, with the Scene item first when there is
// one. With maxItem 3, one record titled "stone" and one titled "wood" give 1 + 3 items after it.
// The title match is case-sensitive.
std::vector<PickUpLoader::PassportPtr> PickUpLoader::LoadPassItems(const std::string& equipFolder, int maxItem) {
  eqRes = Resources::LoadAll<EquipmentPassport>("Passports/" + equipFolder);
  std::vector<PassportPtr> out;
  LoaderEquipment* loader = _loaderEquipment.Get();
  if (loader && loader->scene) out.push_back(loader->scene);
  for (const PassportPtr& pass : eqRes) {
    if (!pass) continue;
    const bool single = pass->title.find("stone") != std::string::npos || pass->title.find("gold") != std::string::npos;
    // Stones and gold come one a record, whatever maxItem says.
    for (int i = 0; i < maxItem; ++i) {
      out.push_back(CreateItem(pass));
      if (single) break;
    }
  }
  return out;
}

PickUpLoader::PassportPtr PickUpLoader::CreateItem(const PassportPtr& pass) {
  if (!pass) return nullptr;
  PassportPtr item = pass->Clone();
  // The clone needs an id of its own, since several items can come from one record.
  item->eqSer.id = Random::NewGuid();
  float y = 0;
  // The height comes from the first node of the prefab's tree, or stays 0 without a prefab; the
  // other two coordinates are random.
  if (std::shared_ptr<Template> body = pass->prefab.Get()) y = body->tree().nodes.front().position.y;
  const float x = Random::Range(coords.x, coords.w);
  const float z = Random::Range(coords.y, coords.z);
  item->eqSer.pos = Vector3(x, y, z);
  LoaderEquipment* loader = _loaderEquipment.Get();
  item->eqSer.parentStr = loader && loader->scene ? loader->scene->eqSer.id : std::string();
  return item;
}

void PickUpLoader::ClearScene() {
  if (Transform* root = scene.Get()) {
    // Works on a copy of the child list, so destroying objects cannot disturb the loop.
    std::vector<Transform*> children = root->children();
    for (Transform* child : children) {
      if (std::shared_ptr<EquipmentPassport> item = ItemOf(child))
        if (GameObject* real = item->gO.Get()) Object::Destroy(real);
      Object::Destroy(child->gameObject());
    }
  }
  // Runs even when there is no scene root, so the registry is reset in either case.
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->Initialize();
}

}  // namespace game
