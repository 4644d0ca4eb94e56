#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/routine/async_operation.h"
#include "engine/routine/routine.h"
#include "game/equipment/scene_names.h"

namespace engine {
template <class T>
class TypeBuilder;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

/// Switches level scenes behind a loading screen and holds the current scene; its first frame
/// runs the game's start-up.
///
/// One change at a time: a request that arrives while a load runs, or before the level it brought
/// is prepared, is refused with a warning (the player asks again from the view that sent it).
/// The old level is torn down only if it was prepared, whatever the number of open scenes, so the
/// level open at start-up is saved and torn down on the first change like any other.
class SceneLoader : public engine::Behaviour {
 public:
  using SceneNames = game::SceneNames;
  /// Starts an additive load of a level scene by name.
  using SceneLoadFn = std::function<std::shared_ptr<engine::AsyncOperation>(const std::string&)>;

  static inline engine::Ref<SceneLoader> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { Instance.Reset(); }

  bool isLoading = false;
  bool adsInitialized = false;
  /// The string table has loaded at least once.
  bool localizerLoaded = false;
  /// The current level scene; the new one as soon as its load starts.
  SceneNames currScene = SceneNames::None;
  /// How a level scene is loaded; empty for the scene manager's additive load. Tests hold a load
  /// open with their own.
  SceneLoadFn loadScene;

  /// Bar geometry: local x = kBarX + kBarXPerProgress * p, width = kBarWidth + kBarWidthPerProgress * p.
  static constexpr float kBarX = -492.0f;
  static constexpr float kBarXPerProgress = 506.4f;
  static constexpr float kBarWidth = 59.0f;
  static constexpr float kBarWidthPerProgress = 1013.4f;
  /// Seconds a loaded level may wait for its preparation before the wait is reported.
  static constexpr float kPrepareWarnSeconds = 10.0f;

  /// Seconds between interstitial adverts.
  int vantryTime() const { return 180; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// The start-up sequence.
  void Start() override;
  /// The loading screen while a load runs, and the watch on a level that is not prepared.
  void Update() override;

  /// Requests a change to `sceneName`; with `doNotCheck` false a request for the current scene is
  /// ignored. Refused (logged) while another change runs or its level is not prepared yet.
  void LoadLevel(SceneNames sceneName, bool doNotCheck);
  /// Unloads the old level, loads the new one and starts its preparation once the scene and the
  /// string table are both ready.
  engine::Routine OnLoadLevel(SceneNames sceneName);

  /// A change is running: its scene is loading, or the level it brought is not prepared yet.
  bool LoadRunning() const;
  /// Last progress shown on the bar (unclamped).
  float progress() const { return loadingProgress; }

  static void Reflect(engine::TypeBuilder<SceneLoader>& t);

 private:
  void OnLocalizerLoaded() { localizerLoaded = true; }
  void ShowLoadingScreen(bool show);
  void UpdateLoadingScreen();
  /// Reports once a level that has loaded but stays unprepared.
  void WatchPreparation();
  bool LevelPrepared() const;

  engine::Ref<engine::RectTransform> progressFill;
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> preloader_txt;
  std::shared_ptr<engine::AsyncOperation> load1;
  std::shared_ptr<engine::AsyncOperation> unload;
  float secondsRemaining = 0;
  float loadingProgress = 0;
  float end = 0;
  float txt_interval = 2;
  bool isStartLoad = false;
  /// Unscaled time since which the current level waits for its preparation; < 0 when it does not.
  float prepareWaitSince = -1;
  bool prepareWaitReported = false;
};

}  // namespace game
