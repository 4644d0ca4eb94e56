#include "game/equipment/loader_equipment.h"

#include <algorithm>
#include <exception>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/prefs/preferences.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/pick_up_loader.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/saver_equipment.h"
#include "game/equipment/scene_loader.h"

namespace game {

using namespace engine;

namespace {

SceneNames CurrentScene() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader ? loader->currScene : SceneNames::None;
}

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

Transform* TransformOf(const Ref<GameObject>& go) {
  GameObject* g = go.Get();
  return g ? g->transform() : nullptr;
}

// Parses one stored item text; an unreadable one is logged, kept aside under `backupKey` and read as empty.
EquipPassStruct ParseStored(const std::string& text, const std::string& what, const std::string& backupKey) {
  EquipPassStruct parsed;
  if (text.empty()) return parsed;
  std::string error;
  if (!ItemsFromJson(text, parsed, &error)) {
    Log::Error("{} is not readable ({}); it is kept under {} and nothing is restored from it", what, error,
               backupKey);
    if (Preferences::GetString(backupKey, "") != text) {
      Preferences::SetString(backupKey, text);
      Preferences::Save();
    }
    return {};
  }
  return parsed;
}

}  // namespace

void LoaderEquipment::LoadFromResources() {
  eqRes = Resources::LoadAll<EquipmentPassport>("Passports");
  isLoaded1 = true;
}

void LoaderEquipment::LoadEquipment(const std::string& lable) {
  (void)lable;
  NotBuilt("LoaderEquipment::LoadEquipment");
}

std::string LoaderEquipment::NewUniqueId() const {
  // The id stream is seeded per run, so a new id may repeat one restored from an earlier run.
  auto taken = [this](const std::string& id) {
    auto has = [&id](const PassportList& list) {
      return std::any_of(list.begin(), list.end(), [&id](const PassportPtr& p) { return p && p->eqSer.id == id; });
    };
    if (has(eqScene)) return true;
    if (EnvObjectManager* reg = EnvObjectManager::Instance.Get(); reg && has(reg->scenePassports)) return true;
    if (EquipmentSystem* sys = EquipmentSystem::Instance.Get())
      if (SaverEquipment* saver = sys->saverEquipment.Get(); saver && saver->HasEntry(id)) return true;
    return false;
  };
  std::string id = Random::NewGuid();
  while (taken(id)) id = Random::NewGuid();
  return id;
}

PickUpLoader* LoaderEquipment::pickUpLoader() const {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  return sys ? sys->PickUpLoader.Get() : nullptr;
}

void LoaderEquipment::CreateContainers() {
  GameObject* pref = GameObject::Create("virtualPref");
  pref->AddComponent<Equipment>();
  virtualPref = pref;
  GameObject* root = GameObject::Create("VirtualContainers");
  virtualContainer = root;
  netPersContainer = GameObject::Create("NetPersonContainer", root->transform());
  scene = LoadOrCreateEquip(EquipmentType::Scene);
  if (!scene) {
    bool hasScene = std::any_of(eqRes.begin(), eqRes.end(),
                                [](const PassportPtr& p) { return p && p->equipmentType == EquipmentType::Scene; });
    Log::Info("Scene is null. EqRes contains Scene?: {} count: {}", hasScene ? "True" : "False", eqRes.size());
    return;
  }
  GameObject* container = InstantiatePref(scene, root->transform(), false);
  container->SetName("SceneContainer");
  sceneContainer = container;
  goContainer = GameObject::Create("GOContainer");
}

LoaderEquipment::PassportPtr LoaderEquipment::LoadOrCreateEquip(EquipmentType type) {
  for (const PassportPtr& p : eqScene)
    if (p && p->equipmentType == type) return p;
  for (const PassportPtr& p : eqRes) {
    if (!p || p->equipmentType != type) continue;
    PassportPtr clone = p->Clone();
    clone->eqSer.id = NewUniqueId();
    eqScene.push_back(clone);
    return clone;
  }
  return nullptr;
}

LoaderEquipment::PassportList LoaderEquipment::GetPersonEquipment() {
  PassportList list;
  PassportPtr person = LoadOrCreateEquip(EquipmentType::Person);
  if (!person) return list;
  list = LoadObjects(person, false, eqScene, false);
  list.push_back(person);
  bool hasPocket = std::any_of(list.begin(), list.end(),
                               [](const PassportPtr& p) { return p->equipmentType == EquipmentType::Pocket; });
  if (!hasPocket) {
    if (PassportPtr pocket = LoadOrCreateEquip(EquipmentType::Pocket)) {
      pocket->eqSer.parentStr = person->eqSer.id;
      list.push_back(pocket);
    }
  }
  return list;
}

LoaderEquipment::PassportList LoaderEquipment::LoadObjects(const PassportPtr& parent, bool instatiateGO,
                                                           const PassportList& range, bool transferOverNetwork) {
  PassportList out;
  std::vector<const EquipmentPassport*> path;
  CollectChildren(parent, instatiateGO, range, transferOverNetwork, out, path);
  return out;
}

void LoaderEquipment::CollectChildren(const PassportPtr& parent, bool instatiateGO, const PassportList& range,
                                      bool transferOverNetwork, PassportList& out,
                                      std::vector<const EquipmentPassport*>& path) {
  const std::string parentId = parent ? parent->eqSer.id : std::string();
  if (parent) path.push_back(parent.get());
  for (const PassportPtr& child : range) {
    if (!child || child->eqSer.parentStr != parentId) continue;
    // A stored parent cycle (or a record listed as its own ancestor) ends the walk there.
    if (std::find(path.begin(), path.end(), child.get()) != path.end()) {
      Log::Warning("item {} ({}) is stored as its own ancestor; the walk stops there", child->title, child->eqSer.id);
      continue;
    }
    if (instatiateGO) {
      InstantiatePref(child, parent ? TransformOf(parent->virtualGO) : nullptr, transferOverNetwork);
    } else {
      out.push_back(child);
    }
    CollectChildren(child, instatiateGO, range, transferOverNetwork, out, path);
  }
  if (parent) path.pop_back();
}

GameObject* LoaderEquipment::CreateEquipment(const PassportPtr& pass, bool isActive, Transform* parent,
                                             bool transferOverNetwork) {
  if (!pass) return nullptr;
  PassportPtr item = pass->Clone();
  item->eqSer.id = NewUniqueId();
  item->eqSer.isActive = isActive;
  if (parent)
    if (Equipment* eq = parent->gameObject()->GetComponent<Equipment>(); eq && eq->equipment)
      item->eqSer.parentStr = eq->equipment->eqSer.id;
  return InstantiatePref(item, parent, transferOverNetwork);
}

GameObject* LoaderEquipment::CreateEquipmentByType(EquipmentType equipmentType, bool isActive, Transform* parent,
                                                   bool transferOverNetwork) {
  for (const PassportPtr& p : eqRes)
    if (p && p->equipmentType == equipmentType) return CreateEquipment(p, isActive, parent, transferOverNetwork);
  return nullptr;
}

GameObject* LoaderEquipment::InstantiatePref(const PassportPtr& eq, Transform* parent, bool transferOverNetwork) {
  GameObject* go = GameObject::Create(eq->title + "_" + eq->eqSer.id.substr(0, 5));
  go->AddComponent<Equipment>()->equipment = eq;
  eq->virtualGO = go;
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddPassport(eq);
  if (!parent) parent = transferOverNetwork ? TransformOf(sceneContainer) : TransformOf(netPersContainer);
  if (parent) go->transform()->SetParent(parent, false);
  if (doNeedToCreatePrefab(eq)) CreateRealGameObject(eq, transferOverNetwork);
  if (transferOverNetwork) onEquipmentInit.Invoke(eq);
  return go;
}

bool LoaderEquipment::doNeedToCreatePrefab(const PassportPtr& eq) const {
  return CurrentScene() != SceneNames::Map && eq->eqSer.isActive && !eq->prefab.empty();
}

void LoaderEquipment::CreateRealGameObject(const PassportPtr& eq, bool transferOverNetwork) {
  try {
    const std::string& pick = eq->eqSer.prefabName;
    if (!pick.empty() && !IsBlank(pick) && pick.size() >= 4) {
      if (PickUpLoader* pickups = pickUpLoader()) {
        for (const Ref<GameObject>& obj : pickups->prefabsThings) {
          GameObject* found = obj.Get();
          if (!found || found->name() != pick) continue;
          pickups->CreatePickUpObjSecondTime(found->GetComponent<PickUpCreator>(), eq->virtualGO.Get());
          if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddObject(eq);
          return;
        }
      }
    }
    std::shared_ptr<Template> tmpl = eq->prefab.Get();
    if (!tmpl) {
      Log::Error("item {} ({}): its template {} does not load; it stays without a real object", eq->title,
                 ToString(eq->equipmentType), eq->prefab.path());
      return;
    }
    GameObject* go = engine::Instantiate(tmpl, nullptr);
    if (!go) {
      Log::Error("item {} ({}): its template {} made no object", eq->title, ToString(eq->equipmentType),
                 eq->prefab.path());
      return;
    }
    eq->gO = go;
    go->AddComponent<Equipment>()->equipment = eq;
    if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddObject(eq);
    if (Transform* parent = TransformOf(goContainer)) go->transform()->SetParent(parent, true);
    if (IEqInit* init = go->GetComponent<IEqInit>()) init->Init(eq);
    if (eq->eqSer.pos.sqrMagnitude() >= 1e-10f) {
      go->transform()->SetPosition(eq->eqSer.pos);
      go->transform()->SetEulerAngles(eq->eqSer.rot);
    }
    if (transferOverNetwork && eq->equipmentCategory == EquipmentCategory::NPC) onEquipmentGoInit.Invoke(eq);
  } catch (const std::exception& e) {
    Log::Error("name: {} title: {} equipmentType: {} ({}); the item stays without a real object", eq->prefab.path(),
               eq->title, ToString(eq->equipmentType), e.what());
  }
}

void LoaderEquipment::UnLoadEquipment() {
  eqScene = {};
  if (GameObject* g = goContainer.Get()) Object::Destroy(g);
  if (GameObject* v = virtualContainer.Get()) Object::Destroy(v);
  if (GameObject* p = virtualPref.Get()) Object::Destroy(p);
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->Clear();
}

LoaderEquipment::PassportList LoaderEquipment::LoadSavedEquipment() {
  PassportList result;
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  if (!sdk || !sdk->PlayerInfo) return result;
  const PlayerInfo& info = *sdk->PlayerInfo;
  SceneNames current = CurrentScene();
  std::string text1;
  for (const LevelData& level : info.LevelsData())
    if (level.Scene == current) {
      text1 = level.Data;
      break;
    }
  EquipPassStruct first = ParseStored(text1, fmt::format("the stored items of {}", ToString(current)),
                                      kLevelDataBackupKey + std::string(ToString(current)));
  EquipPassStruct second = ParseStored(info.PlayersData(), "the stored items of the player", kPlayersDataBackupKey);
  std::vector<const EquipmentPassSer*> entries;
  for (const auto& e : first.objects) entries.push_back(&e);
  for (const auto& e : second.objects) entries.push_back(&e);
  for (const EquipmentPassSer* e : entries) {
    if (e->scene != current && !e->isPlayerOwn) continue;
    auto it = std::find_if(eqRes.begin(), eqRes.end(), [e](const PassportPtr& p) {
      return p && static_cast<int>(p->equipmentType) == e->equipmentType;
    });
    if (it == eqRes.end()) continue;
    PassportPtr clone = (*it)->Clone();
    clone->eqSer = e->eqSer;
    if (clone->equipmentType == EquipmentType::Person) clone->eqSer.parentStr.clear();
    result.push_back(clone);
  }
  return result;
}

void LoaderEquipment::LoadMainPassFromSave() {
  PassportList saved = LoadSavedEquipment();
  eqScene.insert(eqScene.end(), saved.begin(), saved.end());
  CreateContainers();
}

void LoaderEquipment::LoadAdditionalPassFromSave() {
  for (const PassportPtr& p : LoadSavedEquipment())
    if (std::find(eqScene.begin(), eqScene.end(), p) == eqScene.end()) eqScene.push_back(p);
}

void PickUpLoader::LoadSceneItems() {
  LoaderEquipment* loader = _loaderEquipment.Get();
  if (!loader) return;
  loader->LoadObjects(loader->scene, true, loader->eqScene, false);
}

}  // namespace game
