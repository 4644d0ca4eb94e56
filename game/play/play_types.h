#pragma once

namespace game {

/// Registers the stage, camera-input and avatar components with the type registry (idempotent).
void RegisterPlayTypes();

}  // namespace game
