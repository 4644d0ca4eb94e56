#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace game {

namespace detail {

struct NotBuiltLog {
  std::mutex mutex;
  std::vector<std::string> calls;
};

// Header-only so every subsystem can mark its stubs; an inline function has one static for the program.
inline NotBuiltLog& NotBuiltState() {
  static NotBuiltLog log;
  return log;
}

}  // namespace detail

/// Marks a call into a part of the game that is not built yet, so a run shows what it would do:
/// logs "[not built] <what>" and records `what` for NotBuiltCalls().
inline void NotBuilt(std::string_view what) {
  engine::Log::Info("[not built] {}", what);
  auto& s = detail::NotBuiltState();
  std::lock_guard lock(s.mutex);
  s.calls.emplace_back(what);
}

/// The not-built calls made since the last clear, oldest first.
inline std::vector<std::string> NotBuiltCalls() {
  auto& s = detail::NotBuiltState();
  std::lock_guard lock(s.mutex);
  return s.calls;
}

/// Forgets the recorded not-built calls (game::ResetGameState does this too).
inline void ClearNotBuiltCalls() {
  auto& s = detail::NotBuiltState();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
}

}  // namespace game
