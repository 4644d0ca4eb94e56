/*
 * Tracks the enabled cameras of the current world and works out a camera's drawing area, matrices,
 * point conversions and rays. The matrices are rebuilt on every call from the transform, the lens
 * fields and the target size, so there is nothing to invalidate after a change. Points pass from
 * world through camera and viewport space to the screen, and back by the same steps reversed.
 * CameraToViewport, ViewportToCamera and projectionMatrix share halfHeightScale and aspect and
 * must stay in agreement.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/app/screen.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

/// Enabled cameras of a world, in enable order.
struct CameraList : WorldModule {
  explicit CameraList(World&) {}
  // Pointers are not owned. OnEnable adds a camera and OnDisable removes it, which keeps the list
  // free of disabled ones.
  std::vector<Camera*> cameras;
};

/// Divides without blowing up at zero (keeps the sign of `d`).
float SafeDivide(float n, float d) {
  constexpr float kTiny = 1e-7f;
  // signbit also tells -0.0 from 0.0, so -0.0 becomes -1e-7 and the result keeps its side.
  if (std::abs(d) < kTiny) d = std::signbit(d) ? -kTiny : kTiny;
  return n / d;
}

}  // namespace

Camera* Camera::main() {
  for (Camera* cam : allCameras())
    if (cam->CompareTag(kMainCameraTag)) return cam;
  return nullptr;
}

// Returns a copy, so a caller may enable or disable cameras while looping over it. Without a world
// or a list the result is empty.
std::vector<Camera*> Camera::allCameras() {
  World* world = World::CurrentOrNull();
  CameraList* list = world ? world->FindModule<CameraList>() : nullptr;
  return list ? list->cameras : std::vector<Camera*>{};
}

void Camera::OnEnable() { World::Current().Module<CameraList>().cameras.push_back(this); }

void Camera::OnDisable() {
  auto& cams = World::Current().Module<CameraList>().cameras;
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 0.01f, 179.0f); }

void Camera::SetNearClipPlane(float distance) { near_ = std::max(distance, 0.0001f); }

// far_ is stored as given, so it can lie before the near plane. With near 0.3 and far 0.1 this
// gives 0.301, which keeps f - n above zero in projectionMatrix.
float Camera::effectiveFar() const { return std::max(far_, near_ + 0.001f); }

Vector2 Camera::targetSize() const {
  if (targetTexture_) return {static_cast<float>(targetTexture_->width), static_cast<float>(targetTexture_->height)};
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Camera::SetRect(const Rect& r) {
  // Clamps edges, not the size: x = -0.25 with width 0.5 becomes 0 to 0.25. A negative width ends
  // up as zero.
  const float x0 = MathF::Clamp01(r.xMin()), y0 = MathF::Clamp01(r.yMin());
  const float x1 = MathF::Clamp01(r.xMax()), y1 = MathF::Clamp01(r.yMax());
  rect_ = Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

Rect Camera::pixelRect() const {
  const Vector2 size = targetSize();
  return {rect_.x * size.x, rect_.y * size.y, rect_.width * size.x, rect_.height * size.y};
}

void Camera::SetPixelRect(const Rect& r) {
  const Vector2 size = targetSize();
  // A target without area cannot turn pixels into fractions, so the current rect is kept.
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  SetRect({r.x / size.x, r.y / size.y, r.width / size.x, r.height / size.y});
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  // A fixed aspect wins; a rect without height gives 1 to avoid dividing by zero.
  if (aspect_ > 0.0f) return aspect_;
  const Rect px = pixelRect();
  return px.height > 0.0f ? px.width / px.height : 1.0f;
}

float Camera::halfHeightScale() const {
  return orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * MathF::Deg2Rad);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  // Uses unit scale, so camera-space distances stay in world units and a zero-scaled object still
  // has an invertible matrix.
  return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  const float n = near_, f = effectiveFar();
  const float h = halfHeightScale(), w = h * aspect();
  Matrix4x4 p;
  p(0, 0) = 1.0f / w;
  p(1, 1) = 1.0f / h;
  if (orthographic_) {
    p(2, 2) = 2.0f / (f - n);
    p(2, 3) = -(f + n) / (f - n);
    p(3, 3) = 1.0f;
  } else {
    // Example with n = 1 and f = 3: the two terms are 2 and -3. Depth 1 gives (2 - 3) / 1 = -1 and
    // depth 3 gives (6 - 3) / 3 = 1.
    p(2, 2) = (f + n) / (f - n);
    p(2, 3) = -2.0f * f * n / (f - n);
    p(3, 2) = 1.0f;
  }
  return p;
}

Vector3 Camera::CameraToViewport(const Vector3& local) const {
  const float h = halfHeightScale(), w = h * aspect();
  // A perspective view widens with depth, so x and y are divided by z; behind the camera z is
  // negative and both flip.
  const float depthScale = orthographic_ ? 1.0f : local.z;
  return {0.5f + 0.5f * SafeDivide(local.x, w * depthScale), 0.5f + 0.5f * SafeDivide(local.y, h * depthScale),
          local.z};
}

Vector3 Camera::ViewportToCamera(const Vector3& viewport) const {
  const float h = halfHeightScale(), w = h * aspect();
  // In perspective a viewport z of 0 collapses every x and y onto the camera position, so callers
  // must pass a real distance.
  const float depthScale = orthographic_ ? 1.0f : viewport.z;
  return {(2.0f * viewport.x - 1.0f) * w * depthScale, (2.0f * viewport.y - 1.0f) * h * depthScale, viewport.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  return CameraToViewport(worldToCameraMatrix().MultiplyPoint3x4(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToCamera(viewport));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const Rect px = pixelRect();
  return {SafeDivide(screen.x - px.x, px.width), SafeDivide(screen.y - px.y, px.height), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  const Rect px = pixelRect();
  return {px.x + viewport.x * px.width, px.y + viewport.y * px.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Matrix4x4 toWorld = cameraToWorldMatrix();
  // Replaces the point's z with the near distance, so the perspective direction below has length.
  const Vector3 onNear = toWorld.MultiplyPoint3x4(ViewportToCamera({viewport.x, viewport.y, near_}));
  if (orthographic_) return Ray(onNear, toWorld.MultiplyVector(Vector3::forward));
  return Ray(onNear, onNear - toWorld.GetPosition());
}

}  // namespace engine
