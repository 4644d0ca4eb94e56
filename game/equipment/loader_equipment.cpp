/*
 * Turns stored item texts into live records, and records into game objects. LoadSavedEquipment
 * clones a catalogue record for each usable entry and sorts out broken parent links;
 * LoadMainPassFromSave puts the result into eqScene and builds the scene record and its
 * containers. Parents are linked by id in parentStr, and one recursive walk either lists the
 * records below a parent or creates their objects. Records without a restored parent wait in
 * `strays`: CreateContainers hangs the level's on the scene, then GetPersonEquipment hangs the
 * player's on the pocket. UnLoadEquipment ends the level but leaves the catalogue in eqRes.
 */
#include "game/equipment/loader_equipment.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/prefs/preferences.h"
#include "engine/reflect/json_text.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/pick_up_loader.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/saver_equipment.h"
#include "game/equipment/scene_loader.h"
#include "game/services/not_built.h"

namespace game {

using namespace engine;

namespace {

SceneNames CurrentScene() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader ? loader->currScene : SceneNames::None;
}

// An empty string counts as blank too. The unsigned char parameter matters, since isspace is
// undefined for negative values other than EOF.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Null for an unset or dead reference, in which case InstantiatePref falls back to its default
// container.
Transform* TransformOf(const Ref<GameObject>& go) {
  GameObject* g = go.Get();
  return g ? g->transform() : nullptr;
}

// Parses one stored item text; an unreadable one is logged, kept aside under `backupKey` and read as empty.
EquipPassStruct ParseStored(const std::string& text, const std::string& what, const std::string& backupKey) {
  EquipPassStruct parsed;
  // An empty text means that nothing was stored, so it is neither logged nor backed up.
  if (text.empty()) return parsed;
  std::string error;
  if (!ItemsFromJson(text, parsed, &error)) {
    Log::Error("{} is not readable ({}); it is kept under {} and nothing is restored from it", what, error,
               backupKey);
    // Loading the same unreadable text again does not write it again; a different unreadable text
    // replaces the earlier backup.
    if (Preferences::GetString(backupKey, "") != text) {
      Preferences::SetString(backupKey, text);
      Preferences::Save();
    }
    // A failed parse may have filled part of `parsed`, so a fresh empty set is returned instead.
    return {};
  }
  return parsed;
}

// A stored scene number may match no enumerator; an empty name is taken as the sign of that.
bool KnownScene(SceneNames scene) { return !ToString(scene).empty(); }

// Adds entries to the entry set kept under `key`, each once; an unreadable set there is left alone.
void KeepDropped(const std::string& key, const std::vector<EquipmentPassSer>& dropped) {
  if (dropped.empty()) return;
  EquipPassStruct kept;
  std::string old = Preferences::GetString(key, "");
  if (!old.empty() && !ItemsFromJson(old, kept)) {
    Log::Error("{} holds no readable entry set; the dropped entries are only in this log: {}", key,
               ItemsToJson(EquipPassStruct{dropped}));
    return;
  }
  // Entries are compared by their whole JSON text. One that is dropped on every load is therefore
  // kept once, while two that share an id but differ in another serialized field are both kept.
  std::vector<std::string> texts;
  for (const EquipmentPassSer& e : kept.objects) texts.push_back(JsonText::ToJson(e));
  for (const EquipmentPassSer& e : dropped) {
    std::string text = JsonText::ToJson(e);
    if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
    // Added to the compared texts as well, so a repeat within the same batch is caught.
    texts.push_back(std::move(text));
    kept.objects.push_back(e);
  }
  Preferences::SetString(key, ItemsToJson(kept));
  Preferences::Save();
}

}  // namespace

void LoaderEquipment::LoadFromResources() {
  eqRes = Resources::LoadAll<EquipmentPassport>("Passports");
  // Raised even when no passport was found, so a caller waiting for the catalogue is released in
  // either case.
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
    // An id can be in use in eqScene, among the registry's passports or in the saver's entries; a
    // registry or saver that does not exist is skipped. Children find their parent by id alone, so
    // a repeated id could hang them on the wrong record.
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
  // Restored records must be in eqScene by now, or a new scene record is cloned beside the stored
  // one.
  scene = LoadOrCreateEquip(EquipmentType::Scene);
  if (!scene) {
    bool hasScene = std::any_of(eqRes.begin(), eqRes.end(),
                                [](const PassportPtr& p) { return p && p->equipmentType == EquipmentType::Scene; });
    Log::Info("Scene is null. EqRes contains Scene?: {} count: {}", hasScene ? "True" : "False", eqRes.size());
    // The virtual containers made above stay until UnLoadEquipment; callers recognise this outcome
    // by the null `scene`.
    return;
  }
  // Only the level's strays can be placed now, as their new parent is the scene record just
  // obtained. The player's wait for the pocket.
  AdoptStrays(false, scene->eqSer.id);
  // The root is passed explicitly, because without a parent the object would land under
  // netPersContainer.
  GameObject* container = InstantiatePref(scene, root->transform(), false);
  container->SetName("SceneContainer");
  sceneContainer = container;
  goContainer = GameObject::Create("GOContainer");
}

// A record in eqScene wins. Otherwise the first catalogue record of the type is cloned, given a
// free id and added to eqScene, so the next call returns that same record. Null means that neither
// list has the type.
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

// Lists everything stored below the person, then the person, then a pocket if none was found, and
// last the adopted strays with their contents. It also changes state: person and pocket may be
// created here, and the player's strays get their new parent. The result is empty when no person
// can be restored or cloned.
LoaderEquipment::PassportList LoaderEquipment::GetPersonEquipment() {
  PassportList list;
  PassportPtr person = LoadOrCreateEquip(EquipmentType::Person);
  if (!person) return list;
  list = LoadObjects(person, false, eqScene, false);
  list.push_back(person);
  bool hasPocket = std::any_of(list.begin(), list.end(),
                               [](const PassportPtr& p) { return p->equipmentType == EquipmentType::Pocket; });
  PassportPtr pocket;
  if (!hasPocket) {
    if ((pocket = LoadOrCreateEquip(EquipmentType::Pocket))) {
      // Hanging the pocket on the person by id lets the later object-building walk reach it from
      // there.
      pocket->eqSer.parentStr = person->eqSer.id;
      list.push_back(pocket);
      // A restored pocket that had lost its person keeps what it holds.
      PassportList below = LoadObjects(pocket, false, eqScene, false);
      list.insert(list.end(), below.begin(), below.end());
    }
  } else {
    // The search cannot fail here, since hasPocket has just shown that the list contains one.
    pocket = *std::find_if(list.begin(), list.end(),
                           [](const PassportPtr& p) { return p->equipmentType == EquipmentType::Pocket; });
  }
  // The player's strays go to the pocket with everything stored under them.
  std::vector<PassportPtr> adopted;
  // Noted before AdoptStrays takes them off the list. The pocket itself is left out, because it is
  // already in the result.
  for (const auto& [record, owned] : strays)
    if (owned && record != pocket) adopted.push_back(record);
  if (pocket && AdoptStrays(true, pocket->eqSer.id))
    for (const PassportPtr& top : adopted) {
      list.push_back(top);
      PassportList below = LoadObjects(top, false, eqScene, false);
      list.insert(list.end(), below.begin(), below.end());
    }
  return list;
}

// Takes all strays of one kind off the list and hangs them on parentId, except the record that has
// this id itself, which would otherwise become its own parent. The result is true only if at least
// one record got a new parent, so a list with just the pocket in it gives false although it is
// emptied.
bool LoaderEquipment::AdoptStrays(bool owned, const std::string& parentId) {
  bool any = false;
  std::erase_if(strays, [&](const std::pair<PassportPtr, bool>& s) {
    if (s.second != owned) return false;
    // The pocket or scene itself may have been a stray; it has its place now.
    if (s.first->eqSer.id != parentId) {
      s.first->eqSer.parentStr = parentId;
      any = true;
    }
    return true;
  });
  return any;
}

// With instatiateGO set, objects are created and the returned list stays empty; otherwise nothing
// is created and the records are listed.
LoaderEquipment::PassportList LoaderEquipment::LoadObjects(const PassportPtr& parent, bool instatiateGO,
                                                           const PassportList& range, bool transferOverNetwork) {
  PassportList out;
  std::vector<const EquipmentPassport*> path;
  CollectChildren(parent, instatiateGO, range, transferOverNetwork, out, path);
  return out;
}

// Walks depth first and handles a record before its children, because their objects are attached
// to its virtual object. A null parent selects records with an empty parentStr. If A holds B and B
// holds C, a listing from the null parent gives A, B, C, and `path` is A, B while C is visited.
// The path holds only the current ancestors, so siblings do not block each other.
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

// Works on a clone with its own id, so the passed record, often one from the catalogue, stays
// unchanged. The clone goes to the registry through InstantiatePref but is not added to eqScene
// here.
GameObject* LoaderEquipment::CreateEquipment(const PassportPtr& pass, bool isActive, Transform* parent,
                                             bool transferOverNetwork) {
  if (!pass) return nullptr;
  PassportPtr item = pass->Clone();
  item->eqSer.id = NewUniqueId();
  item->eqSer.isActive = isActive;
  // The stored link comes from the Equipment component on the parent; without one, parentStr stays
  // as the clone has it.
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
  // The title "Axe" with an id starting 3f2a9c gives "Axe_3f2a9". An id shorter than five
  // characters is used whole.
  GameObject* go = GameObject::Create(eq->title + "_" + eq->eqSer.id.substr(0, 5));
  go->AddComponent<Equipment>()->equipment = eq;
  // Needed before any child is made, as CollectChildren reads the child's parent transform from
  // here.
  eq->virtualGO = go;
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddPassport(eq);
  // Without a parent, transferred items go under the scene container and others under
  // NetPersonContainer, which is where the player's person ends up.
  if (!parent) parent = transferOverNetwork ? TransformOf(sceneContainer) : TransformOf(netPersContainer);
  if (parent) go->transform()->SetParent(parent, false);
  if (doNeedToCreatePrefab(eq)) CreateRealGameObject(eq, transferOverNetwork);
  // Raised last, so listeners find the virtual object, and the real one if it was made, already
  // linked to the record. The player's restored tree is built with false and is not announced.
  if (transferOverNetwork) onEquipmentInit.Invoke(eq);
  return go;
}

// On the map, and for inactive items or items without a template, only the virtual object exists.
bool LoaderEquipment::doNeedToCreatePrefab(const PassportPtr& eq) const {
  return CurrentScene() != SceneNames::Map && eq->eqSer.isActive && !eq->prefab.empty();
}

// Tries a matching pick-up prefab first and falls back to the item's own template when none
// matches. Exceptions end here, so one broken item stays without a real object while the rest of
// the load continues.
void LoaderEquipment::CreateRealGameObject(const PassportPtr& eq, bool transferOverNetwork) {
  try {
    const std::string& pick = eq->eqSer.prefabName;
    // Names under four characters count as no name: "Axe" goes straight to the template, "Rope" is
    // looked up among the pick-ups.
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
    // Record and object are linked both ways before Init runs, so the component can already reach
    // its object through the record.
    eq->gO = go;
    go->AddComponent<Equipment>()->equipment = eq;
    if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->AddObject(eq);
    if (Transform* parent = TransformOf(goContainer)) go->transform()->SetParent(parent, true);
    if (IEqInit* init = go->GetComponent<IEqInit>()) init->Init(eq);
    // A position within 0.00001 units of the origin counts as not stored, and the rotation is then
    // ignored too. For (0, 0, 0.1) the squared length is 0.01, so both are applied, after Init and
    // thus over any pose set there.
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
  // The catalogue and its loaded flag are left alone, so the next level can clone from it without
  // another load.
  eqScene = {};
  strays.clear();
  // The scene and person containers sit below virtualContainer and therefore have no Destroy call
  // of their own.
  if (GameObject* g = goContainer.Get()) Object::Destroy(g);
  if (GameObject* v = virtualContainer.Get()) Object::Destroy(v);
  if (GameObject* p = virtualPref.Get()) Object::Destroy(p);
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->Clear();
}

// Works in three steps: turn the entries into records, follow the parent ids to settle each
// record's fate, then collect what remains. Each call replaces the strays of the previous one, so
// they have to be adopted before the next call. Without player data the result is empty.
LoaderEquipment::PassportList LoaderEquipment::LoadSavedEquipment() {
  PassportList result;
  strays.clear();
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  if (!sdk || !sdk->PlayerInfo) return result;
  const PlayerInfo& info = *sdk->PlayerInfo;
  SceneNames current = CurrentScene();
  std::string text1;
  // Only the first text stored for the current scene is read.
  for (const LevelData& level : info.LevelsData())
    if (level.Scene == current) {
      text1 = level.Data;
      break;
    }
  const std::string levelWhat = fmt::format("the stored items of {}", ToString(current));
  const std::string levelKey = kLevelDataBackupKey + std::string(ToString(current));
  EquipPassStruct first = ParseStored(text1, levelWhat, levelKey);
  EquipPassStruct second = ParseStored(info.PlayersData(), "the stored items of the player", kPlayersDataBackupKey);

  struct Source {
    const EquipPassStruct* set;
    std::string what;
    std::string droppedKey;
    std::vector<EquipmentPassSer> dropped;
  };
  // The order counts: the duplicate test below recognises the level's entries by comparing with
  // sources[0].
  Source sources[] = {{&first, levelWhat, kLevelDataDroppedKey + std::string(ToString(current)), {}},
                      {&second, "the stored items of the player", kPlayersDataDroppedKey, {}}};
  // The record of each restored entry, with where it came from.
  struct Restored {
    PassportPtr record;
    const EquipmentPassSer* entry;
    Source* source;
  };
  // Its pointers lead into `first`, `second` and `sources`, so these must stay unchanged while the
  // list is in use.
  std::vector<Restored> restored;
  auto drop = [](Source& src, const EquipmentPassSer& e, const std::string& why) {
    Log::Error("{}: entry {} (type {}) is not restored: {}; it is kept under {}", src.what, e.id, e.equipmentType,
               why, src.droppedKey);
    src.dropped.push_back(e);
  };
  // An item the player took from the level may still be in the level's text (a kill between the two
  // writes): the player's entry wins.
  std::unordered_set<std::string> playerIds;
  for (const EquipmentPassSer& e : second.objects) playerIds.insert(e.id);
  for (Source& src : sources)
    for (const EquipmentPassSer& e : src.set->objects) {
      // If both sets hold the same id, the level's copy is passed over without a log line and is
      // not kept as dropped.
      if (&src == &sources[0] && playerIds.count(e.id)) continue;
      if (!KnownScene(e.scene) && !e.isPlayerOwn) {
        drop(src, e, fmt::format("its scene number {} is unknown", static_cast<int>(e.scene)));
        continue;
      }
      // A level entry of another known scene does not belong here and is passed over silently; the
      // player's own entries come along to any scene.
      if (e.scene != current && !e.isPlayerOwn) continue;
      auto it = std::find_if(eqRes.begin(), eqRes.end(), [&e](const PassportPtr& p) {
        // The stored type is a number that may match no enumerator, so the comparison is made
        // between integers.
        return p && static_cast<int>(p->equipmentType) == e.equipmentType;
      });
      if (it == eqRes.end()) {
        drop(src, e, fmt::format("no catalogue item has type {}", e.equipmentType));
        continue;
      }
      if (!KnownScene(e.scene))
        Log::Warning("{}: entry {} has the unknown scene number {}; it is the player's, so it stays",
                     src.what, e.id, static_cast<int>(e.scene));
      PassportPtr clone = (*it)->Clone();
      // The clone keeps its catalogue data, such as title and template, and takes the stored part,
      // including id and parent id, from the entry.
      clone->eqSer = e.eqSer;
      if (clone->eqSer.amount < 0) {
        Log::Warning("{}: entry {} has the amount {}; it is read as 0", src.what, e.id, clone->eqSer.amount);
        clone->eqSer.amount = 0;
      }
      // The player's tree is built from records with an empty parent id, so a person with a stored
      // parent would be missed there.
      if (clone->equipmentType == EquipmentType::Person) clone->eqSer.parentStr.clear();
      restored.push_back({clone, &e, &src});
    }

  // Where each record's chain of stored parents ends. Persons and scenes are roots (the level load
  // walks from the first of each; a later person is the one a stage visit made, left behind on
  // purpose); a record whose parent is missing (or dropped) is a stray and goes to the pocket or the
  // scene; records on a parent cycle are dropped.
  enum class Fate { Unknown, Walking, Kept, Stray, Dropped };
  std::vector<Fate> fate(restored.size(), Fate::Unknown);
  std::unordered_map<std::string, size_t> byId;
  // On a repeated id the first record stays in the map and gets the children. The level's records
  // come before the player's.
  for (size_t i = 0; i < restored.size(); ++i) byId.emplace(restored[i].record->eqSer.id, i);
  // Settled before the walks, so that a chain reaching a person or scene stops there as kept.
  for (size_t i = 0; i < restored.size(); ++i) {
    EquipmentType type = restored[i].record->equipmentType;
    if (type == EquipmentType::Person || type == EquipmentType::Scene) fate[i] = Fate::Kept;
  }
  // Follows parent ids from each undecided record until it meets a decided one, a missing parent
  // or its own path. If C hangs on B, B on A, and the parent of A is missing, the path is C, B, A:
  // A becomes the stray, while B and C are kept and move with it. Decided records stop later
  // walks, so each joins a path only once.
  for (size_t start = 0; start < restored.size(); ++start) {
    std::vector<size_t> path;
    size_t at = start;
    Fate end = Fate::Unknown;  // what the last record of the path hangs on
    while (fate[at] == Fate::Unknown) {
      fate[at] = Fate::Walking;
      path.push_back(at);
      auto parent = byId.find(restored[at].record->eqSer.parentStr);
      // A parent id that matches no restored record counts like a dropped parent.
      if (parent == byId.end()) {
        end = Fate::Dropped;
        break;
      }
      at = parent->second;
    }
    if (end == Fate::Unknown) {
      // Take D on B, B on C and C on B: the path is D, B, C and `at` is back at B. B and C are
      // dropped, the path shrinks to D, and D becomes a stray because its parent is gone.
      if (fate[at] == Fate::Walking) {
        // The path ran into itself: everything from `at` on is a cycle.
        auto from = std::find(path.begin(), path.end(), at);
        for (auto it = from; it != path.end(); ++it) {
          fate[*it] = Fate::Dropped;
          const Restored& r = restored[*it];
          drop(*r.source, *r.entry,
               r.record->eqSer.parentStr == r.record->eqSer.id ? "it is stored as its own parent"
                                                               : "it is stored on a cycle of parents");
        }
        path.erase(from, path.end());
      }
      // A stray parent counts as kept, since it will get a new parent and can go on holding its
      // children.
      end = fate[at] == Fate::Dropped ? Fate::Dropped : Fate::Kept;
    }
    // The last record of the path is a stray when what it hangs on is gone; the others follow it.
    for (size_t k = path.size(); k-- > 0;) {
      size_t i = path[k];
      if (k + 1 == path.size() && end == Fate::Dropped) {
        fate[i] = Fate::Stray;
        const Restored& r = restored[i];
        bool owned = r.entry->isPlayerOwn;
        Log::Warning("{}: the parent {} of entry {} is not restored; it goes to the {}", r.source->what,
                     r.record->eqSer.parentStr, r.entry->id, owned ? "pocket" : "scene");
        strays.emplace_back(r.record, owned);
      } else {
        fate[i] = Fate::Kept;
      }
    }
  }
  // Strays are part of the result as well; their parentStr still names the lost parent until
  // AdoptStrays replaces it.
  for (size_t i = 0; i < restored.size(); ++i)
    if (fate[i] != Fate::Dropped) result.push_back(restored[i].record);
  // Done after the walks, so entries dropped for a parent cycle are kept along with the others.
  for (const Source& src : sources) KeepDropped(src.droppedKey, src.dropped);
  return result;
}

void LoaderEquipment::LoadMainPassFromSave() {
  // Records are appended without a check for repeats, so eqScene is expected to be empty, as
  // UnLoadEquipment leaves it.
  PassportList saved = LoadSavedEquipment();
  eqScene.insert(eqScene.end(), saved.begin(), saved.end());
  CreateContainers();
}

void LoaderEquipment::LoadAdditionalPassFromSave() {
  for (const PassportPtr& p : LoadSavedEquipment())
    if (std::find(eqScene.begin(), eqScene.end(), p) == eqScene.end()) eqScene.push_back(p);
}

}  // namespace game
