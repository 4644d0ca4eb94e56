#pragma once

#include <memory>

#include "engine/reflect/asset_ref.h"
#include "game/play/player_attacks.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A bow: shoots like a staff, and keeps a hidden arrow in the wielder's right hand.
class BowShooting : public PlayerAttacks {
 public:
  /// The arrow held in the hand.
  engine::AssetRef<engine::Template> arrowToDrawPref;
  /// Its instance under the hand's "ArrowContainer".
  engine::Ref<engine::GameObject> arrowToDraw;
  /// Launch speed when the record gives none.
  float speed = 500;

  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override;
  void VisualEffect(engine::Transform* target) override;

  static void Reflect(engine::TypeBuilder<BowShooting>& t);
};

}  // namespace game
