/*
 * Turns collider settings into Bullet shapes and passes changes on to the physics backend.
 * Enabling a collider registers it; from then on record_ links it to its backend state, and
 * setters act through that link. Size changes only mark the shape dirty for a later sync, while
 * friction and bounciness reach an existing Bullet object at once. Without a record the setters
 * just store their values.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace detail {

namespace {
Vector3 Abs(Vector3 v) { return Vector3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }
constexpr float kPi = 3.14159265f;
}  // namespace

// Clears the dirty flag and records the scale first, then builds by kind. Sizes use the absolute
// scale, while centres and mesh vertices use the signed one, so mirroring is kept. Every branch
// must leave a shape behind, since the end of the function dereferences it.
float BuildShape(ColliderRecord& rec, Vector3 scale, bool forBody) {
  Collider* c = rec.collider;
  const Vector3 s = Abs(scale);
  // The shape goes before the mesh array because a triangle mesh shape points into that array.
  rec.shape.reset();
  rec.meshArray.reset();
  rec.builtScale = scale;
  rec.scaleChecked = false;
  rec.shapeDirty = false;
  rec.shapeInTransform.setIdentity();
  float volume = 0;
  Vector3 center;
  auto capsule = [&](Vector3 ctr, float radius, float height, int dir) {
    center = ctr;
    float other = 0;
    // The radius follows the larger scale of the two axes across the capsule, which keeps its
    // cross-section round.
    for (int k = 0; k < 3; ++k)
      if (k != dir) other = std::max(other, s[k]);
    const float r = std::max(1e-4f, std::abs(radius) * other);
    const float h = std::abs(height) * s[dir];
    const float cyl = h - 2 * r;
    // With no cylinder left between the caps a sphere stands in: radius 0.5 and height 1 give cyl
    // 0, while height 2 gives cyl 1.
    if (cyl <= 1e-4f) {
      rec.shape = std::make_unique<btSphereShape>(r);
      volume = 4.0f / 3.0f * kPi * r * r * r;
    } else {
      if (dir == 0) rec.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (dir == 2) rec.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else rec.shape = std::make_unique<btCapsuleShape>(r, cyl);
      volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
    }
  };
  // Must come before the switch: a CharacterController also reports Capsule as its kind but is not
  // a CapsuleCollider, so the cast there would be invalid.
  if (auto* cc = dynamic_cast<CharacterController*>(c)) {
    capsule(cc->center(), cc->radius(), cc->height(), 1);
  } else {
    switch (c->shapeKind()) {
      case ColliderShape::Box: {
        auto* b = static_cast<BoxCollider*>(c);
        center = b->center();
        const Vector3 half = Vector3::Max(Vector3::Scale(Abs(b->size()), s) * 0.5f, Vector3(1e-4f, 1e-4f, 1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Keeps the margin small against thin boxes: a smallest half extent of 0.1 gives 0.02, and
        // 0.5 is capped at 0.04.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        rec.shape = std::move(box);
        volume = 8 * half.x * half.y * half.z;
        break;
      }
      case ColliderShape::Sphere: {
        auto* sp = static_cast<SphereCollider*>(c);
        center = sp->center();
        // A sphere can't be stretched, so the largest axis scale sets its radius: radius 0.5 at
        // scale (1, 3, 2) becomes 1.5.
        const float r = std::max(1e-4f, std::abs(sp->radius()) * std::max({s.x, s.y, s.z}));
        rec.shape = std::make_unique<btSphereShape>(r);
        volume = 4.0f / 3.0f * kPi * r * r * r;
        break;
      }
      case ColliderShape::Capsule: {
        auto* cap = static_cast<CapsuleCollider*>(c);
        capsule(cap->center(), cap->radius(), cap->height(), cap->direction());
        break;
      }
      case ColliderShape::Mesh: {
        auto* mc = static_cast<MeshCollider*>(c);
        const auto& verts = mc->vertices();
        const auto& idx = mc->indices();
        btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        rec.meshVertices.clear();
        for (const Vector3& v : verts) {
          const btVector3 p = ToBt(Vector3::Scale(v, scale));
          lo.setMin(p);
          hi.setMax(p);
          rec.meshVertices.insert(rec.meshVertices.end(), {p.x(), p.y(), p.z()});
        }
        if (!verts.empty()) {
          const btVector3 e = hi - lo;
          // Volume of the bounding box, an upper estimate for the mesh; the floor keeps a flat
          // mesh above zero.
          volume = std::max(1e-9f, e.x() * e.y() * e.z());
        }
        const bool valid = !verts.empty() && idx.size() >= 3 &&
                           std::all_of(idx.begin(), idx.end(), [&](int i) { return i >= 0 && i < static_cast<int>(verts.size()); });
        // An entirely empty mesh gets the empty shape silently; vertices without a full triangle,
        // or an index out of range, are logged too.
        if (!valid) {
          if (!verts.empty() || !idx.empty()) Log::Error("mesh collider on {} has bad indices", c->name());
          rec.shape = std::make_unique<btEmptyShape>();
        } else if (mc->convex() || forBody) {
          if (!mc->convex() && forBody)
            Log::Warning("non-convex mesh collider on body {} uses its convex hull", c->name());
          // Bullet copies the hull points, so this shape doesn't depend on meshVertices
          // afterwards.
          auto hull = std::make_unique<btConvexHullShape>(rec.meshVertices.data(), static_cast<int>(verts.size()),
                                                          static_cast<int>(3 * sizeof(btScalar)));
          hull->setMargin(0.01f);
          hull->optimizeConvexHull();
          rec.shape = std::move(hull);
        } else {
          // Drops an incomplete last triangle: 8 indices become 6. Bullet reads these indices and
          // the vertices in place, so both vectors in the record must stay untouched while the
          // shape lives.
          rec.meshIndices.assign(idx.begin(), idx.begin() + static_cast<long>(idx.size() / 3 * 3));
          rec.meshArray = std::make_unique<btTriangleIndexVertexArray>(
              static_cast<int>(rec.meshIndices.size() / 3), rec.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
              static_cast<int>(verts.size()), rec.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
          rec.shape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), true);
        }
        break;
      }
    }
  }
  // The signed scale moves the centre to the mirrored side: x 1 at scale -2 becomes -2.
  rec.shapeInTransform.setOrigin(ToBt(Vector3::Scale(center, scale)));
  rec.shape->setUserPointer(&rec);
  return volume;
}

btTransform ShapeWorldPose(const ColliderRecord& rec) { return PoseOf(rec.collider->transform()) * rec.shapeInTransform; }

}  // namespace detail

Collider::~Collider() {
  // FindImpl doesn't create a backend, so destroying a collider can't bring one up just to
  // unregister from it.
  if (record_)
    if (auto* impl = FindImpl()) impl->RemoveCollider(this);
}

void Collider::OnEnable() { CurrentImpl().AddCollider(this); }

void Collider::OnDisable() {
  if (record_)
    if (auto* impl = FindImpl()) impl->RemoveCollider(this);
}

// A new parent can put the collider under another body or under none, so its attachment is worked
// out again.
void Collider::OnTransformParentChanged() {
  if (record_)
    if (auto* impl = FindImpl()) impl->Reattach(*record_);
}

void Collider::SetIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  if (record_)
    if (auto* impl = FindImpl()) impl->Reattach(*record_);
}

// Marks the owner as well as the shape, because the shape may be one child of a body's compound.
void Collider::MarkShapeDirty() {
  if (!record_) return;
  record_->shapeDirty = true;
  if (auto* impl = FindImpl())
    if (record_->owner) impl->MarkDirty(*record_->owner);
}

void Collider::SetFriction(float value) {
  friction_ = value;
  if (record_ && record_->owner && record_->owner->object) {
    // A body's colliders share one Bullet object, so the body's settings are reapplied as a whole.
    // A static collider or trigger has its own object and takes the value directly.
    if (record_->owner->body && record_->owner->kind == OwnerKind::Body) {
      if (auto* impl = FindImpl()) impl->ApplyBodySettings(*record_->owner->body);
    } else {
      record_->owner->object->setFriction(value);
    }
  }
}

void Collider::SetBounciness(float value) {
  bounciness_ = value;
  if (record_ && record_->owner && record_->owner->object) {
    if (record_->owner->body && record_->owner->kind == OwnerKind::Body) {
      if (auto* impl = FindImpl()) impl->ApplyBodySettings(*record_->owner->body);
    } else {
      record_->owner->object->setRestitution(value);
    }
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  return record_ && record_->attached ? record_->attached->rb : nullptr;
}

Bounds Collider::bounds() const {
  // Brings a missing or outdated shape up to date first. The shape is checked again afterwards, as
  // there may still be none.
  if (record_ && (!record_->shape || record_->shapeDirty))
    if (auto* impl = FindImpl()) impl->self.Sync(false);
  if (!record_ || !record_->shape) return Bounds(transform()->position(), Vector3::zero);
  btVector3 lo, hi;
  // The pose is read from the transform now, so the box follows a move made since the last sync; a
  // scale change waits for the rebuild.
  record_->shape->getAabb(ShapeWorldPose(*record_), lo, hi);
  Bounds b;
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  return Physics::ClosestPoint(point, this, transform()->position(), transform()->rotation());
}

// Indices aren't checked here. BuildShape does that later, so a bad mesh shows up as a logged
// error and an empty shape.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  MarkShapeDirty();
}

}  // namespace engine
