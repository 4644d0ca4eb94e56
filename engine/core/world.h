#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/frame_timings.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

/// Points in the frame where engine systems (physics, input, routines, animation) run.
enum class FramePhase {
  FixedRoutines,  // in each fixed step, after FixedUpdate
  PhysicsStep,    // in each fixed step: simulate and report contacts
  InputPoll,
  Routines,       // after Update: next-frame and timed waits
  Navigation,     // after the routines: agents step
  Animation,
  EndOfFrame,     // after LateUpdate
  Count,
};

/// Why objects are being destroyed, as OnDisable and OnDestroy can read it from World::destroyReason().
enum class DestroyReason {
  /// A Destroy or DestroyImmediate call (also a delayed one).
  Destroy,
  /// The object's scene is being unloaded.
  SceneUnload,
  /// The game is quitting: after NotifyApplicationQuit, and while the world is torn down.
  ApplicationQuit,
};

/// Stops the routines a behaviour hosts; installed by the routine runner.
class RoutineRunner {
 public:
  virtual ~RoutineRunner() = default;
  virtual void StopAllOn(Behaviour* host) = 0;
};

/// Engine system state kept per world (physics world, routine runner, input and so on).
class WorldModule {
 public:
  virtual ~WorldModule() = default;
};

/// Frame time, as read through Time.
struct TimeState {
  float time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
  float fixedTime = 0, fixedDeltaTime = 0.02f, fixedUnscaledTime = 0;
  float timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
  double realtimeSinceStartup = 0;
  int frameCount = 0;
  bool inFixedStep = false;
  float fixedAccumulator = 0;
};

/// Everything alive: scenes, objects, the frame loop and engine modules. One is current at a time.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The current world; there must be one.
  static World& Current();
  static World* CurrentOrNull();

  // Scenes ----------------------------------------------------------------
  Scene CreateScene(std::string name, std::string path = {}, int buildIndex = -1);
  /// Destroys the scene's objects now and forgets the scene.
  void UnloadScene(Scene scene);
  /// Destroys the scene's root objects now, as an unload does, and keeps the scene.
  void DestroySceneObjects(Scene scene);
  Scene activeScene() const { return {activeScene_}; }
  void SetActiveScene(Scene scene);
  /// The scene that holds objects kept across scene loads.
  Scene keptScene() const { return {keptScene_}; }
  /// Loaded scenes in load order, without the kept scene.
  std::vector<Scene> loadedScenes() const;
  Scene FindScene(std::string_view name) const;
  /// Moves a root object to another scene.
  void MoveToScene(GameObject* obj, Scene scene);

  // Frame -----------------------------------------------------------------
  /// Runs one frame of `unscaledDeltaTime` seconds in the fixed order.
  void RunFrame(float unscaledDeltaTime);
  /// Registers a system callback at a phase; lower `order` runs first. Returns an id for RemoveHook.
  int AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
  void RemoveHook(int id);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  /// Measures what each section of the following frames costs (off by default; two clock reads a
  /// section when on). Switching it on starts the sums from zero.
  void SetFrameTiming(bool on);
  bool frameTiming() const { return timing_; }
  /// Sums since timing was switched on or last reset.
  const FrameTimings& frameTimings() const { return timings_; }
  void ResetFrameTimings() { timings_ = {}; }

  /// The module of type M, made on first use with M(World&).
  template <class M>
  M& Module() {
    auto it = modules_.find(std::type_index(typeid(M)));
    if (it != modules_.end()) return *static_cast<M*>(it->second);
    auto mod = std::make_unique<M>(*this);
    M* raw = mod.get();
    modules_.emplace(std::type_index(typeid(M)), raw);
    moduleOrder_.push_back(std::move(mod));
    return *raw;
  }
  template <class M>
  M* FindModule() {
    auto it = modules_.find(std::type_index(typeid(M)));
    return it == modules_.end() ? nullptr : static_cast<M*>(it->second);
  }

  void SetRoutineRunner(RoutineRunner* runner) { routineRunner_ = runner; }

  /// Calls `fn` on every live behaviour of every loaded object (for application notices).
  void ForEachBehaviour(const std::function<void(Behaviour*)>& fn);
  /// Sends pause, focus and quit notices to every enabled behaviour.
  void NotifyApplicationPause(bool paused);
  void NotifyApplicationFocus(bool focused);
  void NotifyApplicationQuit();
  /// Whether NotifyApplicationQuit has run (or the world is being torn down).
  bool isQuitting() const { return quitting_; }
  /// Why the destruction now running happens, so OnDestroy can skip saving or spawning during
  /// unloads and quitting; Destroy outside any destruction.
  DestroyReason destroyReason() const { return quitting_ ? DestroyReason::ApplicationQuit : destroyReason_; }

  /// Objects waiting for deferred destruction.
  int pendingDestroyCount() const { return static_cast<int>(pendingDestroy_.size()); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Object;
  friend class Transform;
  friend struct Scene;

  struct SceneData {
    int handle;
    std::string name, path;
    int buildIndex;
    std::vector<GameObject*> roots;
  };
  struct Hook {
    int id, order;
    std::function<void()> fn;
    bool removed;
  };
  struct PendingDestroy {
    ObjectId id;
    float due;
  };

  SceneData* FindSceneData(int handle);
  const SceneData* FindSceneData(int handle) const;
  void AddRoot(GameObject* obj, int sceneHandle);
  void RemoveRoot(GameObject* obj);
  void RunHooks(FramePhase phase);
  // Runs `fn`, adding its cost to the section while timing is on.
  template <class F>
  void Timed(FrameSection section, F&& fn);

  // Brings a component's enabled state in line with its flags, running Awake/OnEnable/OnDisable.
  void RefreshComponent(Component* c);
  void Register(Behaviour* mb);
  void Unregister(Behaviour* mb);
  void StopRoutines(Behaviour* mb);
  void RequestDestroy(Object* obj, float delay);
  void RunStartPhase();
  template <class F>
  void RunList(std::vector<Behaviour*>& list, int& holes, int Behaviour::*slot, F&& call);
  void ProcessDestroyQueue();

  static World* current_;
  World* previous_ = nullptr;

  std::vector<std::unique_ptr<SceneData>> scenes_;
  int nextSceneHandle_ = 1;
  int activeScene_ = 0;
  int keptScene_ = 0;

  std::vector<Behaviour*> updates_, lates_, fixeds_;
  int updateHoles_ = 0, lateHoles_ = 0, fixedHoles_ = 0;
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<PendingDestroy> pendingDestroy_;

  std::vector<std::shared_ptr<Hook>> hooks_[static_cast<int>(FramePhase::Count)];
  int nextHookId_ = 1;

  TimeState time_;
  bool timing_ = false;
  FrameTimings timings_;
  DestroyReason destroyReason_ = DestroyReason::Destroy;
  bool quitting_ = false;
  RoutineRunner* routineRunner_ = nullptr;
  std::unordered_map<std::type_index, void*> modules_;
  std::vector<std::unique_ptr<WorldModule>> moduleOrder_;
};

}  // namespace engine
