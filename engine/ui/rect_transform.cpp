/*
 * Turns anchors, pivot, size delta and anchored position into a local position on the Transform
 * and a rect measured from the pivot. Each setter first syncs, so that a position written straight
 * to the Transform is not lost, then changes its fields and calls Changed, which refreshes and
 * queues a layout. Refresh writes x and y, remembers what it wrote, and recurses into child rects
 * when its own rect came out different.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/layout.h"

namespace engine {

RectTransform* RectTransform::Create(std::string name, Transform* parent, bool active) {
  GameObject* go = GameObject::Create(std::move(name), parent, active);
  return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::Create(std::string name, RectTransform* parent, bool active) {
  return Create(std::move(name), parent ? parent->transform() : nullptr, active);
}

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  SyncFromTransform();
  anchorMin_ = v;
  Changed();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  SyncFromTransform();
  anchorMax_ = v;
  Changed();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  SyncFromTransform();
  anchorMin_ = min;
  anchorMax_ = max;
  Changed();
}

void RectTransform::SetPivot(Vector2 v) {
  SyncFromTransform();
  pivot_ = v;
  Changed();
}

Vector2 RectTransform::anchoredPosition() const {
  SyncFromTransform();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  SyncFromTransform();
  anchoredPosition_ = v;
  Changed();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  SyncFromTransform();
  sizeDelta_ = v;
  Changed();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  SyncFromTransform();
  // The opposite corner must stay put, so part of the shift, weighted by the pivot, moves the
  // position. With size delta 100, pivot 0.5 and position 0, moving the min offset from -50 to -30
  // gives shift 20, size delta 80 and position 10, and the max offset is still 50.
  const Vector2 shift = v - offsetMin();
  sizeDelta_ -= shift;
  anchoredPosition_ += Vector2::Scale(shift, Vector2::one - pivot_);
  Changed();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  SyncFromTransform();
  const Vector2 shift = v - offsetMax();
  sizeDelta_ += shift;
  anchoredPosition_ += Vector2::Scale(shift, pivot_);
  Changed();
}

// Computed up the parent chain on each call, not cached. With parent width 200, anchors 0 to 1 and
// size delta -20 the width is 180; pivot 0.5 then puts xMin at -90.
Rect RectTransform::rect() const {
  const RectTransform* parent = parentRect();
  const Vector2 parentSize = parent ? parent->rect().size() : Vector2::zero;
  const Vector2 size = Vector2::Scale(anchorMax_ - anchorMin_, parentSize) + sizeDelta_;
  return Rect(-Vector2::Scale(pivot_, size), size);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  const Rect r = rect();
  corners[0] = Vector3(r.xMin(), r.yMin(), 0.0f);
  corners[1] = Vector3(r.xMin(), r.yMax(), 0.0f);
  corners[2] = Vector3(r.xMax(), r.yMax(), 0.0f);
  corners[3] = Vector3(r.xMax(), r.yMin(), 0.0f);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  for (int i = 0; i < 4; ++i) corners[i] = transform()->TransformPoint(corners[i]);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  SyncFromTransform();
  const int i = static_cast<int>(axis);
  const RectTransform* parent = parentRect();
  const float parentSize = parent ? parent->rect().size()[i] : 0.0f;
  // Solves rect() for the size delta: a wanted width of 150 in a 200 wide parent with anchors 0.25
  // to 0.75 stores 50.
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  Changed();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  SyncFromTransform();
  const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool farEdge = edge == Edge::Top || edge == Edge::Right;
  const float anchor = farEdge ? 1.0f : 0.0f;
  anchorMin_[i] = anchor;
  anchorMax_[i] = anchor;
  sizeDelta_[i] = size;
  // Both anchors now sit on one edge, so the size no longer depends on the parent. Right edge,
  // inset 10, size 40 and pivot 0.5 give -30: the pivot lies 30 left of the parent's right edge.
  anchoredPosition_[i] = farEdge ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
  Changed();
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ReferencePoint() const {
  const RectTransform* parent = parentRect();
  if (!parent) return Vector2::zero;
  const Rect pr = parent->rect();
  // With unequal anchors the pivot picks the point between them: anchors 0 and 1 with pivot 0.25
  // in a parent spanning -100 to 100 give -50.
  const Vector2 anchorPoint = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return pr.min() + Vector2::Scale(anchorPoint, pr.size());
}

void RectTransform::SyncFromTransform() const {
  // Until the first Refresh there is no written position to compare with.
  if (!written_) return;
  const Vector3& local = transform()->localPosition();
  if (local.x != lastWritten_.x || local.y != lastWritten_.y) {
    // Uses the reference from the last write, since the parent's rect may have changed after it.
    anchoredPosition_ = Vector2(local.x, local.y) - lastReference_;
    lastWritten_ = Vector2(local.x, local.y);
  }
}

void RectTransform::Refresh() {
  SyncFromTransform();
  const Vector2 ref = ReferencePoint();
  Vector3 local = transform()->localPosition();
  local.x = ref.x + anchoredPosition_.x;
  local.y = ref.y + anchoredPosition_.y;
  written_ = true;
  lastWritten_ = Vector2(local.x, local.y);
  lastReference_ = ref;
  lastParent_ = transform()->parent();
  const Vector3& current = transform()->localPosition();
  if (local.x != current.x || local.y != current.y) transform()->SetLocalPosition(local);

  const Rect r = rect();
  // The rect is relative to the pivot, so a pure move leaves it equal and the recursion stops;
  // children take only this rect from their parent.
  if (r != lastRect_) {
    lastRect_ = r;
    for (Transform* child : transform()->children())
      if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) rt->Refresh();
  }
}

void RectTransform::Changed() {
  Refresh();
  LayoutPass::MarkForRebuild(this);
}

void RectTransform::Awake() { Refresh(); }

void RectTransform::OnEnable() { LayoutPass::MarkForRebuild(this); }

void RectTransform::OnDisable() {
  // The parent's layout loses a child.
  if (RectTransform* parent = parentRect()) LayoutPass::MarkForRebuild(parent);
}

void RectTransform::OnTransformParentChanged() {
  // Must run before Refresh, whose sync would subtract the old parent's reference. With a new
  // reference of -100 and a local x of 30, the anchored x becomes 130.
  if (written_ && transform()->parent() != lastParent_.Get()) {
    const Vector3& local = transform()->localPosition();
    if (local.x != lastWritten_.x || local.y != lastWritten_.y) {
      // The world position was kept: read the anchored position back against the new parent.
      anchoredPosition_ = Vector2(local.x, local.y) - ReferencePoint();
      lastWritten_ = Vector2(local.x, local.y);
      lastReference_ = ReferencePoint();
    }
    // The former parent's layout has one child fewer; Refresh below overwrites lastParent_, so
    // this has to come first.
    if (Transform* old = lastParent_.Get())
      if (auto* oldRect = old->gameObject()->GetComponent<RectTransform>()) LayoutPass::MarkForRebuild(oldRect);
  }
  Refresh();
  LayoutPass::MarkForRebuild(this);
}

// ---------------------------------------------------------------------------------------------------------------

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
  if (camera) return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  // Without a camera, screen coordinates are taken as world x and y, and the ray runs along +z
  // from far in front.
  return Ray(Vector3(screenPoint.x, screenPoint.y, -10000.0f), Vector3::forward);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
  worldPoint = Vector3::zero;
  if (!rect) return false;
  const Ray ray = ScreenPointToRay(camera, screenPoint);
  const Transform* t = rect->transform();
  const Vector3 normal = t->rotation() * Vector3::back;
  const float denom = Vector3::Dot(ray.direction, normal);
  if (std::fabs(denom) < 1e-6f) return false;
  // The normal's sign cancels in this quotient, so a rect facing away can be hit as well.
  const float distance = Vector3::Dot(t->position() - ray.origin, normal) / denom;
  if (distance < 0.0f) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
  localPoint = Vector2::zero;
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  localPoint = Vector2(rect->transform()->InverseTransformPoint(world));
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  // Both the point and the rect are measured from the pivot in local space, so they compare
  // directly.
  return rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
  if (!camera) return Vector2(worldPoint.x, worldPoint.y);
  return Vector2(camera->WorldToScreenPoint(worldPoint));
}

}  // namespace engine
