#pragma once

#include <string_view>

#include "engine/core/log.h"

namespace game {

/// Marks a call into a part of the game that is not built yet, so a run shows what it would do.
inline void NotBuilt(std::string_view what) { engine::Log::Info("[not built] {}", what); }

}  // namespace game
