#pragma once

namespace game {

/// Registers the physics and dismemberment kit's components (idempotent).
void RegisterKitTypes();

}  // namespace game
