#pragma once

#include "engine/core/core.h"

namespace game {

/// Ground-height queries. Not built yet.
class RayCast : public engine::MonoBehaviour {};

}  // namespace game
