#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"
#include "engine/math/bounds.h"

namespace engine {

class PhysicsWorld;
template <class T>
class TypeBuilder;
namespace detail {
struct ColliderRecord;
}

/// Kind of geometry a collider stands for.
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// Base of collision shapes. Without a rigid body on the object or an ancestor it is static.
class Collider : public Component {
 public:
  ~Collider() override;

  bool hasEnabledFlag() const override { return true; }
  bool enabled() const { return enabledSelf(); }
  void SetEnabled(bool value) { SetEnabledSelf(value); }

  /// A trigger reports overlaps instead of colliding.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);

  /// Name of the physics material.
  const std::string& material() const { return material_; }
  void SetMaterial(std::string name) { material_ = std::move(name); }
  float friction() const { return friction_; }
  void SetFriction(float value);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float value);

  /// The body this collider is part of, or null when static or not enabled.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the collider; empty at the transform when not enabled.
  Bounds bounds() const;
  /// The point of the collider nearest `point` (the point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  /// Casts a ray against this collider only.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  virtual ColliderShape shapeKind() const = 0;
  /// Backend state while the collider is simulated (opaque outside the physics library).
  detail::ColliderRecord* backendRecord() const { return record_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

  /// Stored fields, for content (see physics_registry.h).
  static void Reflect(TypeBuilder<Collider>& t);

 protected:
  Collider() = default;
  /// Rebuilds the shape at the next physics sync after a size change.
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld;
  friend class Physics;
  friend class CharacterController;
  detail::ColliderRecord* record_ = nullptr;
  bool isTrigger_ = false;
  std::string material_;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
};

/// A box of `size` around `center` (local space).
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(Vector3 center, Vector3 size) : center_(center), size_(size) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; MarkShapeDirty(); }
  Vector3 size() const { return size_; }
  void SetSize(Vector3 v) { size_ = v; MarkShapeDirty(); }
  ColliderShape shapeKind() const override { return ColliderShape::Box; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<BoxCollider>& t);

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one;
};

/// A ball of `radius` around `center` (local space).
class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(Vector3 center, float radius) : center_(center), radius_(radius) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; MarkShapeDirty(); }
  ColliderShape shapeKind() const override { return ColliderShape::Sphere; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<SphereCollider>& t);

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

/// A capsule of total `height` (caps included) along local axis `direction` (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(Vector3 center, float radius, float height, int direction = 1)
      : center_(center), radius_(radius), height_(height), direction_(direction) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; MarkShapeDirty(); }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; MarkShapeDirty(); }
  int direction() const { return direction_; }
  void SetDirection(int d) { direction_ = d < 0 || d > 2 ? 1 : d; MarkShapeDirty(); }
  ColliderShape shapeKind() const override { return ColliderShape::Capsule; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<CapsuleCollider>& t);

 protected:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// A triangle mesh: a static mesh when not convex, else its convex hull (bodies always use the hull).
class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  MeshCollider(std::vector<Vector3> vertices, std::vector<int> indices, bool convex = false)
      : vertices_(std::move(vertices)), indices_(std::move(indices)), convex_(convex) {}
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  /// Replaces the mesh: three indices a triangle.
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  bool convex() const { return convex_; }
  void SetConvex(bool value) { convex_ = value; MarkShapeDirty(); }
  ColliderShape shapeKind() const override { return ColliderShape::Mesh; }
  /// Stored fields, for content.
  static void Reflect(TypeBuilder<MeshCollider>& t);

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
  bool convex_ = false;
};

}  // namespace engine
