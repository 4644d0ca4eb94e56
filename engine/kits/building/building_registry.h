#pragma once

namespace engine {

/// Registers the building components (placer, part marker, mobile controls) with their stored
/// fields, and BuildMode; safe to repeat.
void RegisterBuildingTypes();

}  // namespace engine
