/*
 * Finds a graphic's canvas, hit-tests its rectangle, and manages an image's sprite, size and drawn
 * area. Changing the sprite queues a layout, because the image reports the sprite's size as its
 * preferred size.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

Canvas* Graphic::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* camera) const {
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, camera);
}

void Graphic::SetLayoutDirty() {
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) LayoutPass::MarkForRebuild(rt);
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  spriteAsset_ = AssetRef<Sprite>(sprite_, {});
  SetLayoutDirty();
}

void Image::Awake() {
  // With no stored asset, a sprite that is already set stays in place.
  if (!spriteAsset_.empty()) sprite_ = spriteAsset_.Get();
}

void Image::SetFillAmount(float v) { fillAmount_ = MathF::Clamp01(v); }

void Image::SetNativeSize() {
  if (!sprite_) return;
  RectTransform* rt = rectTransform();
  // With both anchors at one point, the size delta is the whole size and no longer depends on the
  // parent.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(sprite_->rect.size());
}

Rect Image::drawnRect() const {
  Rect r = rectTransform()->rect();
  if (!preserveAspect_ || !sprite_ || sprite_->rect.width <= 0.0f || sprite_->rect.height <= 0.0f ||
      r.width <= 0.0f || r.height <= 0.0f)
    return r;
  const float spriteAspect = sprite_->rect.width / sprite_->rect.height;
  const float rectAspect = r.width / r.height;
  const Vector2 pivot = rectTransform()->pivot();
  // A 200x100 sprite in a 100x100 rect has aspect 2 against 1, so its height becomes 50. A pivot y
  // of 0.5 then moves it up by 25.
  if (spriteAspect > rectAspect) {
    const float h = r.width / spriteAspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    const float w = r.height * spriteAspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

}  // namespace engine
