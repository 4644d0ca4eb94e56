#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/reflect/asset_ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {

template <class T>
class TypeBuilder;

class Camera;
class Canvas;

/// Something drawn on a canvas; with raycastTarget it is what pointers hit.
class Graphic : public ToggleableComponent {
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  /// Whether pointers hit this graphic.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }
  /// The object's RectTransform (added if missing).
  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
  /// The nearest enabled canvas above (or on) the object, or null.
  Canvas* canvas() const;
  /// Whether the screen point hits the graphic's rect, seen through `camera` (null: overlay).
  virtual bool Raycast(Vector2 screenPoint, const Camera* camera) const;
  /// Queues the layout that contains this graphic.
  void SetLayoutDirty();

  void OnEnable() override { SetLayoutDirty(); }
  void OnDisable() override { SetLayoutDirty(); }
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Graphic>& t);

 private:
  Color color_ = Color::white;
  bool raycastTarget_ = true;
};

/// A sprite, whole, nine-sliced, tiled or partly filled (progress bars, cooldowns, the spin wheel).
class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  /// Share shown when Filled; clamped to 0..1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v) { fillClockwise_ = v; }
  /// Edge or corner the fill starts from (meaning depends on the method).
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int v) { fillOrigin_ = v; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v) { preserveAspect_ = v; }
  /// Sizes the rect to the sprite's pixel size.
  void SetNativeSize();
  /// The area the sprite is drawn in, in local space: the rect, shrunk to the sprite's aspect when preserveAspect.
  Rect drawnRect() const;

  float preferredWidth() const override { return sprite_ ? sprite_->rect.width : 0.0f; }
  float preferredHeight() const override { return sprite_ ? sprite_->rect.height : 0.0f; }

  /// Takes the stored sprite (a resource path from content, or the sprite of the original of a copy).
  void Awake() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Image>& t);

 private:
  std::shared_ptr<Sprite> sprite_;
  /// The sprite as stored: loaded by path on Awake, or holding sprite_ so copies share it.
  AssetRef<Sprite> spriteAsset_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  bool preserveAspect_ = false;
};

/// A texture (or a part of it) drawn as is; render-texture previews.
class RawImage : public Graphic {
 public:
  const std::string& texture() const { return texture_; }
  void SetTexture(std::string name) { texture_ = std::move(name); }
  /// Part of the texture shown, in 0..1 texture coordinates.
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect r) { uvRect_ = r; }
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<RawImage>& t);

 private:
  std::string texture_;
  Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
