/*
 * Loads scenes into the current world and unloads them. A load goes through one Load object in a
 * fixed order: Read fetches the asset, Build creates the scene and its objects, Activate replaces
 * the old scenes in Single mode, activates the new roots and raises the loaded event. LoadScene
 * runs the three steps in one call, LoadSceneAsync one per call of a scheduled job. Single loads
 * and requested unloads both end in UnloadNow, and the events live in a module of the world.
 */
#include "engine/content/scene_manager.h"

#include "engine/content/content_jobs.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/scene_asset.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Scene notices of one world.
struct SceneEvents : WorldModule {
  explicit SceneEvents(World&) {}
  Event<Scene, LoadSceneMode> loaded;
  Event<Scene> unloaded;
};

SceneEvents& Events() { return World::Current().Module<SceneEvents>(); }

std::string PathOf(const std::string& name) { return "Scenes/" + name; }

void UnloadNow(Scene scene) {
  World& world = World::Current();
  // Objects first, so listeners still see the scene's name; then the scene itself.
  world.DestroySceneObjects(scene);
  Events().unloaded.Invoke(scene);
  world.UnloadScene(scene);
}

// One scene load, in steps.
struct Load {
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<SceneAsset> asset;
  Scene scene;
  // Held as Ref because an async load leaves time between Build and Activate in which a root may
  // be destroyed; Activate drops those whose Get() is null.
  std::vector<Ref<GameObject>> roots;

  bool Read() {
    asset = Resources::Load<SceneAsset>(PathOf(name));
    if (!asset) Log::Error("cannot load scene {}", name);
    return asset != nullptr;
  }
  void Build() {
    scene = World::Current().CreateScene(asset->name(), PathOf(name));
    for (GameObject* go : detail::BuildTree(asset->tree(), nullptr, scene)) roots.emplace_back(go);
  }
  void Activate() {
    World& world = World::Current();
    if (mode == LoadSceneMode::Single) {
      // The new scene has existed since Build, so it is left out here. The old scenes go only now,
      // which puts their unloaded notices before the loaded notice of the new one.
      for (Scene s : world.loadedScenes())
        if (s != scene) UnloadNow(s);
      world.SetActiveScene(scene);
    }
    std::vector<GameObject*> live;
    for (auto& r : roots)
      if (GameObject* go = r.Get()) live.push_back(go);
    detail::ActivateRoots(asset->tree(), live);
    Events().loaded.Invoke(scene, mode);
  }
};

std::shared_ptr<AsyncOperation> Failed() {
  auto op = std::make_shared<AsyncOperation>();
  op->Complete(false);
  return op;
}

}  // namespace

Scene SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  Load load{name, mode, nullptr, {}, {}};
  // A failed read returns before the world is touched, so even a Single load leaves the current
  // scenes loaded.
  if (!load.Read()) return {};
  load.Build();
  load.Activate();
  return load.scene;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  auto load = std::make_shared<Load>(Load{name, mode, nullptr, {}, {}});
  detail::ContentJobs::Schedule([op, load, step = 0]() mutable {
    // The captured counter lives on between calls: the first call reads, the second builds, the
    // third activates. Returning false keeps the job for another call, true ends it.
    switch (step++) {
      case 0:
        if (!load->Read()) {
          op->Complete(false);
          return true;
        }
        op->SetProgress(0.3f);
        return false;
      case 1:
        load->Build();
        op->SetProgress(0.9f);
        return false;
      default:
        load->Activate();
        op->Complete(true);
        return true;
    }
  });
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  World& world = World::Current();
  if (!scene.IsValid() || scene == world.keptScene()) {
    Log::Error("cannot unload scene {}: it is not a loaded scene", scene.handle);
    return Failed();
  }
  auto op = std::make_shared<AsyncOperation>();
  detail::ContentJobs::Schedule([op, scene] {
    // The scene may have gone between the request and this job; then no notice is raised and the
    // operation still completes as successful.
    if (scene.IsValid()) UnloadNow(scene);
    op->Complete(true);
    return true;
  });
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  Scene s = GetSceneByName(name);
  if (!s.IsValid()) {
    Log::Error("cannot unload scene {}: it is not loaded", name);
    return Failed();
  }
  return UnloadSceneAsync(s);
}

int SceneManager::sceneCount() { return static_cast<int>(World::Current().loadedScenes().size()); }

Scene SceneManager::GetSceneAt(int index) {
  auto scenes = World::Current().loadedScenes();
  if (index < 0 || index >= static_cast<int>(scenes.size())) {
    Log::Error("no loaded scene at index {}", index);
    return {};
  }
  return scenes[index];
}

Scene SceneManager::GetSceneByName(const std::string& name) { return World::Current().FindScene(name); }

Scene SceneManager::GetActiveScene() { return World::Current().activeScene(); }

bool SceneManager::SetActiveScene(Scene scene) {
  if (!scene.IsValid()) return false;
  World::Current().SetActiveScene(scene);
  // Asks the world again, so the result tells whether the switch took effect.
  return World::Current().activeScene() == scene;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Events().loaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Events().unloaded; }

}  // namespace engine
