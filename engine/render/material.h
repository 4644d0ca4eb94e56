#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"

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

  /// Named float property (0 when not set).
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }
  /// Named colour property (black when not set).
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  bool HasColor(std::string_view property) const { return colors_.find(property) != colors_.end(); }

  /// Independent copy named "<name> (Instance)".
  std::shared_ptr<Material> Instantiate() const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine
