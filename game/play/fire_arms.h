#pragma once

#include <memory>

#include "game/play/player_attacks.h"

namespace engine {
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A fire arm: a burst of the record's `healthAmount` shots 0.1 s apart from a fixed muzzle point,
/// flashing while it fires.
class FireArms : public PlayerAttacks {
 public:
  /// Muzzle flash.
  engine::Ref<engine::ParticleSystem> particleSystem;
  /// Launch speed when the record gives none.
  float speed = 1000;

  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override;
  void VisualEffect(engine::Transform* target) override;

  static void Reflect(engine::TypeBuilder<FireArms>& t);

 private:
  engine::Routine Burst(engine::Ref<engine::Transform> target);
  /// One shot from `muzzle` towards `aim`; false when the template is missing.
  bool Fire(engine::Vector3 muzzle, engine::Vector3 aim);
};

}  // namespace game
