#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// How a force passed to a rigid body is applied.
enum class ForceMode {
  Force,           // continuous, uses mass (N)
  Acceleration,    // continuous, ignores mass (m/s^2)
  Impulse,         // instant, uses mass (N s)
  VelocityChange,  // instant, ignores mass (m/s)
};

/// Axes along which a rigid body may not move or turn (world axes).
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// How fast bodies are kept from tunnelling through thin colliders.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

/// Interpolation of the rendered pose between fixed steps (stored for the renderer).
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

/// Whether a query reports trigger colliders.
enum class TriggerPolicy { UseGlobal, Ignore, Collide };

/// Which sides of a character capsule touched something during a move.
enum CollisionFlags : uint32_t {
  kCollisionNone = 0,
  kCollisionSides = 1u << 0,
  kCollisionAbove = 1u << 1,
  kCollisionBelow = 1u << 2,
};

/// Every layer.
inline constexpr int kAllLayers = -1;
/// Default layer mask of queries: everything but "Ignore Raycast" (layer 2).
inline constexpr int kDefaultRaycastLayers = ~(1 << 2);

/// One hit of a ray or shape cast. The pointers are valid until something is destroyed.
struct RaycastHit {
  Vector3 point;
  /// Surface normal at the hit, unit length.
  Vector3 normal;
  /// Distance from the cast origin along the cast direction.
  float distance = 0;
  Collider* collider = nullptr;
  /// The body the collider is attached to, or null for a static collider.
  Rigidbody* rigidbody = nullptr;
  /// The body's transform, else the collider's.
  Transform* transform = nullptr;
  /// Triangle of a mesh collider, or -1.
  int triangleIndex = -1;
};

/// One point of contact between two colliders, as seen from `thisCollider`.
struct ContactPoint {
  Vector3 point;
  /// Points from the other collider towards this one.
  Vector3 normal;
  /// Negative when the colliders overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// A contact reported to a behaviour: everything is about the other side except `contacts`' thisCollider.
class Collision {
 public:
  /// The other collider.
  Collider* collider() const { return collider_; }
  /// The other collider's body, or null.
  Rigidbody* rigidbody() const { return rigidbody_; }
  GameObject* gameObject() const { return gameObject_; }
  /// The other body's transform, else the other collider's.
  Transform* transform() const { return transform_; }
  const std::vector<ContactPoint>& contacts() const { return contacts_; }
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  /// Contact `i`; an index out of range gives an empty point.
  ContactPoint GetContact(int i) const {
    return i >= 0 && i < contactCount() ? contacts_[static_cast<size_t>(i)] : ContactPoint{};
  }
  /// Velocity of the other side relative to this one at the contact.
  Vector3 relativeVelocity() const { return relativeVelocity_; }
  /// Total impulse the solver applied to this side during the step.
  Vector3 impulse() const { return impulse_; }

 private:
  friend class PhysicsWorld;
  Collider* collider_ = nullptr;
  Rigidbody* rigidbody_ = nullptr;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<ContactPoint> contacts_;
  Vector3 relativeVelocity_;
  Vector3 impulse_;
};

}  // namespace engine
