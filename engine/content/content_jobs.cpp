/*
 * Steps each queued job once at the end of every frame through a world hook.
 */
#include "engine/content/content_jobs.h"

namespace engine::detail {

ContentJobs::ContentJobs(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::EndOfFrame, [this] { Step(); }, -100);
}

ContentJobs::~ContentJobs() { world_.RemoveHook(hook_); }

void ContentJobs::Schedule(std::function<bool()> step) { World::Current().Module<ContentJobs>().jobs_.push_back(std::move(step)); }

void ContentJobs::Step() {
  // Jobs added by a step wait for the next frame.
  std::vector<std::function<bool()>> running;
  // Emptying jobs_ first lets a step call Schedule without changing the list being walked.
  running.swap(jobs_);
  std::vector<std::function<bool()>> keep;
  for (auto& job : running)
    if (!job()) keep.push_back(std::move(job));
  // Unfinished jobs stay ahead of new ones: A and B with A done and C added leave B, C.
  keep.insert(keep.end(), std::make_move_iterator(jobs_.begin()), std::make_move_iterator(jobs_.end()));
  jobs_.swap(keep);
}

}  // namespace engine::detail
