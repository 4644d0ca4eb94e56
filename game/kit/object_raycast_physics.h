#pragma once

#include "engine/physics/physics_types.h"
#include "game/kit/object_collision_physics.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Where the ray source casts from.
enum class CastMode { Default = 0, TrackDeltaPosition = 1 };
/// How a hit marker is turned at the hit.
enum class HitDirectionMode { SameAsTransform = 0, AlongsideNormal = 1, Reflect = 2 };

/// Casts every physics step and holds at most one contact: the collider the cast hits.
class ObjectRaycastPhysics : public ObjectCollisionPhysics {
 public:
  int Mask = engine::kAllLayers;
  engine::TriggerPolicy TriggerOption = engine::TriggerPolicy::UseGlobal;
  /// Above 0 the cast is a sphere of this radius.
  float Thickness = 0;
  float MaxDistance = 50;
  CastMode Mode = CastMode::Default;
  /// Optional marker placed at the hit.
  engine::Ref<engine::Transform> HitShot;
  HitDirectionMode DirectionMode = HitDirectionMode::SameAsTransform;
  engine::Vector3 LastPosition;
  /// The latest cast result; its collider is null when nothing was hit.
  engine::RaycastHit hit;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  /// The hit distance while something is hit, else MaxDistance.
  float Distance() const { return hit.collider ? hit.distance : MaxDistance; }

  static void Reflect(engine::TypeBuilder<ObjectRaycastPhysics>& t);

 private:
  void PlaceHitShot();
};

}  // namespace game
