#pragma once

// Internal to engine/l10n: the per-world state behind LocalizationSettings.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/l10n/locale.h"
#include "engine/l10n/string_table_database.h"
#include "engine/routine/worker_pool.h"

namespace engine::detail {

/// Reads a whole file; false with a reason ("file not found", ...) when it can't.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& error);

/// Locales, selection, tables and the loads in flight of one world.
class LocalizationState : public WorldModule {
 public:
  /// Hooks into the world's frame to finish loads.
  explicit LocalizationState(World& world);
  ~LocalizationState() override;

  /// Calls `finish` on the main thread once it returns true, checked from the next frame on.
  void Track(std::function<bool()> finish);
  /// Runs `work` on the worker pool and hands its result to `done` on the main thread, on a later frame.
  template <class R>
  void RunOnWorker(std::function<R()> work, std::function<void(TaskResult<R>&)> done) {
    auto task = WorkerPool::Shared().Submit(std::move(work));
    Track([task, done = std::move(done)] {
      if (!task->done.load()) return false;
      done(task->result);
      return true;
    });
  }
  /// Drops every locale, selection, listener, table and load in flight.
  void Clear();

  /// The initialisation, once asked for.
  std::shared_ptr<AsyncOperation> init;
  /// Available locales in file order.
  std::vector<Locale> locales;
  /// The selected locale; empty when none.
  Locale selected;
  /// Raised with the newly selected locale.
  Event<const Locale&> selectedChanged;
  /// The string tables of this world.
  StringTableDatabase database;

 private:
  struct Pending {
    int requestFrame;
    std::function<bool()> finish;
  };
  void Poll();

  World& world_;
  int hookId_ = 0;
  int generation_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace engine::detail
