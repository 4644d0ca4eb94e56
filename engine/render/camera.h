#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/render_texture.h"

namespace engine {

template <class T>
class TypeBuilder;

/// What a camera clears its area to before drawing.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// A view into the world. Camera space is the object's frame without scale: x right, y up, and the
/// camera looks along +z. Screen points are pixels with the origin at the bottom-left of the target
/// (Screen or targetTexture); viewport points go 0..1 over the camera's rect. In both, z is the
/// distance in world units in front of the camera (negative behind it).
class Camera : public ToggleableComponent {
 public:
  /// Tag that marks the camera returned by main().
  static constexpr const char* kMainCameraTag = "MainCamera";

  /// The first enabled camera (in enable order) whose object is tagged "MainCamera", or null.
  static Camera* main();
  /// Every enabled camera, in the order they were enabled.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  /// Vertical field of view in degrees (perspective only); clamped to 0.01..179.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  /// Distance of the near plane; kept at 0.0001 or more.
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance);
  /// Distance of the far plane; the projection keeps it at least 0.001 beyond the near plane.
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  /// Half the view height in world units when orthographic.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }

  /// Width over height: of the pixel rect unless fixed with SetAspect.
  float aspect() const;
  /// Fixes the aspect (until ResetAspect); non-positive values reset it.
  void SetAspect(float value) { aspect_ = value; }
  void ResetAspect() { aspect_ = 0.0f; }

  /// Area of the target drawn to, as fractions 0..1 of its size, bottom-left origin.
  Rect rect() const { return rect_; }
  /// Edges are clamped to 0..1.
  void SetRect(const Rect& r);
  /// Area drawn to in pixels of the target.
  Rect pixelRect() const;
  /// Sets rect from pixels of the current target.
  void SetPixelRect(const Rect& r);
  int pixelWidth() const;
  int pixelHeight() const;

  /// Image drawn to instead of the screen, or null for the screen.
  const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }
  /// Layers drawn (bit per layer).
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  /// Cameras with lower depth draw first.
  float depth() const { return depth_; }
  void SetDepth(float value) { depth_ = value; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { backgroundColor_ = c; }

  /// World to camera space (see the class comment).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  /// Camera space to clip space: x and y to -1..1 over the view, z from -1 at the near plane to
  /// 1 at the far plane after the divide by w (w = camera-space z when perspective, 1 when orthographic).
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  /// Ray from the near plane through the viewport point (z ignored): away from the camera position
  /// when perspective, along the camera's forward when orthographic.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

  void OnEnable() override;
  void OnDisable() override;

  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<Camera>& t);

 private:
  /// Pixel size of the target: the texture's, or the screen's.
  Vector2 targetSize() const;
  float effectiveFar() const;
  /// Half the view's height per unit of distance (perspective) or in world units (orthographic).
  float halfHeightScale() const;
  Vector3 CameraToViewport(const Vector3& local) const;
  Vector3 ViewportToCamera(const Vector3& viewport) const;

  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  float aspect_ = 0.0f;  // 0: from the pixel rect
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<RenderTexture> targetTexture_;
  int cullingMask_ = -1;
  float depth_ = 0.0f;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 0.0f};
};

}  // namespace engine
