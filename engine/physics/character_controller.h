#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A capsule moved by sweeps instead of forces: slides along walls, climbs steps up to `stepOffset`
/// and stops at slopes steeper than `slopeLimit`. Other bodies collide with it as with a kinematic body.
class CharacterController final : public Collider {
 public:
  /// Moves by `motion` (world space) and reports which sides touched something.
  uint32_t Move(Vector3 motion);
  /// Walks at `speed` (horizontal part only) under gravity for one frame; returns isGrounded.
  bool SimpleMove(Vector3 speed);

  bool isGrounded() const { return (flags_ & kCollisionBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }
  /// Displacement of the last move divided by its time.
  Vector3 velocity() const { return velocity_; }

  /// Steepest walkable slope in degrees.
  float slopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float v) { slopeLimit_ = v; }
  /// Highest ledge climbed without jumping.
  float stepOffset() const { return stepOffset_; }
  void SetStepOffset(float v) { stepOffset_ = v < 0 ? 0 : v; }
  /// Gap kept between the capsule and what it touches.
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float v) { skinWidth_ = v; }
  /// Moves shorter than this are skipped.
  float minMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float v) { minMoveDistance_ = v; }
  float height() const { return height_; }
  void SetHeight(float v) { height_ = v; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void SetRadius(float v) { radius_ = v; MarkShapeDirty(); }
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; MarkShapeDirty(); }
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool v) { detectCollisions_ = v; }

  ColliderShape shapeKind() const override { return ColliderShape::Capsule; }
  /// Stored fields, for content (see physics_registry.h).
  static void Reflect(TypeBuilder<CharacterController>& t);

 private:
  float slopeLimit_ = 45, stepOffset_ = 0.3f, skinWidth_ = 0.08f, minMoveDistance_ = 0.001f;
  float height_ = 2, radius_ = 0.5f;
  Vector3 center_;
  bool detectCollisions_ = true;
  uint32_t flags_ = kCollisionNone;
  uint32_t lastFlags_ = kCollisionNone;
  Vector3 velocity_;
  float fallSpeed_ = 0;
};

}  // namespace engine
