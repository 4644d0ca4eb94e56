#pragma once

namespace engine {

/// Registers the render components content names (renderers, line renderers, LOD groups, mesh
/// filters, cameras, lights) with their stored fields, their enums, material data assets, and the
/// mesh and sprite loaders; safe to repeat.
void RegisterRenderTypes();

}  // namespace engine
