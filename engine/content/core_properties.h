#pragma once

namespace engine {

/// Names the accessors of transforms (position, localPosition, rotation, eulerAngles, localScale...)
/// and game objects (activeSelf, layer, tag, name) as properties, so named access reaches them.
/// Neither is stored: scene files keep transforms and objects in their own keys. Safe to repeat.
void RegisterCoreProperties();

}  // namespace engine
