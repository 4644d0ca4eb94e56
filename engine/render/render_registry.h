#pragma once

namespace engine {

/// Registers the render components content names (renderers, mesh filters, cameras, lights) with
/// their stored fields, their enums, and the mesh loader; safe to repeat.
void RegisterRenderTypes();

}  // namespace engine
