/*
 * Carries out a change of level: it checks the request, tears down the old level, loads the next
 * scene additively and then has GameManager prepare it. LoadLevel does the checks and the
 * teardown, then hands over to the OnLoadLevel coroutine, which waits for both the scene and the
 * string table. Meanwhile Update draws the progress bar and texts while isLoading is set, and
 * watches how long the level stays unprepared. The two paths share load1, isLoading and
 * prepareWaitSince, so a change to one must keep the other in step.
 */
#include "game/equipment/scene_loader.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/content.h"
#include "engine/content/scene_manager.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/services/ads_manager.h"
#include "game/services/localization_manager.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

namespace {

/// The loading texts in the order they show, one interval each.
constexpr const char* kLoadingTexts[] = {"Preparing", "Looking", "Sharpening", "Putting"};

bool SceneFileExists(std::string_view name) {
  // With an error code passed in, a path that cannot be examined counts as missing instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(Content::FileOf("Scenes/" + std::string(name), ".json"), ec);
}

}  // namespace

void SceneLoader::Awake() { ClaimInstance(this, Instance, true); }

void SceneLoader::OnDestroy() {
  // Only the registered loader clears the static, so destroying a duplicate leaves the real one
  // reachable.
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
  if (hub) {
    // The start-up level loads no scene, so its preparation wait is timed from here rather than
    // from the end of a load.
    prepareWaitSince = Time::unscaledTime();
    StartCoroutine(hub->LoadLevel());
  }
}

bool SceneLoader::LevelPrepared() const {
  GameManager* hub = GameManager::Instance.Get();
  // Without a GameManager there is nothing to prepare, so the level counts as prepared and changes
  // are not held up.
  return !hub || hub->levelPrepared();
}

bool SceneLoader::LoadRunning() const { return isLoading || !LevelPrepared(); }

void SceneLoader::LoadLevel(SceneNames sceneName, bool doNotCheck) {
  if (!doNotCheck && sceneName == currScene) return;
  const std::string_view name = ToString(sceneName);
  if (name.empty() || sceneName == SceneNames::None) {
    Log::Error("SceneLoader: scene number {} has no scene; the level stays", static_cast<int>(sceneName));
    return;
  }
  if (LoadRunning()) {
    Log::Warning("SceneLoader: {} is still {}; the request for {} is refused", ToString(currScene),
                 isLoading ? "loading" : "being prepared", name);
    return;
  }
  // Checked before anything is torn down, so a missing file leaves the current level playable.
  if (!SceneFileExists(name)) {
    Log::Error("SceneLoader: no scene file for {}; the level stays", name);
    return;
  }
  ShowLoadingScreen(true);
  loadingProgress = 0;
  // Start of the loading texts' schedule, on the scaled clock that UpdateLoadingScreen also reads.
  end = Time::time();
  // The prepared flag decides, not the number of open scenes: the level open at start-up has its
  // items saved and torn down like any other.
  if (GameManager* hub = GameManager::Instance.Get(); hub && hub->levelPrepared()) hub->UnloadLevel();
  StartCoroutine(OnLoadLevel(sceneName));
}

Routine SceneLoader::OnLoadLevel(SceneNames sceneName) {
  const std::string name(ToString(sceneName));
  // Unloaded by handle, so a reload of the same name never touches the new copy.
  if (Scene old = SceneManager::GetSceneByName(std::string(ToString(currScene))); old.IsValid())
    unload = SceneManager::UnloadSceneAsync(old);
  load1 = loadScene ? loadScene(name) : SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
  isLoading = true;
  // Stops the watch while the scene loads; the wait is timed again only once the load is done.
  prepareWaitSince = -1;
  prepareWaitReported = false;
  // Must follow the unload above, which finds the old scene through currScene.
  currScene = sceneName;
  if (sceneName != SceneNames::Map)
    if (PlatformSDK* sdk = PlatformSDK::Instance.Get(); sdk && sdk->PlayerInfo)
      sdk->PlayerInfo->SetSourceLocation(static_cast<int>(sceneName));

  // Only `this` is captured: one change runs at a time, so load1 is this routine's load.
  co_await WaitUntil([this] { return (!load1 || load1->isDone()) && localizerLoaded; });
  // A failed load still runs on to the preparation, as currScene already names the new level and
  // the old one is being unloaded.
  if (load1 && !load1->succeeded())
    Log::Error("SceneLoader: scene {} did not load; the level is prepared without it", ToString(sceneName));
  isLoading = false;
  // Update may have stamped the time already, if the scene finished before the string table; that
  // earlier time is kept.
  if (prepareWaitSince < 0) prepareWaitSince = Time::unscaledTime();
  if (GameManager* hub = GameManager::Instance.Get()) StartCoroutine(hub->LoadLevel());
  ShowLoadingScreen(false);
}

void SceneLoader::Update() {
  if (isLoading) UpdateLoadingScreen();
  WatchPreparation();
}

void SceneLoader::ShowLoadingScreen(bool show) {
  if (GameObject* screen = content.Get()) screen->SetActive(show);
}

void SceneLoader::UpdateLoadingScreen() {
  const float t = Time::time();
  for (int i = 0; i < 4; ++i) {
    // Picks the first text whose interval has not ended. With end = 10 and an interval of 2, t =
    // 13 is past 12 but not 14, so the second text shows; from t = 18 on none is set and the last
    // one stays.
    if (t >= end + static_cast<float>(i + 1) * txt_interval) continue;
    if (Text* text = preloader_txt.Get()) text->SetText(LocalizationManager::Localize(kLoadingTexts[i]));
    break;
  }
  const float raw = load1 ? load1->progress() : 0.0f;
  // The bar uses the clamped value while progress() reports the raw one. At p = 0.5 the bar has x
  // = -492 + 253.2 = -238.8 and width 59 + 506.7 = 565.7.
  const float p = std::clamp(raw, 0.0f, 1.0f);
  loadingProgress = raw;
  if (RectTransform* bar = progressFill.Get()) {
    Transform* tr = bar->transform();
    const Vector3 at = tr->localPosition();
    tr->SetLocalPosition(Vector3(kBarX + kBarXPerProgress * p, at.y, 0.0f));
    bar->SetSizeDelta(Vector2(kBarWidth + kBarWidthPerProgress * p, bar->sizeDelta().y));
  }
  // The scene can be done while OnLoadLevel still waits for the string table, so the screen is
  // hidden and the wait starts here without clearing isLoading.
  if (load1 && load1->isDone()) {
    ShowLoadingScreen(false);
    if (prepareWaitSince < 0) prepareWaitSince = Time::unscaledTime();
  }
}

void SceneLoader::WatchPreparation() {
  if (prepareWaitSince < 0) return;
  if (LevelPrepared()) {
    prepareWaitSince = -1;
    prepareWaitReported = false;
    return;
  }
  // Unscaled time keeps the count going when game time is slowed or stopped, and the flag limits
  // the log to one report per wait.
  if (prepareWaitReported || Time::unscaledTime() - prepareWaitSince < kPrepareWarnSeconds) return;
  prepareWaitReported = true;
  const PlatformSDK* sdk = PlatformSDK::Instance.Get();
  // The string table is tested first because OnLoadLevel does not start the preparation until it
  // has loaded.
  const char* why = !localizerLoaded ? "the string table has not loaded"
                    : sdk && !sdk->isPlayerDataRecieved ? "the player record has not been read"
                                                        : "its preparation has not finished";
  Log::Error("SceneLoader: {} is not prepared {} s after its scene loaded: {}; scene changes wait for it",
             ToString(currScene), kPrepareWarnSeconds, why);
}

void SceneLoader::Reflect(TypeBuilder<SceneLoader>& t) {
  t.Field("progressFill", &SceneLoader::progressFill)
      .Field("content", &SceneLoader::content)
      .Field("preloader_txt", &SceneLoader::preloader_txt)
      .Field("txt_interval", &SceneLoader::txt_interval);
}

}  // namespace game
