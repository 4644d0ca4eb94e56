#pragma once

namespace game {

/// Registers the item system's records and enums with the type registry (idempotent).
void RegisterEquipmentTypes();

}  // namespace game
