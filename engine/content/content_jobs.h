#pragma once

#include <functional>
#include <vector>

#include "engine/core/world.h"

namespace engine::detail {

/// Per-world list of content work spread over frames (loads, scene builds); stepped at the end of
/// each frame. A step returns true when its job is finished.
class ContentJobs : public WorldModule {
 public:
  explicit ContentJobs(World& world);
  ~ContentJobs() override;

  /// Adds a job to the current world; its first step runs at the end of this frame.
  static void Schedule(std::function<bool()> step);
  int pendingCount() const { return static_cast<int>(jobs_.size()); }

 private:
  void Step();

  World& world_;
  int hook_ = 0;
  std::vector<std::function<bool()>> jobs_;
};

}  // namespace engine::detail
