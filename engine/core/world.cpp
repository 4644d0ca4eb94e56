/*
 * Owns the scenes with their root objects, drives component life cycles and steps the game once
 * per RunFrame. RefreshComponent turns active and enabled flags into Awake, OnEnable and
 * OnDisable, and enters behaviours in the per-callback lists and the start queue. RunFrame works
 * through those in a fixed order, with the hooks of each phase in between. Destruction requests
 * wait in a queue that is processed at the end of a frame. Callbacks may change these containers,
 * so the loops that run them use snapshots, indices or Refs rather than live iterators.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

World* World::current_ = nullptr;

// Worlds nest: the previous one is remembered here and restored by the destructor, so they must be
// destroyed in reverse order of creation. activeScene_ is cleared so that the kept scene is not
// active and the next scene created becomes so.
World::World() : previous_(current_) {
  current_ = this;
  keptScene_ = CreateScene("KeptScene").handle;
  activeScene_ = 0;
}

World::~World() {
  // Objects go first so components can still reach their modules while tearing down.
  quitting_ = true;
  for (auto& s : scenes_) {
    std::vector<GameObject*> roots = s->roots;
    for (GameObject* root : roots) Object::DestroyImmediate(root);
  }
  // Scenes go before modules, and modules from the back of moduleOrder_ one at a time, an order a
  // plain clear() would not promise.
  scenes_.clear();
  while (!moduleOrder_.empty()) moduleOrder_.pop_back();
  modules_.clear();
  current_ = previous_;
}

World& World::Current() {
  if (!current_) {
    Log::Error("no world exists");
    std::abort();
  }
  return *current_;
}

World* World::CurrentOrNull() { return current_; }

// Scenes ----------------------------------------------------------------------

Scene World::CreateScene(std::string name, std::string path, int buildIndex) {
  auto data = std::make_unique<SceneData>();
  data->handle = nextSceneHandle_++;
  data->name = std::move(name);
  data->path = std::move(path);
  data->buildIndex = buildIndex;
  Scene s{data->handle};
  scenes_.push_back(std::move(data));
  if (activeScene_ == 0 && keptScene_ != 0) activeScene_ = s.handle;
  return s;
}

void World::UnloadScene(Scene scene) {
  if (scene.handle == keptScene_) {
    Log::Error("the scene of kept objects cannot be unloaded");
    return;
  }
  if (!FindSceneData(scene.handle)) return;
  DestroySceneObjects(scene);
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                               [&](const auto& s) { return s->handle == scene.handle; }),
                scenes_.end());
  if (activeScene_ == scene.handle) {
    activeScene_ = 0;
    // There is no break, so the last remaining scene in the list, the newest, takes over; with
    // none left the value stays 0.
    for (const auto& s : scenes_)
      if (s->handle != keptScene_) activeScene_ = s->handle;
  }
}

void World::DestroySceneObjects(Scene scene) {
  SceneData* data = FindSceneData(scene.handle);
  if (!data) return;
  const DestroyReason saved = destroyReason_;
  destroyReason_ = DestroyReason::SceneUnload;
  std::vector<GameObject*> roots = data->roots;
  for (GameObject* root : roots) Object::DestroyImmediate(root);
  destroyReason_ = saved;
}

void World::SetActiveScene(Scene scene) {
  if (!FindSceneData(scene.handle) || scene.handle == keptScene_) {
    Log::Error("cannot make scene {} active", scene.handle);
    return;
  }
  activeScene_ = scene.handle;
}

std::vector<Scene> World::loadedScenes() const {
  std::vector<Scene> out;
  for (const auto& s : scenes_)
    if (s->handle != keptScene_) out.push_back({s->handle});
  return out;
}

Scene World::FindScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->handle != keptScene_ && s->name == name) return {s->handle};
  return {};
}

void World::MoveToScene(GameObject* obj, Scene scene) {
  if (!obj || obj->transform()->parent()) {
    Log::Error("only root objects can move to another scene");
    return;
  }
  // Checked before the object leaves its list, because AddRoot would send an unknown handle to a
  // fallback scene instead.
  if (!FindSceneData(scene.handle)) return;
  RemoveRoot(obj);
  AddRoot(obj, scene.handle);
}

World::SceneData* World::FindSceneData(int handle) {
  for (auto& s : scenes_)
    if (s->handle == handle) return s.get();
  return nullptr;
}

const World::SceneData* World::FindSceneData(int handle) const {
  for (const auto& s : scenes_)
    if (s->handle == handle) return s.get();
  return nullptr;
}

// Falls back from the given scene to the active one, or to the kept one if none is active.
// sceneHandle_ is set together with the list entry, because RemoveRoot finds the list through that
// handle.
void World::AddRoot(GameObject* obj, int sceneHandle) {
  SceneData* data = FindSceneData(sceneHandle);
  if (!data) data = FindSceneData(activeScene_ ? activeScene_ : keptScene_);
  if (!data) {
    // No loaded scene at all: make one so the object has a home.
    activeScene_ = CreateScene("Untitled").handle;
    data = FindSceneData(activeScene_);
  }
  obj->sceneHandle_ = data->handle;
  data->roots.push_back(obj);
}

void World::RemoveRoot(GameObject* obj) {
  if (SceneData* data = FindSceneData(obj->sceneHandle_)) {
    auto& r = data->roots;
    r.erase(std::remove(r.begin(), r.end(), obj), r.end());
  }
}

// Hooks -----------------------------------------------------------------------

int World::AddHook(FramePhase phase, std::function<void()> hook, int order) {
  auto& list = hooks_[static_cast<int>(phase)];
  int id = nextHookId_++;
  list.push_back(std::make_shared<Hook>(Hook{id, order, std::move(hook), false}));
  // A stable sort keeps hooks of equal order in the sequence they were added.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
  return id;
}

void World::RemoveHook(int id) {
  for (auto& list : hooks_)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& h) {
                                if (h->id != id) return false;
                                // A RunHooks in progress may still hold this hook in its snapshot;
                                // the flag makes it skip the call.
                                h->removed = true;
                                return true;
                              }),
               list.end());
}

void World::RunHooks(FramePhase phase) {
  auto& list = hooks_[static_cast<int>(phase)];
  if (list.empty()) return;
  // A hook may add or remove hooks; walk a snapshot so the running one is never moved.
  std::vector<std::shared_ptr<Hook>> snapshot = list;
  for (const auto& h : snapshot)
    if (!h->removed) h->fn();
}

// Component state ---------------------------------------------------------------

void World::RefreshComponent(Component* c) {
  GameObject* go = c->gameObject_;
  if (c->destroyed_ || !go) return;
  // Awake runs once, on the first refresh with an active object, even if the component is
  // disabled. It may destroy or disable the component, so the wanted state is computed after it.
  if (go->activeInHierarchy_ && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (c->destroyed_) return;
  }
  bool want = c->enabled_ && go->activeInHierarchy_ && !c->destroyed_ && !go->destroyed_;
  if (want && !c->enabledActive_) {
    // Set before the callbacks, so a refresh from inside OnEnable does not enable a second time.
    c->enabledActive_ = true;
    if (auto* mb = dynamic_cast<Behaviour*>(c)) Register(mb);
    c->OnEnable();
  } else if (!want && c->enabledActive_) {
    c->enabledActive_ = false;
    if (auto* mb = dynamic_cast<Behaviour*>(c)) Unregister(mb);
    c->OnDisable();
  }
}

// A slot is the behaviour's index in that list, which lets Unregister clear the entry without a
// search. startQueued_ keeps a behaviour that is toggled before its Start from being queued twice.
void World::Register(Behaviour* mb) {
  uint32_t m = mb->callbackMask_;
  if (m & kCallUpdate) {
    mb->updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(mb);
  }
  if (m & kCallLateUpdate) {
    mb->lateSlot_ = static_cast<int>(lates_.size());
    lates_.push_back(mb);
  }
  if (m & kCallFixedUpdate) {
    mb->fixedSlot_ = static_cast<int>(fixeds_.size());
    fixeds_.push_back(mb);
  }
  if (!mb->started_ && !mb->startQueued_) {
    mb->startQueued_ = true;
    startQueue_.push_back(Ref<Behaviour>(mb));
  }
}

void World::Unregister(Behaviour* mb) {
  // Leaves a null hole instead of erasing, because RunList may be walking the list and the other
  // slots must stay valid; RunList closes the holes later.
  auto drop = [](std::vector<Behaviour*>& list, int& slot, int& holes) {
    if (slot >= 0) {
      list[slot] = nullptr;
      slot = -1;
      ++holes;
    }
  };
  drop(updates_, mb->updateSlot_, updateHoles_);
  drop(lates_, mb->lateSlot_, lateHoles_);
  drop(fixeds_, mb->fixedSlot_, fixedHoles_);
}

void World::StopRoutines(Behaviour* mb) {
  if (mb->hostedRoutines > 0 && routineRunner_) routineRunner_->StopAllOn(mb);
}

// At time 10 a delay of 5 sets due to 15; a second request with delay 2 moves it to 12, and one
// with delay 8 changes nothing. The queue stores ids rather than pointers, so an entry can outlive
// its object.
void World::RequestDestroy(Object* obj, float delay) {
  float due = time_.time + std::max(0.0f, delay);
  if (obj->destroyRequested_) {
    // A repeat can only bring the destruction forward.
    if (due < obj->destroyDue_) {
      obj->destroyDue_ = due;
      for (auto& p : pendingDestroy_)
        if (p.id == obj->id()) p.due = due;
    }
    return;
  }
  obj->destroyRequested_ = true;
  obj->destroyDue_ = due;
  pendingDestroy_.push_back({obj->id(), due});
}

// Frame -------------------------------------------------------------------------

template <class F>
void World::RunList(std::vector<Behaviour*>& list, int& holes, int Behaviour::*slot, F&& call) {
  // Behaviours added during the pass wait for the next frame.
  const size_t n = list.size();
  // Walks by index, because a callback can append to the list and reallocate it. Behaviours that
  // have not been through the start phase are passed over.
  for (size_t i = 0; i < n; ++i) {
    Behaviour* mb = list[i];
    if (mb && mb->started_) call(mb);
  }
  // Compacts once at least half the entries are holes, such as 4 of 8, so the cost is spread over
  // many removals; the surviving slots are rewritten to match.
  if (holes > 0 && holes * 2 >= static_cast<int>(list.size())) {
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      list[w] = list[i];
      list[w]->*slot = static_cast<int>(w);
      ++w;
    }
    list.resize(w);
    holes = 0;
  }
}

void World::RunStartPhase() {
  std::vector<Ref<Behaviour>> queue;
  // Swapped out so that behaviours enabled by a Start land in the fresh queue and start next
  // frame.
  queue.swap(startQueue_);
  for (auto& ref : queue) {
    Behaviour* mb = ref.Get();
    if (!mb) continue;
    mb->startQueued_ = false;
    if (mb->started_) continue;
    if (!mb->enabledActive_) continue;  // queued again when it is next enabled
    // Set even without a Start callback, since RunList requires it.
    mb->started_ = true;
    if (mb->callbackMask_ & kCallStart) mb->Start();
  }
}

void World::ProcessDestroyQueue() {
  if (pendingDestroy_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (const auto& p : pendingDestroy_) (p.due <= time_.time ? due : later).push_back(p);
  // Swapped before destroying, so requests made during teardown join the new queue and wait for a
  // later frame.
  pendingDestroy_.swap(later);
  for (const auto& p : due) {
    if (Object* obj = detail::ResolveObject(p.id)) Object::DestroyImmediate(obj);
  }
}

void World::SetFrameTiming(bool on) {
  if (on && !timing_) timings_ = {};
  timing_ = on;
}

namespace {
int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

template <class F>
void World::Timed(FrameSection section, F&& fn) {
  if (!timing_) {
    fn();
    return;
  }
  const int64_t start = NowNanoseconds();
  fn();
  timings_.sections[static_cast<int>(section)] += NowNanoseconds() - start;
}

void World::RunFrame(float unscaledDeltaTime) {
  const bool timed = timing_;
  const int64_t frameStart = timed ? NowNanoseconds() : 0;
  World* saved = current_;
  current_ = this;
  TimeState& t = time_;
  t.frameCount++;
  t.unscaledDeltaTime = unscaledDeltaTime;
  t.unscaledTime += unscaledDeltaTime;
  t.realtimeSinceStartup += unscaledDeltaTime;
  // Capped before scaling, which also bounds how many fixed steps one long frame can cause.
  t.deltaTime = std::min(unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;

  // Fixed steps as the accumulator allows; a tiny epsilon keeps 1/60 frames from drifting a step.
  t.fixedAccumulator += t.deltaTime;
  if (t.fixedDeltaTime > 0) {
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next
    // frame.
    while (t.fixedAccumulator + 1e-6f >= t.fixedDeltaTime) {
      t.fixedAccumulator -= t.fixedDeltaTime;
      t.fixedTime += t.fixedDeltaTime;
      t.fixedUnscaledTime += t.timeScale > 0 ? t.fixedDeltaTime / t.timeScale : 0;
      t.inFixedStep = true;
      Timed(FrameSection::FixedUpdate, [this] {
        RunList(fixeds_, fixedHoles_, &Behaviour::fixedSlot_, [](Behaviour* mb) { mb->FixedUpdate(); });
      });
      Timed(FrameSection::FixedRoutines, [this] { RunHooks(FramePhase::FixedRoutines); });
      Timed(FrameSection::PhysicsStep, [this] { RunHooks(FramePhase::PhysicsStep); });
      t.inFixedStep = false;
    }
  }

  Timed(FrameSection::InputPoll, [this] { RunHooks(FramePhase::InputPoll); });
  // Comes after the fixed steps, so a behaviour enabled before this frame can get its first Update
  // now but its first FixedUpdate in the next frame at the earliest.
  Timed(FrameSection::Start, [this] { RunStartPhase(); });
  Timed(FrameSection::Update, [this] {
    RunList(updates_, updateHoles_, &Behaviour::updateSlot_, [](Behaviour* mb) { mb->Update(); });
  });
  Timed(FrameSection::Routines, [this] { RunHooks(FramePhase::Routines); });
  Timed(FrameSection::Navigation, [this] { RunHooks(FramePhase::Navigation); });
  Timed(FrameSection::Animation, [this] { RunHooks(FramePhase::Animation); });
  Timed(FrameSection::LateUpdate, [this] {
    RunList(lates_, lateHoles_, &Behaviour::lateSlot_, [](Behaviour* mb) { mb->LateUpdate(); });
  });
  Timed(FrameSection::EndOfFrame, [this] { RunHooks(FramePhase::EndOfFrame); });
  // Runs last, so objects whose destruction falls due still take part in the whole frame.
  Timed(FrameSection::Destroy, [this] { ProcessDestroyQueue(); });
  if (timed && timing_) {
    timings_.total += NowNanoseconds() - frameStart;
    ++timings_.frames;
  }
  current_ = saved ? saved : this;
}

// Application notices -------------------------------------------------------------

void World::ForEachBehaviour(const std::function<void(Behaviour*)>& fn) {
  // Collected first, inactive objects included, so callbacks may alter the hierarchy. The Refs
  // drop behaviours destroyed by an earlier callback, and the callers test for activity just
  // before calling.
  std::vector<Ref<Behaviour>> all;
  for (auto& s : scenes_)
    for (GameObject* root : s->roots)
      root->transform()->VisitDepthFirst([&](Transform* t) {
        for (auto& c : t->gameObject()->components())
          if (auto* mb = dynamic_cast<Behaviour*>(c.get())) all.emplace_back(mb);
      });
  for (auto& r : all)
    if (Behaviour* mb = r.Get()) fn(mb);
}

void World::NotifyApplicationPause(bool paused) {
  ForEachBehaviour([&](Behaviour* mb) {
    if (mb->isActiveAndEnabled()) mb->OnApplicationPause(paused);
  });
}

void World::NotifyApplicationFocus(bool focused) {
  ForEachBehaviour([&](Behaviour* mb) {
    if (mb->isActiveAndEnabled()) mb->OnApplicationFocus(focused);
  });
}

void World::NotifyApplicationQuit() {
  quitting_ = true;
  ForEachBehaviour([&](Behaviour* mb) {
    if (mb->isActiveAndEnabled()) mb->OnApplicationQuit();
  });
}

}  // namespace engine
