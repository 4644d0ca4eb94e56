#pragma once

#include <memory>
#include <string>

#include "engine/render/sprite.h"

namespace engine {

class Texture2D;

/// Reads a sprite descriptor file (name.sprite.json):
///   {"texture": "Sprites/Atlas", "rect": {"x": 0, "y": 0, "width": 64, "height": 64},
///    "pivot": {"x": 0.5, "y": 0.5}, "pixelsPerUnit": 100}
/// The texture is a resource path (".png" may be given) loaded through the resources; the rect is in
/// pixels from the texture's bottom-left corner. Pivot and pixelsPerUnit are optional. A malformed
/// descriptor, a missing texture or a rect outside it gives one error line naming the file and null.
std::shared_ptr<Sprite> LoadSpriteFile(const std::string& file, std::string name);

/// Makes textures (".png") and sprites (".sprite.json") loadable by resource path, so
/// Resources::Load<Sprite>("Sprites/Icons/IconStar") and AssetRef<Sprite> fields work; safe to repeat.
void RegisterSpriteLoaders();

}  // namespace engine
