#pragma once

#include <memory>

#include "game/play/i_tool.h"

namespace game {

class EquipmentPassport;

/// Base of the hand-held tools: knows the live record of the weapon it belongs to. Not built yet.
class PlayerAttacks : public ITool {
 public:
  /// The weapon's own live item record, set when an NPC takes it.
  std::shared_ptr<EquipmentPassport> currentEquipment;
};

/// The bare hand's tool: punches. Not built yet.
class Hand : public PlayerAttacks {
 public:
  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override {
    (void)playerAnimator;
    (void)person;
  }
  void VisualEffect(engine::Transform* target) override {
    (void)target;
    NotBuilt("Hand::VisualEffect");
  }
};

}  // namespace game
