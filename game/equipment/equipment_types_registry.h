#pragma once

namespace game {

/// Registers the item system's records, enums and components with the type registry (idempotent).
void RegisterEquipmentTypes();

}  // namespace game
