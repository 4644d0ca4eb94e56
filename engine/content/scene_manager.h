#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/routine/async_operation.h"

namespace engine {

/// Whether a scene load replaces the loaded scenes or adds to them.
enum class LoadSceneMode { Single, Additive };

/// Loads scene files from content "Scenes/<name>" into the current world and unloads them.
/// Asynchronous work advances at the end of each frame; notices are per world.
class SceneManager {
 public:
  /// Loads now; returns the scene (invalid when the file does not load).
  static Scene LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads over the next frames: read, then build inactive, then activate. Progress grows on each
  /// step; when done the scene's objects are active and findable and sceneLoaded has been raised.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Destroys a scene's objects (never kept ones) on the next frame's end, then forgets the scene.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  /// Loaded scenes, without the scene of kept objects.
  static int sceneCount();
  static Scene GetSceneAt(int index);
  static Scene GetSceneByName(const std::string& name);
  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);

  /// Raised once per load, after the scene's objects are activated.
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  /// Raised once per unload, after the scene's objects are destroyed.
  static Event<Scene>& sceneUnloaded();
};

}  // namespace engine
