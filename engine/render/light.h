#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Shape of a light.
enum class LightType { Directional, Point, Spot };
/// How a light casts shadows.
enum class LightShadows { None, Hard, Soft };

/// A light source; directional lights shine along the object's forward.
class Light : public ToggleableComponent {
 public:
  LightType type() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  /// Negative values become 0.
  void SetIntensity(float value) { intensity_ = value < 0.0f ? 0.0f : value; }
  /// Reach of point and spot lights in world units.
  float range() const { return range_; }
  /// Negative values become 0.
  void SetRange(float value) { range_ = value < 0.0f ? 0.0f : value; }
  /// Full cone angle of a spot light in degrees.
  float spotAngle() const { return spotAngle_; }
  /// Clamped to 1..179 degrees.
  void SetSpotAngle(float degrees) { spotAngle_ = degrees < 1.0f ? 1.0f : (degrees > 179.0f ? 179.0f : degrees); }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows value) { shadows_ = value; }
  /// Layers the light affects.
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }

  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<Light>& t);

 private:
  LightType type_ = LightType::Point;
  Color color_ = Color::white;
  float intensity_ = 1.0f;
  float range_ = 10.0f;
  float spotAngle_ = 30.0f;
  LightShadows shadows_ = LightShadows::None;
  int cullingMask_ = -1;
};

}  // namespace engine
