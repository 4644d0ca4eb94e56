#pragma once

namespace engine {

/// Registers the UI canvas components content names (rect transforms, canvases, graphics, controls,
/// layout, event system and trigger, on-screen controls) with their stored fields; safe to repeat.
void RegisterUiTypes();

}  // namespace engine
