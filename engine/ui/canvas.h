#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine {

template <class T>
class TypeBuilder;

/// How a canvas is placed: over the screen, in front of a camera, or as an object in the world.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// The root of a UI tree. A root canvas in screen space sizes its rect to the screen divided by
/// scaleFactor and scales its transform by scaleFactor, so one canvas unit is scaleFactor pixels.
/// Overlay canvases sit in pixel space: world x, y equal screen pixels (bottom-left origin).
class Canvas : public ToggleableComponent {
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  /// Higher orders draw on top and are hit first.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  /// A nested canvas sorts on its own only when this is set; otherwise it is part of its parent canvas.
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool v) { overrideSorting_ = v; }
  /// Pixels per canvas unit in screen space (a CanvasScaler sets it).
  float scaleFactor() const { return scaleFactor_; }
  /// Non-positive values are ignored.
  void SetScaleFactor(float f);
  /// Camera for ScreenSpaceCamera (placing and hit testing) and WorldSpace (hit testing).
  Camera* worldCamera() const { return worldCamera_.Get(); }
  void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }
  /// Distance from the camera for ScreenSpaceCamera.
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d) { planeDistance_ = d; }

  /// Whether no enabled canvas is above this one.
  bool isRootCanvas() const;
  /// The topmost canvas of this tree (this one if it is the root).
  Canvas* rootCanvas() const;
  /// The canvas this one sorts with: itself when root or overriding, else the parent's.
  const Canvas* sortingCanvas() const;
  /// Camera used to turn screen points into this canvas's space: null for overlay; for world
  /// space the world camera, else the main camera.
  Camera* eventCamera() const;
  RectTransform* rectTransform() const;

  /// Sizes and places a root screen-space canvas for the current screen; other canvases are left alone.
  void UpdateRootRect();
  /// Runs scalers, root rects and queued layouts of every canvas now.
  static void ForceUpdateCanvases();

  void OnEnable() override;
  void OnDisable() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Canvas>& t);

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1.0f;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0f;
};

/// Sets the scale factor of the canvas on the same object from the screen size.
class CanvasScaler : public ToggleableComponent {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  /// How ScaleWithScreenSize treats a screen whose aspect differs from the reference.
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode m) { mode_ = m; }
  /// Scale for ConstantPixelSize.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f) { scaleFactor_ = f; }
  /// Screen size the UI was designed for.
  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
  ScreenMatchMode screenMatchMode() const { return matchMode_; }
  void SetScreenMatchMode(ScreenMatchMode m) { matchMode_ = m; }
  /// 0 follows the width, 1 the height, between blends them (on a log scale); clamped to 0..1.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float v);
  /// Density the UI was designed for, for ConstantPhysicalSize.
  float referenceDpi() const { return referenceDpi_; }
  void SetReferenceDpi(float dpi) { referenceDpi_ = dpi; }

  /// The scale factor for a screen of this size and density.
  float ComputeScaleFactor(Vector2 screenSize, float dpi) const;
  /// Applies the factor for the current screen to the canvas.
  void Apply();
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<CanvasScaler>& t);

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{1080.0f, 1920.0f};
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.0f;
  float referenceDpi_ = 96.0f;
};

}  // namespace engine
