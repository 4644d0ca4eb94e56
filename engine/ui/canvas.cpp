/*
 * Fits root screen-space canvases to the screen or a camera's view, and works out the scale factor
 * that sets how many canvas units fit there. CanvasScaler::Apply stores the factor first and then
 * calls UpdateRootRect, which reads it to set scale and size. Root and sorting lookups walk up the
 * transform parents on each call and count only enabled ancestors, so enabling or disabling one
 * changes the answers at once. World-space canvases keep their own placement.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/app/screen.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_module.h"

namespace engine {

namespace {
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  UpdateRootRect();
}

// Zero would break the division by scaleFactor_ in UpdateRootRect. The rect is not refitted here;
// the caller does that, as CanvasScaler::Apply does.
void Canvas::SetScaleFactor(float f) {
  if (f <= 0.0f) return;
  scaleFactor_ = f;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return false;
  }
  return true;
}

Canvas* Canvas::rootCanvas() const {
  // Overwritten at each enabled ancestor, so the last one found, the topmost, wins.
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) root = c;
  }
  return root;
}

const Canvas* Canvas::sortingCanvas() const {
  if (overrideSorting_) return this;
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    // The nearest enabled ancestor that overrides sorting or is the root ends the walk.
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled() && (c->overrideSorting_ || c->isRootCanvas())) return c;
  }
  return this;
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  switch (root->renderMode_) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera();
    case RenderMode::WorldSpace:
      return root->worldCamera() ? root->worldCamera() : Camera::main();
  }
  return nullptr;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

void Canvas::UpdateRootRect() {
  if (!gameObject() || !isActiveAndEnabled() || !isRootCanvas()) return;
  if (renderMode_ == RenderMode::WorldSpace) return;
  RectTransform* rt = rectTransform();
  Transform* t = transform();
  Camera* camera = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;

  Vector2 pixels(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  Vector3 position(pixels.x * 0.5f, pixels.y * 0.5f, 0.0f);
  Quaternion rotation = Quaternion::identity;
  float worldPerCanvasUnit = scaleFactor_;
  if (camera) {
    pixels = Vector2(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));
    const Transform* ct = camera->transform();
    rotation = ct->rotation();
    position = ct->position() + ct->forward() * planeDistance_;
    // World height visible at the plane. With orthographic size 5, 1000 pixels and a scale factor
    // of 2 it is 10, giving 10 * 2 / 1000 = 0.02 world units per canvas unit; the 500-unit-high
    // rect then spans exactly 10.
    const float worldHeight = camera->orthographic()
                                  ? 2.0f * camera->orthographicSize()
                                  : 2.0f * planeDistance_ * std::tan(camera->fieldOfView() * 0.5f * MathF::Deg2Rad);
    worldPerCanvasUnit = pixels.y > 0.0f ? worldHeight * scaleFactor_ / pixels.y : 1.0f;
  }

  const Vector3 scale(worldPerCanvasUnit, worldPerCanvasUnit, worldPerCanvasUnit);
  // Values are written only when they differ, so a repeated call with nothing changed skips these
  // setters.
  if (!SameVector(t->localScale(), scale)) t->SetLocalScale(scale);
  if (Quaternion::Angle(t->rotation(), rotation) > 1e-4f) t->SetRotation(rotation);
  if (!SameVector(t->position(), position)) t->SetPosition(position);

  const Vector2 size = pixels / scaleFactor_;
  if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot(Vector2(0.5f, 0.5f));
  if (rt->anchorMin() != Vector2::zero || rt->anchorMax() != Vector2::zero) rt->SetAnchors(Vector2::zero, Vector2::zero);
  if (rt->sizeDelta().x != size.x || rt->sizeDelta().y != size.y) rt->SetSizeDelta(size);
  rt->Refresh();
}

void Canvas::ForceUpdateCanvases() { UiModule::Get().UpdateCanvases(); }

void Canvas::OnEnable() {
  UiModule::Get().AddCanvas(this);
  RectTransform::Of(gameObject());
  UpdateRootRect();
}

void Canvas::OnDisable() {
  // Find can return null, and then there is no list to leave.
  if (UiModule* m = UiModule::Find()) m->RemoveCanvas(this);
}

// ---------------------------------------------------------------------------------------------------------------

void CanvasScaler::SetMatchWidthOrHeight(float v) { match_ = MathF::Clamp01(v); }

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize, float dpi) const {
  switch (mode_) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor_;
    case ScaleMode::ConstantPhysicalSize:
      return referenceDpi_ > 0.0f && dpi > 0.0f ? dpi / referenceDpi_ : 1.0f;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // Guards the divisions and logarithms below, which need positive sizes.
  if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f)
    return 1.0f;
  const float byWidth = screenSize.x / referenceResolution_.x;
  const float byHeight = screenSize.y / referenceResolution_.y;
  // For a 1080x1920 reference on a 1080x2400 screen the ratios are 1 and 1.25. Expand takes 1, so
  // the canvas grows to 1080x2400 units; Shrink takes 1.25, so it becomes 864x1920.
  switch (matchMode_) {
    case ScreenMatchMode::Expand:
      return MathF::Min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
      return MathF::Max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
  // match 0.5 give 2^0 = 1, where a plain average would give 1.25.
  const float logScale = MathF::Lerp(std::log2(byWidth), std::log2(byHeight), match_);
  return std::exp2(logScale);
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
  const Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  canvas->SetScaleFactor(ComputeScaleFactor(screen, Screen::dpi()));
  canvas->UpdateRootRect();
}

}  // namespace engine
