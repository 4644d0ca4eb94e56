#pragma once

#include <memory>

#include "game/play/player_attacks.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A magic staff: one live projectile, re-aimed and pushed again by each attack while it flies.
class MagicStaff : public PlayerAttacks {
 public:
  /// Launch speed when the record gives none.
  float speed = 500;

  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override;
  void VisualEffect(engine::Transform* target) override;

  static void Reflect(engine::TypeBuilder<MagicStaff>& t);
};

}  // namespace game
