#pragma once

#include "engine/core/core.h"

namespace game {

/// The dormant player avatar. Not built yet.
class PlayerController : public engine::MonoBehaviour {};

}  // namespace game
