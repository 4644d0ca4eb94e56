/*
 * Drives the UI of one world from three frame hooks. At the input step canvases are scaled and
 * queued layouts run before the event system does its work, so it meets up-to-date rects; the
 * update at the end of the frame picks up what changed in between. The canvas and event system
 * lists hold bare pointers, so an object must be removed before it dies, while queued layouts are
 * held through Ref.
 */
#include "engine/ui/ui_module.h"

#include <algorithm>
#include <unordered_set>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"

namespace engine {

UiModule::UiModule(World& world) : world_(world) {
  hooks_[0] = world_.AddHook(FramePhase::InputPoll, [this] { UpdateCanvases(); }, kCanvasUpdateOrder);
  hooks_[1] = world_.AddHook(
      FramePhase::InputPoll,
      [this] {
        if (EventSystem* es = currentEventSystem()) es->Process();
      },
      kEventSystemOrder);
  hooks_[2] = world_.AddHook(FramePhase::EndOfFrame, [this] { UpdateCanvases(); }, 0);
}

UiModule::~UiModule() {
  // The hooks capture this, so they must go before the module does.
  for (int id : hooks_) world_.RemoveHook(id);
}

UiModule& UiModule::Get() { return World::Current().Module<UiModule>(); }

UiModule* UiModule::Find() {
  World* w = World::CurrentOrNull();
  return w ? w->FindModule<UiModule>() : nullptr;
}

void UiModule::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiModule::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

void UiModule::AddEventSystem(EventSystem* system) {
  // Adding a system again moves it to the back, which makes it the current one.
  std::erase(eventSystems_, system);
  eventSystems_.push_back(system);
}

void UiModule::RemoveEventSystem(EventSystem* system) { std::erase(eventSystems_, system); }

void UiModule::MarkLayout(RectTransform* layoutRoot) {
  if (rebuilding_ || !layoutRoot) return;
  for (const Ref<RectTransform>& r : dirtyLayouts_)
    if (r.Get() == layoutRoot) return;
  dirtyLayouts_.emplace_back(layoutRoot);
}

void UiModule::RebuildLayouts() {
  // A layout can resize a rect another queued layout depends on; a few rounds settle it.
  for (int round = 0; round < 4 && !dirtyLayouts_.empty(); ++round) {
    std::vector<Ref<RectTransform>> queue;
    // Swapping empties the member first, so marks made during this round wait for the next. What
    // is still queued after the fourth stays for a later call.
    queue.swap(dirtyLayouts_);
    // Outer layouts first, so inner ones see their final size.
    std::vector<RectTransform*> roots;
    for (const Ref<RectTransform>& r : queue)
      if (RectTransform* rt = r.Get(); rt && rt->gameObject()->activeInHierarchy()) roots.push_back(rt);
    auto depthOf = [](RectTransform* rt) {
      int d = 0;
      for (Transform* t = rt->transform()->parent(); t; t = t->parent()) ++d;
      return d;
    };
    // A rect with two ancestors has depth 2 and runs after its root at 0; equal depths keep their
    // queue order.
    std::stable_sort(roots.begin(), roots.end(),
                     [&](RectTransform* a, RectTransform* b) { return depthOf(a) < depthOf(b); });
    for (RectTransform* rt : roots) LayoutPass::RebuildNow(rt);
  }
}

void UiModule::UpdateCanvases() {
  const std::vector<Canvas*> snapshot = canvases_;
  // The list holds exactly the active and enabled canvases, so a canvas is a root when no object above
  // it holds one of them; looked up by transform, without asking every ancestor's components.
  std::unordered_set<const Transform*> holders;
  holders.reserve(snapshot.size());
  for (Canvas* c : snapshot) holders.insert(c->transform());
  auto isRoot = [&holders](const Canvas* c) {
    for (const Transform* t = c->transform()->parent(); t; t = t->parent())
      if (holders.count(t)) return false;
    return true;
  };
  for (Canvas* c : snapshot) {
    // Scaling an earlier canvas may have removed this one, so the copied pointer is compared with
    // the live list before it is used.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) continue;
    if (!isRoot(c)) continue;
    bool scaled = false;
    for (CanvasScaler* s : c->GetComponents<CanvasScaler>()) {
      if (!s->isActiveAndEnabled()) continue;
      s->Apply();
      scaled = true;
      break;
    }
    if (!scaled) c->UpdateRootRect();
  }
  RebuildLayouts();
}

}  // namespace engine
