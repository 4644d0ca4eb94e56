#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/reflect/asset_ref.h"
#include "engine/render/renderer.h"

namespace engine {

/// A polyline drawn as a ribbon: points, width and colour from start to end.
class LineRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Resizes the point list; new points are at the origin.
  void SetPositionCount(int count);
  /// Point `index`; logs an error and returns zero when out of range.
  Vector3 GetPosition(int index) const;
  /// Logs an error and changes nothing when out of range.
  void SetPosition(int index, const Vector3& position);
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

  /// Whether points are in world space (true) or in this object's local space.
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool value) { useWorldSpace_ = value; }
  /// Whether the last point joins back to the first.
  bool loop() const { return loop_; }
  void SetLoop(bool value) { loop_ = value; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  /// Scales both widths.
  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float value) { widthMultiplier_ = value; }
  Color startColor() const { return startColor_; }
  void SetStartColor(Color c) { startColor_ = c; }
  Color endColor() const { return endColor_; }
  void SetEndColor(Color c) { endColor_ = c; }

  /// Width and colour at fraction t (0 start, 1 end) of the line, clamped.
  float WidthAt(float t) const;
  Color ColorAt(float t) const;

  /// Point `index` in world space.
  Vector3 WorldPosition(int index) const;
  /// Box around the points in world space, grown by half the widest width.
  Bounds bounds() const override;

  /// Takes the stored material (a resource path from content) as the first shared material.
  void Awake() override;
  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<LineRenderer>& t);

 private:
  std::vector<Vector3> positions_;
  bool useWorldSpace_ = true;
  bool loop_ = false;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  float widthMultiplier_ = 1.0f;
  Color startColor_ = Color::white;
  Color endColor_ = Color::white;
  AssetRef<Material> materialAsset_;
};

}  // namespace engine
