#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class Camera;

/// One level of detail: drawn while the group covers at least `screenRelativeTransitionHeight` of
/// the view's height (and the level before it does not apply).
struct LOD {
  /// Fraction 0..1 of the view height below which the next level takes over.
  float screenRelativeTransitionHeight = 0.0f;
  /// Share 0..1 of this level's range over which it cross-fades into the next.
  float fadeTransitionWidth = 0.0f;
  std::vector<Ref<Renderer>> renderers;

  LOD() = default;
  LOD(float height, std::vector<Ref<Renderer>> renderers_)
      : screenRelativeTransitionHeight(height), renderers(std::move(renderers_)) {}
};

/// Switches between renderer sets by how large the object appears; level 0 is the most detailed.
class LODGroup : public ToggleableComponent {
 public:
  std::vector<LOD> GetLODs() const { return lods_; }
  /// Replaces the levels. Heights must lie in 0..1 and fall strictly from level to level, and fade
  /// widths in 0..1; otherwise an error is logged and the levels stay as they were. Returns success.
  bool SetLODs(std::vector<LOD> lods);
  int lodCount() const { return static_cast<int>(lods_.size()); }

  /// Centre of the group in local space.
  Vector3 localReferencePoint() const { return localReferencePoint_; }
  void SetLocalReferencePoint(const Vector3& p) { localReferencePoint_ = p; }
  /// Size of the group in local space (its largest extent).
  float size() const { return size_; }
  void SetSize(float value) { size_ = value; }
  /// Fits reference point and size to the world bounds of all live renderers of all levels.
  void RecalculateBounds();

  /// Level to draw for the camera: the first whose height the group's relative screen height meets,
  /// -1 when it is smaller than every level's (culled) or there are no levels.
  int SelectLOD(const Camera& camera) const;
  /// Fraction of the camera's view height the group covers.
  float ScreenRelativeHeight(const Camera& camera) const;

  /// Checks stored levels as SetLODs does; levels that fail are logged and dropped.
  void Awake() override;
  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<LODGroup>& t);

 private:
  std::vector<LOD> lods_;
  Vector3 localReferencePoint_;
  float size_ = 1.0f;
};

}  // namespace engine
