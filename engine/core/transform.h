#pragma once

#include <cstdint>

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

/// Reference frame of a Rotate or Translate call.
enum class Space { World, Self };

/// Position, rotation and scale of a game object, and its place in the hierarchy.
class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  /// Direct child with the name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();
  /// Whether this is `other` or one of its descendants.
  bool IsChildOf(const Transform* other) const;
  /// Visits this transform and its descendants depth first, root first.
  void VisitDepthFirst(const std::function<void(Transform*)>& visit, bool activeOnly = false);

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& v);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& v);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  /// World scale as far as a scale can express it (skew is lost).
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& v);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  void SetForward(const Vector3& v) { SetRotation(Quaternion::LookRotation(v)); }
  void SetUp(const Vector3& v) { SetRotation(Quaternion::FromToRotation(Vector3::up, v)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotation only.
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Rotation and scale, no translation.
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

  /// Set whenever the pose changes; cleared by whoever watches it.
  bool hasChanged = true;
  /// Grows whenever any transform anywhere changes, so a reader that mirrors poses (physics) can tell
  /// that nothing moved since it last looked.
  static uint64_t changeCount() { return changeCount_; }
  /// Counts a pose change that does not go through a transform (a kinematic body's MovePosition).
  static void NotePoseRequest() { ++changeCount_; }

 private:
  friend class GameObject;
  friend class World;
  Transform() = default;
  void MarkDirty();
  // Drops a child that is being destroyed and tells this object's components.
  void RemoveChild(Transform* child);
  // OnTransformChildrenChanged on this object's active and enabled components.
  void NotifyChildrenChanged();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_ = Vector3::zero;
  Quaternion localRotation_ = Quaternion::identity;
  static inline uint64_t changeCount_ = 0;
  Vector3 localScale_ = Vector3::one;
  mutable Matrix4x4 world_ = Matrix4x4::identity;
  mutable Quaternion worldRotation_ = Quaternion::identity;
  mutable bool worldDirty_ = true;
};

}  // namespace engine
