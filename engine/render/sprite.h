#pragma once

#include <memory>
#include <string>

#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Texture2D;

/// A rectangle of a texture drawn as a flat image; shared by pointer.
struct Sprite {
  std::string name;
  /// Name of the texture the sprite is cut from (its resource path for sprites loaded from content).
  std::string texture;
  /// Area of the texture in pixels, bottom-left origin.
  Rect rect;
  /// Anchor as a fraction of rect (0.5, 0.5 is the centre).
  Vector2 pivot{0.5f, 0.5f};
  /// Texture pixels per world unit.
  float pixelsPerUnit = 100.0f;
  /// The texture's pixels when it was loaded; null for sprites made by name only.
  std::shared_ptr<Texture2D> sourceTexture;

  /// A new shared sprite.
  static std::shared_ptr<Sprite> Create(std::string name, std::string texture, Rect rect,
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                        std::shared_ptr<Texture2D> sourceTexture = nullptr) {
    return std::make_shared<Sprite>(
        Sprite{std::move(name), std::move(texture), rect, pivot, pixelsPerUnit, std::move(sourceTexture)});
  }
  /// Size in world units.
  Vector2 worldSize() const { return rect.size() / pixelsPerUnit; }
};

}  // namespace engine
