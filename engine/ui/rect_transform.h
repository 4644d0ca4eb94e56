#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

template <class T>
class TypeBuilder;

class Camera;
class GameObject;

/// The box of a UI object: anchors into the parent's rect, a pivot, a position and a size.
/// It drives the object's Transform local position (x, y); z, rotation and scale stay the transform's.
class RectTransform final : public Component {
 public:
  /// Axis for size calls.
  enum class Axis { Horizontal = 0, Vertical = 1 };
  /// Edge of the parent rect for inset calls.
  enum class Edge { Left, Right, Top, Bottom };

  /// Creates a game object with a RectTransform under `parent`.
  static RectTransform* Create(std::string name, Transform* parent = nullptr, bool active = true);
  static RectTransform* Create(std::string name, RectTransform* parent, bool active = true);
  /// The object's RectTransform, added if it has none.
  static RectTransform* Of(GameObject* go);

  /// Anchor corners as fractions of the parent rect (0,0 bottom-left, 1,1 top-right).
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  /// Point the rect is placed and scaled around, as a fraction of its own size.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  /// Pivot position relative to the anchor reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 v);
  /// Size beyond the distance between the anchors.
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  /// Bottom-left and top-right corners relative to the anchor corners.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);

  /// The rect in local space: the pivot is the origin.
  Rect rect() const;
  /// Local corners: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  /// World corners in the same order.
  void GetWorldCorners(Vector3 corners[4]) const;
  /// Makes the rect `size` long on an axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Pins the rect to an edge of the parent, `inset` from it and `size` long (moves the anchors to that edge).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  /// The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  /// Re-places the transform from the current fields and the parent rect, and children after a resize.
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<RectTransform>& t);

 private:
  Vector2 ReferencePoint() const;
  // Takes over a local position someone else wrote into the transform since the last Refresh.
  void SyncFromTransform() const;
  void Changed();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  mutable Vector2 anchoredPosition_;
  mutable Vector2 lastWritten_;
  mutable Vector2 lastReference_;
  mutable bool written_ = false;
  Rect lastRect_{0.0f, 0.0f, -1.0f, -1.0f};
  Ref<Transform> lastParent_;
};

/// Conversions between screen points and UI rects.
class RectTransformUtility {
 public:
  /// Ray through a screen point: from the camera, or straight into the screen (+z) when `camera` is null.
  static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
  /// Where the screen point meets the rect's plane, in world space; false when the ray misses the plane.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector3& worldPoint);
  /// Same, in the rect's local space (pivot at the origin).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector2& localPoint);
  /// Whether the screen point falls inside the rect.
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* camera = nullptr);
  /// Screen position of a world point: through the camera, or x and y as they are when `camera` is null.
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
};

}  // namespace engine
