/*
 * Keeps a tree of local poses and derives world poses from them on demand. Setters write the local
 * fields and call MarkDirty, which flags the subtree; the next world read recomputes the cached
 * matrix and rotation, bringing the parent's up to date first. World-space setters convert their
 * input into the parent's frame and end in the local setters. Hierarchy edits keep parent_,
 * children_ and the world's root lists in agreement. SetParent then runs component callbacks,
 * which may destroy objects, so it holds Refs across them.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// A clean transform implies clean ancestors, because localToWorldMatrix cleans the parent before
// itself. The walk can therefore stop at a transform that is already dirty, while the counter
// still rises so that pose mirrors notice the change.
void Transform::MarkDirty() {
  ++changeCount_;
  hasChanged = true;
  if (worldDirty_) return;  // descendants are already dirty
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// Climbs only as far as the first clean ancestor, then caches the result in mutable fields. The
// world rotation is multiplied along separately, because a matrix with scale or skew in it no
// longer yields a plain rotation.
const Matrix4x4& Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      world_ = parent_->localToWorldMatrix() * local;
      worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
  }
  return world_;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quaternion Transform::rotation() const {
  localToWorldMatrix();
  return worldRotation_;
}

// Without skew, a scale of (2, 3, 4) makes the matrix R * S; removing R leaves S, whose diagonal
// reads 2, 3, 4. Terms off the diagonal are ignored.
Vector3 Transform::lossyScale() const {
  // Scale left after removing the world rotation from the world matrix.
  Matrix4x4 m = Matrix4x4::Rotate(rotation().normalized()).inverse() * localToWorldMatrix();
  return Vector3(m(0, 0), m(1, 1), m(2, 2));
}

void Transform::SetLocalPosition(const Vector3& v) {
  localPosition_ = v;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& v) {
  localScale_ = v;
  MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::SetPosition(const Vector3& v) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(v) : v);
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  if (!parent_) {
    SetLocalPositionAndRotation(p, q);
    return;
  }
  // Under a parent without shear the local position comes from the parent's axes (rotation times
  // scale), which is much cheaper than inverting its matrix; a sheared parent takes the inverse.
  const Matrix4x4& m = parent_->localToWorldMatrix();
  const Vector3 x(m.m[0], m.m[1], m.m[2]), y(m.m[4], m.m[5], m.m[6]), z(m.m[8], m.m[9], m.m[10]);
  const float xx = Vector3::Dot(x, x), yy = Vector3::Dot(y, y), zz = Vector3::Dot(z, z);
  const float xy = Vector3::Dot(x, y), xz = Vector3::Dot(x, z), yz = Vector3::Dot(y, z);
  // kTiny bounds a squared axis length and kShear a squared cosine, so axes count as perpendicular
  // up to a cosine of 1e-5.
  constexpr float kTiny = 1e-12f, kShear = 1e-10f;
  const Quaternion local = Quaternion::Inverse(parent_->rotation()) * q;
  // The negated greater-than tests also send NaN axes to the inverse path.
  if (!(xx > kTiny && yy > kTiny && zz > kTiny) || xy * xy > kShear * xx * yy || xz * xz > kShear * xx * zz ||
      yz * yz > kShear * yy * zz) {
    SetLocalPositionAndRotation(parent_->InverseTransformPoint(p), local);
    return;
  }
  // The axes still carry the parent's scale, and so does d, so dividing by the squared length
  // undoes both: with x = (2, 0, 0) and d = (6, 0, 0), 12 / 4 gives a local x of 3.
  const Vector3 d = p - m.GetPosition();
  SetLocalPositionAndRotation(Vector3(Vector3::Dot(x, d) / xx, Vector3::Dot(y, d) / yy, Vector3::Dot(z, d) / zz), local);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return localToWorldMatrix().inverse().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space space) {
  if (space == Space::World) {
    SetPosition(position() + delta);
  } else {
    // The delta is rotated but not scaled, so a step of 1 covers one world unit even on a scaled
    // object.
    SetPosition(position() + TransformDirection(delta));
  }
}

void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    Quaternion world = rotation();
    // Inverse(world) * q * world is q expressed in the object's own axes; multiplied by world it
    // comes to q * world, a turn about the world axes.
    SetRotation(world * (Quaternion::Inverse(world) * q * world));
  }
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation is kept.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

// Hierarchy -------------------------------------------------------------------

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("child index {} out of range on {}", index, name());
    return nullptr;
  }
  return children_[index];
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform. ".."
// climbs to the parent, and a step that finds nothing ends the walk with null. Among children of
// equal name the first wins.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    if (part == "..") {
      next = t->parent_;
    } else {
      for (Transform* c : t->children_)
        if (c->gameObject()->name() == part) {
          next = c;
          break;
        }
    }
    t = next;
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else {
    for (GameObject* g : gameObject()->scene().GetRootGameObjects()) roots.push_back(g->transform());
    list = &roots;
  }
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  // Removed first, so the index counts the other siblings: moving A to 1 in [A, B, C] leaves [B,
  // C] and then gives [B, A, C]. Clamping to the shortened size turns a too large index into an
  // append.
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

void Transform::DetachChildren() {
  // Copied because SetParent erases each child from children_ during the loop.
  std::vector<Transform*> kids = children_;
  for (Transform* k : kids) k->SetParent(nullptr, true);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::VisitDepthFirst(const std::function<void(Transform*)>& visit, bool activeOnly) {
  if (activeOnly && !gameObject()->activeInHierarchy()) return;
  visit(this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->VisitDepthFirst(visit, activeOnly);
}

void Transform::RemoveChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  // A parent going down itself takes its children with it and needs no notice.
  if (!gameObject()->destroyed_) NotifyChildrenChanged();
}

void Transform::NotifyChildrenChanged() {
  GameObject* go = gameObject();
  if (!go->activeInHierarchy()) return;
  Ref<GameObject> alive(go);
  // A callback may add or destroy components; walk by index and stop if the object goes.
  for (size_t i = 0; alive && i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->isActiveAndEnabled()) c->OnTransformChildrenChanged();
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Parenting under itself or a descendant would close a cycle and make the walks up the parent
  // chain endless.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("cannot parent {} under its own descendant {}", name(), parent->name());
    return;
  }
  World& world = World::Current();
  // The world pose must be read before parent_ changes, since it is derived through the old
  // parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  int sceneHandle = gameObject()->scene().handle;

  // A Ref rather than a raw pointer, because the callbacks below may destroy the old parent.
  Ref<Transform> oldParent(parent_);
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  } else {
    world.RemoveRoot(gameObject());
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else {
    world.AddRoot(gameObject(), sceneHandle);
  }

  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->InverseTransformPoint(wp);
      localRotation_ = (Quaternion::Inverse(parent->rotation()) * wr).normalized();
      Vector3 ps = parent->lossyScale();
      // No local scale can undo a zero parent axis, so 0 is stored instead of dividing; otherwise
      // a world scale of 2 under a parent scale of 4 gives 0.5.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      localScale_ = Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  worldDirty_ = false;  // force MarkDirty to walk the subtree
  MarkDirty();

  Ref<Transform> self(this);
  Ref<Transform> newParent(parent);
  VisitDepthFirst([](Transform* t) {
    for (size_t i = 0; i < t->gameObject()->components().size(); ++i)
      t->gameObject()->components()[i]->OnTransformParentChanged();
  });
  // Skipped if a callback has destroyed this transform, as gameObject() would then read a dead
  // object.
  if (self) gameObject()->RefreshActive();
  if (Transform* p = oldParent.Get()) p->NotifyChildrenChanged();
  if (Transform* p = newParent.Get()) p->NotifyChildrenChanged();
}

}  // namespace engine
