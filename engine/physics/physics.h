#pragma once

// Everything game code needs from physics: settings, queries, bodies, colliders, joints, the character mover.

#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

/// Physics queries and switches on the current world (the switches change its PhysicsSettings).
class Physics {
 public:
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static int defaultSolverIterations();
  static void SetDefaultSolverIterations(int n);
  static int defaultSolverVelocityIterations();
  static void SetDefaultSolverVelocityIterations(int n);
  static float sleepThreshold();
  static void SetSleepThreshold(float e);
  static float bounceThreshold();
  static void SetBounceThreshold(float v);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool v);
  /// When false the frame's physics step does nothing; Simulate still works.
  static bool autoSimulation();
  static void SetAutoSimulation(bool v);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool v);

  /// Steps the current world once by `step` seconds.
  static void Simulate(float step);
  /// Pushes moved transforms to the simulation now.
  static void SyncTransforms();

  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(Collider* a, Collider* b);

  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      TriggerPolicy qti = TriggerPolicy::UseGlobal);
  /// Every collider along the ray once, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            TriggerPolicy qti = TriggerPolicy::UseGlobal);
  /// Sweeps a sphere; colliders it overlaps at the start are not reported.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                         TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = kDefaultRaycastLayers,
                         TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                               TriggerPolicy qti = TriggerPolicy::UseGlobal);
  /// Sweeps a capsule whose cap centres are point1 and point2.
  static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                          TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                                TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = kAllLayers,
                                              TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::identity, int layerMask = kAllLayers,
                                           TriggerPolicy qti = TriggerPolicy::UseGlobal);
  static bool CheckSphere(Vector3 position, float radius, int layerMask = kDefaultRaycastLayers,
                          TriggerPolicy qti = TriggerPolicy::UseGlobal);
  /// Whether two colliders placed at the given poses overlap; if so the direction and distance that
  /// move A out of B.
  static bool ComputePenetration(const Collider* colliderA, Vector3 positionA, Quaternion rotationA,
                                 const Collider* colliderB, Vector3 positionB, Quaternion rotationB,
                                 Vector3& direction, float& distance);
  /// The point of `collider` placed at the pose nearest `point`.
  static Vector3 ClosestPoint(Vector3 point, const Collider* collider, Vector3 position, Quaternion rotation);

  static constexpr float kInfinity = 3.402823466e+38f;
};

}  // namespace engine
