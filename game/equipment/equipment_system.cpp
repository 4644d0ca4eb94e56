/*
 * Keeps the item side of level changes in order: it finds its helper components, starts them up,
 * and on each load or unload calls loader, pick-ups and saver one after another. LoadLevel
 * restores the stored items and hands them to the saver again, while LoadPickUpItems builds its
 * containers without reading the save. Both routes stop early when the loader ends up without a
 * scene record. UnloadLevel calls the saver before the loader drops its records.
 */
#include "game/equipment/equipment_system.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"
#include "game/services/localization_manager.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

namespace {

// An empty lookup result gives way to the fallback, so the loading popup keeps readable text when
// a key yields nothing.
std::string L(const std::string& key, const char* fallback) {
  std::string text = LocalizationManager::Localize(key);
  return text.empty() ? fallback : text;
}

PopupManager* Popups() {
  GameManager* hub = GameManager::Instance.Get();
  return hub ? hub->popupManager.Get() : nullptr;
}

}  // namespace

void EquipmentSystem::Awake() {
  // An object that fails to claim the instance slot stops here and does not look for its parts.
  if (!ClaimInstance(this, Instance, true)) return;
  FindParts();
}

void EquipmentSystem::FindParts() {
  // References that are already set are skipped, so the second call from onInit only fills what
  // was still empty after Awake.
  if (!loaderEquipment) loaderEquipment = GetComponent<game::LoaderEquipment>();
  if (!saverEquipment) saverEquipment = GetComponent<game::SaverEquipment>();
  if (!equipmentControllerExt) equipmentControllerExt = GetComponent<EquipmentControllerExtensions>();
  if (!PickUpLoader) PickUpLoader = GetComponent<game::PickUpLoader>();
}

void EquipmentSystem::OnDestroy() {
  // Only the object that holds the slot clears it; a duplicate being destroyed must not remove the
  // live one.
  if (Instance.Get() == this) Instance.Reset();
}

void EquipmentSystem::onInit() {
  FindParts();
  // The catalogue comes first, because restoring and creating items both clone its records.
  if (game::LoaderEquipment* l = loaderEquipment.Get()) l->LoadFromResources();
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->Initialize();
  if (game::SaverEquipment* s = saverEquipment.Get()) s->OnStart();
}

void EquipmentSystem::LoadLevel() {
  // With the flag set, onInit has already filled the catalogue and the level loads within this
  // call. Otherwise the level may still be unfinished when this returns.
  if (isLoadFromRes) {
    LoadLevelNow();
    return;
  }
  StartCoroutine(WaitForCatalogue());
}

Routine EquipmentSystem::WaitForCatalogue() {
  if (PopupManager* p = Popups()) {
    auto info = p->Build(PopupType::LoadingPopup);
    info->AddTitle(L("Please wait", "Please wait")).AddBody(L("Data loading in progress", "Data loading in progress..."));
    p->Add(info);
  }
  // A missing loader also ends the wait, or the popup would stay open; LoadLevelNow then returns
  // at its own null check.
  co_await WaitUntil([this] {
    game::LoaderEquipment* l = loaderEquipment.Get();
    return !l || l->isLoaded1;
  });
  // Looked up again, because the hub or its popup manager may have gone while the coroutine was
  // suspended.
  if (PopupManager* p = Popups()) p->Close(PopupType::LoadingPopup);
  LoadLevelNow();
}

void EquipmentSystem::TakePlayerItems() {
  // Both callers have checked the loader and its scene before, so neither is tested here.
  game::LoaderEquipment* loader = loaderEquipment.Get();
  LoaderEquipment::PassportList list = loader->GetPersonEquipment();
  // The earliest record of a type wins: with two backpacks in the list, `backpack` is the one
  // listed first. A type that is absent gives null.
  auto first = [&list](EquipmentType t) -> std::shared_ptr<EquipmentPassport> {
    auto it = std::find_if(list.begin(), list.end(), [t](const auto& p) { return p->equipmentType == t; });
    return it == list.end() ? nullptr : *it;
  };
  person = first(EquipmentType::Person);
  pocket = first(EquipmentType::Pocket);
  backpack = first(EquipmentType::BackPack);
  scene = loader->scene;
  // The null parent starts the walk at records with an empty parent id, such as a restored person.
  // Passing only this list keeps the level's own items out of it.
  loader->LoadObjects(nullptr, true, list, false);
}

void EquipmentSystem::LoadLevelNow() {
  game::LoaderEquipment* loader = loaderEquipment.Get();
  if (!loader) return;
  // Raised before any item is made; GameManager answers it by initialising the HUD, the swipe
  // input and the ragdoll dragging.
  onLoadMainAssets.Invoke();
  loader->LoadMainPassFromSave();
  if (!loader->scene) return;
  TakePlayerItems();
  if (game::PickUpLoader* pickups = PickUpLoader.Get()) {
    GameObject* container = loader->sceneContainer.Get();
    pickups->Init(container ? container->transform() : nullptr, loader);
    pickups->LoadPickUpItems();
    pickups->LoadSceneItems();
  }
  if (game::SaverEquipment* saver = saverEquipment.Get()) saver->SaveEquipmentFromScene();
  // The scene is listed now, so its pick-ups are stored with it from the start.
  if (game::PickUpLoader* pickups = PickUpLoader.Get()) {
    pickups->KeepSceneItems(true);
    pickups->SaveSceneItems();
  }
}

void EquipmentSystem::LoadPickUpItems() {
  game::LoaderEquipment* loader = loaderEquipment.Get();
  if (!loader) return;
  if (game::PickUpLoader* pickups = PickUpLoader.Get()) pickups->KeepSceneItems(false);
  // Nothing is read from the save on this route, so a person or pocket that eqScene lacks is
  // cloned from the catalogue.
  loader->CreateContainers();
  if (!loader->scene) return;
  TakePlayerItems();
  game::PickUpLoader* pickups = PickUpLoader.Get();
  if (!pickups) return;
  GameObject* container = loader->sceneContainer.Get();
  pickups->Init(container ? container->transform() : nullptr, loader);
  // Listed before this visit: the loader hid the pick-ups instead of creating them.
  SceneLoader* sl = SceneLoader::Instance.Get();
  PlatformSDK* sdk = PlatformSDK::Instance.Get();
  bool wasListed = false;
  // If one of these objects is missing, wasListed stays false and the extra creation step below is
  // skipped.
  if (sl && sdk && sdk->PlayerInfo) {
    const auto& listed = sdk->PlayerInfo->PickUpList();
    wasListed = std::find(listed.begin(), listed.end(), sl->currScene) != listed.end();
  }
  pickups->LoadPickUpItems();
  if (Transform* pc = PickUpContainer.Get(); pc && wasListed) {
    pc->gameObject()->SetActive(true);
    pickups->CreatePickUpItems();
  }
  pickups->LoadSceneItems();
}

void EquipmentSystem::UnloadLevel() {
  // Only the real objects go here; records and virtual objects last until UnLoadEquipment, after
  // the saver has run.
  if (EquipmentControllerExtensions* ext = equipmentControllerExt.Get())
    for (const auto& item : ext->GetAllPlayerEquipments())
      if (GameObject* real = item->gO.Get()) Object::Destroy(real);
  if (game::SaverEquipment* saver = saverEquipment.Get()) saver->SaveEquipmentFromScene();
  if (game::PickUpLoader* pickups = PickUpLoader.Get(); pickups && pickups->keepsSceneItems()) {
    pickups->SaveSceneItems();
    pickups->KeepSceneItems(false);
  }
  // Has to follow the saving, since it empties eqScene, clears the registry and destroys the
  // containers.
  if (game::LoaderEquipment* loader = loaderEquipment.Get()) loader->UnLoadEquipment();
  PickUpContainer.Reset();
  if (game::PickUpLoader* pickups = PickUpLoader.Get()) pickups->UnloadItems();
}

void EquipmentSystem::Reflect(TypeBuilder<EquipmentSystem>& t) {
  using E = EquipmentSystem;
  // The player records and PickUpContainer are left out, as they are set or reset along with the
  // levels.
  t.Field("equipmentControllerExt", &E::equipmentControllerExt)
      .Field("loaderEquipment", &E::loaderEquipment)
      .Field("saverEquipment", &E::saverEquipment)
      .Field("PickUpLoader", &E::PickUpLoader)
      .Field("isLoadFromRes", &E::isLoadFromRes);
}

}  // namespace game
