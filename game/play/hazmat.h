#pragma once

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The toilet creature's gun: bursts of ten small fire bullets 0.1 s apart from its moving muzzle.
class Hazmat : public engine::Behaviour {
 public:
  /// The last bullet.
  engine::Ref<engine::GameObject> attackEffect;
  /// Muzzle; the bullets leave from where it is at each shot.
  engine::Ref<engine::Transform> spawnPosition;
  /// Muzzle flash.
  engine::Ref<engine::ParticleSystem> particleSystem;
  /// Aim object, made before the first frame and removed when the gun is disabled.
  engine::Ref<engine::GameObject> targetGO;

  static constexpr const char* kBullet = "BulletSmallFireOBJ";
  static constexpr int kShots = 10;

  void Start() override;
  void OnDisable() override;

  /// A burst towards `target`'s random intact bone (its raised position when none is left); a null
  /// target keeps the previous aim. The caller starts it on its own object.
  engine::Routine Shoot(engine::Ref<engine::Transform> target);

  static void Reflect(engine::TypeBuilder<Hazmat>& t);

 private:
  bool Fire();
};

}  // namespace game
