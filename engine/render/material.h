#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

/// Surface description shared by renderers: colour, main texture, draw order and named properties.
/// Materials are shared by pointer; Instantiate() makes a private copy to edit.
class Material {
 public:
  /// Draw order of opaque geometry; transparent surfaces use 3000 and up.
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  Material() = default;
  explicit Material(std::string name_) : name(std::move(name_)) {}
  /// A new shared material.
  static std::shared_ptr<Material> Create(std::string name) { return std::make_shared<Material>(std::move(name)); }

  std::string name;
  /// Main colour (tint of the main texture).
  Color color = Color::white;
  /// Name of the main texture, empty for none.
  std::string mainTexture;
  /// Lower queues draw first.
  int renderQueue = kGeometryQueue;

  /// Property name of the main texture, for the texture offset and scale calls.
  static constexpr std::string_view kMainTextureProperty = "_MainTex";

  /// Named float property (0 when not set).
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }
  /// Named colour property (black when not set).
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  bool HasColor(std::string_view property) const { return colors_.find(property) != colors_.end(); }
  /// Where a named texture starts in UV space ((0, 0) when not set).
  Vector2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vector2 offset);
  /// How often a named texture repeats across UV space ((1, 1) when not set).
  Vector2 GetTextureScale(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vector2 scale);
  /// The same for the main texture ("_MainTex").
  Vector2 mainTextureOffset() const { return GetTextureOffset(kMainTextureProperty); }
  void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(kMainTextureProperty, offset); }
  Vector2 mainTextureScale() const { return GetTextureScale(kMainTextureProperty); }
  void SetMainTextureScale(Vector2 scale) { SetTextureScale(kMainTextureProperty, scale); }

  /// Independent copy named "<name> (Instance)".
  std::shared_ptr<Material> Instantiate() const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  /// Offset and scale per texture property.
  struct TextureTiling {
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
  };
  std::map<std::string, TextureTiling, std::less<>> tilings_;
  TextureTiling& Tiling(std::string_view property);
};

}  // namespace engine
