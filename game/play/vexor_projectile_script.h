#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Template;
class Rigidbody;
class SphereCollider;
struct RaycastHit;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// A flying shot: sweeps a sphere along its velocity every physics step, and on contact places its
/// impact effect, lets its trails fade in place and hands the collider it met to the hit router.
class VexorProjectileScript : public engine::Behaviour {
 public:
  /// Impact effect.
  engine::AssetRef<engine::Template> impactParticle;
  /// Flight effect; its instance becomes a child of the projectile at start-up.
  engine::AssetRef<engine::Template> projectileParticle;
  /// Muzzle flash, may be empty.
  engine::AssetRef<engine::Template> muzzleParticle;
  /// Sweep radius when the projectile has no sphere collider.
  float colliderRadius = 1;
  /// How far the projectile is set off the surface along the hit normal (0 to 1).
  float collideOffset = 0.15f;
  /// Lifetime without a hit, in seconds.
  float maxFlyingTime = 5;
  /// Game time of the start-up step.
  float startFlyingTime = 0;
  /// The object's rigid body (orientation) and the same body (sweep).
  engine::Ref<engine::Rigidbody> rigidBody;
  engine::Ref<engine::Rigidbody> transformRigidbody;
  /// Source of the sweep radius, may be empty.
  engine::Ref<engine::SphereCollider> sphereCollider;
  /// The record of the weapon that fired, set by the firing code.
  std::shared_ptr<EquipmentPassport> currentWeapon;
  /// Start-up step done.
  bool isInit = false;
  /// The flight effect's instance.
  engine::Ref<engine::GameObject> projectileParticleInstance;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  /// Start-up step, once: flight effect, muzzle flash, cached body and collider, start time.
  void Init();
  /// Local scale of the flight effect's instance.
  void SetScale(engine::Vector3 scale);

  /// A camera shot: the template made at `origin`, turned to `target`, pushed along its forward by
  /// `force`, armed with `weapon`, started and shrunk to a quarter. None when the template makes nothing.
  static VexorProjectileScript* Launch(const std::shared_ptr<engine::Template>& tmpl,
                                       const std::shared_ptr<EquipmentPassport>& weapon, engine::Vector3 origin,
                                       engine::Vector3 target, float force);

  static void Reflect(engine::TypeBuilder<VexorProjectileScript>& t);

 private:
  void OnHit(const engine::RaycastHit& hit);
  bool Sweep(engine::Vector3 from, float radius, engine::Vector3 direction, float length, engine::RaycastHit& hit) const;

  // Set once the projectile has hit or expired, so later steps of the same frame do nothing.
  bool finished_ = false;
  // Where the shot was made, and whether the stretch flown from there before the first sweep is covered.
  engine::Vector3 spawnedAt_;
  bool sweptOnce_ = false;
};

}  // namespace game
