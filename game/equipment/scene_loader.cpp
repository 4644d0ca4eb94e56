#include "game/equipment/scene_loader.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/services/ads_manager.h"
#include "game/services/localization_manager.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

void SceneLoader::Awake() { ClaimInstance(this, Instance, true); }

void SceneLoader::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

void SceneLoader::OnEnable() { LocalizationManager::onLoadedLocalizator.Add(this, &SceneLoader::OnLocalizerLoaded); }

void SceneLoader::OnDisable() {
  LocalizationManager::onLoadedLocalizator.Remove(this, &SceneLoader::OnLocalizerLoaded);
}

void SceneLoader::Start() {
  isStartLoad = true;
  if (PlatformSDK* sdk = PlatformSDK::Instance.Get()) sdk->Init();
  if (AdsManager* ads = AdsManager::instance.Get()) ads->onStart();
  GameManager* hub = GameManager::Instance.Get();
  if (hub) hub->onStart();
  // The content open at start-up stands for the first level; nothing is loaded for it.
  currScene = SceneNames::Level1;
  if (hub) StartCoroutine(hub->LoadLevel());
}

void SceneLoader::Reflect(TypeBuilder<SceneLoader>& t) { t.Field("txt_interval", &SceneLoader::txt_interval); }

}  // namespace game
