#pragma once

namespace engine {

/// Registers the physics components content names (bodies, colliders, joints) with their stored
/// fields, and the records and enums they hold; safe to repeat.
void RegisterPhysicsTypes();

}  // namespace engine
