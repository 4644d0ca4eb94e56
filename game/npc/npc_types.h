#pragma once

namespace game {

/// Registers the NPC components with the type registry (idempotent).
void RegisterNpcTypes();

}  // namespace game
