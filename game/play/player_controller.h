#pragma once

#include <memory>

#include "engine/core/core.h"

namespace engine {
class Animator;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentControllerExtensions;
class EquipmentPassport;
class NPCBrevantInputs;
class PlayerAnimator;
class PlayerHealth;

/// The player avatar: gathers its parts once started. Nothing in the game starts it.
class PlayerController : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> _animator;
  /// The avatar's input state (its move vector).
  engine::Ref<NPCBrevantInputs> _input;
  engine::Ref<PlayerAnimator> _playerAnimator;
  engine::Ref<PlayerHealth> _playerHealth;
  engine::Ref<EquipmentControllerExtensions> controller;
  bool isInit = false;

  /// The item whose trigger the avatar stands in.
  static inline std::shared_ptr<EquipmentPassport> equipTrigger;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { equipTrigger.reset(); }

  /// Takes the equipment system's item operations and the parts on its object.
  void onStart();

  static void Reflect(engine::TypeBuilder<PlayerController>& t);
};

}  // namespace game
