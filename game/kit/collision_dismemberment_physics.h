#pragma once

#include "engine/core/core.h"

namespace game {

/// Routes projectile contacts into dismemberment and hits. Not built yet.
class CollisionDismembermentPhysics : public engine::Behaviour {};

}  // namespace game
