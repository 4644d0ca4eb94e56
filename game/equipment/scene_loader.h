#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/routine/async_operation.h"
#include "game/equipment/scene_names.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Switches level scenes behind a loading screen and holds the current scene; its first frame
/// runs the game's start-up.
class SceneLoader : public engine::Behaviour {
 public:
  using SceneNames = game::SceneNames;

  static inline engine::Ref<SceneLoader> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { Instance.Reset(); }

  bool isLoading = false;
  bool adsInitialized = false;
  /// The string table has loaded at least once.
  bool localizerLoaded = false;
  /// The current level scene.
  SceneNames currScene = SceneNames::None;

  /// Seconds between interstitial adverts.
  int vantryTime() const { return 180; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// The start-up sequence.
  void Start() override;

  static void Reflect(engine::TypeBuilder<SceneLoader>& t);

 private:
  void OnLocalizerLoaded() { localizerLoaded = true; }

  std::shared_ptr<engine::AsyncOperation> load1;
  std::shared_ptr<engine::AsyncOperation> unload;
  float secondsRemaining = 0;
  float loadingProgress = 0;
  float end = 0;
  float txt_interval = 2;
  bool isStartLoad = false;
};

}  // namespace game
