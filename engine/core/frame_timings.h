#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// Parts of a frame whose cost the world can measure (World::SetFrameTiming), in frame order.
enum class FrameSection {
  FixedUpdate,    // FixedUpdate callbacks of every fixed step
  FixedRoutines,  // routines waiting for the fixed step
  PhysicsStep,    // simulation and contact callbacks
  InputPoll,
  Start,
  Update,
  Routines,    // next-frame and timed waits
  Navigation,  // agents stepping
  Animation,   // animators, then the systems that follow them (audio, particles, tweens)
  LateUpdate,
  EndOfFrame,
  Destroy,  // deferred destruction
  Count,
};

/// Name of a section, for reports.
constexpr std::string_view ToString(FrameSection s) {
  constexpr std::string_view names[] = {"FixedUpdate", "FixedRoutines", "PhysicsStep", "InputPoll",
                                        "Start",       "Update",        "Routines",    "Navigation",
                                        "Animation",   "LateUpdate",    "EndOfFrame",  "Destroy"};
  const int i = static_cast<int>(s);
  return i >= 0 && i < static_cast<int>(FrameSection::Count) ? names[i] : std::string_view("?");
}

/// Monotonic nanoseconds spent per section and in whole frames, summed since timing was last reset.
struct FrameTimings {
  int64_t sections[static_cast<int>(FrameSection::Count)] = {};
  /// Whole RunFrame calls, the bookkeeping between sections included.
  int64_t total = 0;
  /// Frames measured.
  int frames = 0;

  int64_t operator[](FrameSection s) const { return sections[static_cast<int>(s)]; }
};

}  // namespace engine
