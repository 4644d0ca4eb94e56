/*
 * Gathers the avatar's parts from its own object, and the item operations from the equipment
 * system, in one onStart call that sets isInit last. The lookups are independent: a missing part
 * does not stop the others or the start.
 */
#include "game/play/player_controller.h"

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_system.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/player_animator.h"
#include "game/play/player_health.h"

namespace game {

void PlayerController::onStart() {
  if (EquipmentSystem* system = EquipmentSystem::Instance.Get()) controller = system->equipmentControllerExt;
  _animator = GetComponent<engine::Animator>();
  _input = GetComponent<NPCBrevantInputs>();
  _playerAnimator = GetComponent<PlayerAnimator>();
  _playerHealth = GetComponent<PlayerHealth>();
  isInit = true;
}

void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
  t.Field("isInit", &PlayerController::isInit);
}

}  // namespace game
