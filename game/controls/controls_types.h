#pragma once

namespace game {

/// Registers the input, camera and interaction kit's components (idempotent).
void RegisterControlsTypes();

}  // namespace game
