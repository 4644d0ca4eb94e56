#pragma once

namespace game {

/// Registers the common services' components and records (idempotent).
void RegisterServicesTypes();

}  // namespace game
