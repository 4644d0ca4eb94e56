/*
 * Starts the shared SingleShot routine for an attack while the object is active, passing the
 * address of the staff's own speed so that a value taken from the weapon's record is kept for
 * later shots.
 */
#include "game/play/magic_staff.h"

#include "engine/reflect/type_builder.h"

namespace game {

void MagicStaff::Init(PlayerAnimator* driver, std::shared_ptr<EquipmentPassport>) { playerAnimator = driver; }

void MagicStaff::VisualEffect(engine::Transform* target) {
  if (!gameObject()->activeInHierarchy()) return;
  StartCoroutine(SingleShot(target, &speed));
}

void MagicStaff::Reflect(engine::TypeBuilder<MagicStaff>& t) {
  t.Field("spawnPosition", &MagicStaff::spawnPosition)
      .Field("speed", &MagicStaff::speed)
      .Field("spawnEffects", &MagicStaff::spawnEffects);
}

}  // namespace game
