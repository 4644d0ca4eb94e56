#pragma once

#include <vector>

#include "engine/core/world.h"

namespace engine {

class Canvas;
class EventSystem;
class RectTransform;

/// Per-world UI state: live canvases and event systems, and layouts waiting to run.
/// Each frame it updates canvases and layouts at the input step (order 40), lets the current
/// event system handle pointers (order 50, after the input poll), and updates again at the end of the frame.
class UiModule : public WorldModule {
 public:
  static constexpr int kCanvasUpdateOrder = 40;
  static constexpr int kEventSystemOrder = 50;

  explicit UiModule(World& world);
  ~UiModule() override;

  /// The current world's module, made on first use.
  static UiModule& Get();
  /// The current world's module if it exists.
  static UiModule* Find();

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  /// Enabled canvases in the order they were enabled.
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  void AddEventSystem(EventSystem* system);
  void RemoveEventSystem(EventSystem* system);
  /// The most recently enabled event system, or null.
  EventSystem* currentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.back(); }

  void MarkLayout(RectTransform* layoutRoot);
  /// Runs every queued layout.
  void RebuildLayouts();
  /// True while a layout runs (changes it makes are not queued again).
  bool rebuilding() const { return rebuilding_; }
  void SetRebuilding(bool v) { rebuilding_ = v; }

  /// Scales and places root canvases for the screen, then runs queued layouts.
  void UpdateCanvases();

 private:
  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<EventSystem*> eventSystems_;
  std::vector<Ref<RectTransform>> dirtyLayouts_;
  bool rebuilding_ = false;
  int hooks_[3] = {0, 0, 0};
};

}  // namespace engine
