#pragma once

namespace game {

/// Registers the view components with the type registry (idempotent).
void RegisterUiTypes();

}  // namespace game
