/*
 * Puts a hidden arrow under the wielder's right hand and starts the inherited SingleShot coroutine
 * for each shot. Init has to find the animator, the hand bone and the "ArrowContainer" child
 * before it creates anything.
 */
#include "game/play/bow_shooting.h"

#include "engine/anim/animator.h"
#include "engine/content/instantiate.h"
#include "engine/reflect/type_builder.h"
#include "game/npc/player_animator.h"

namespace game {

void BowShooting::Init(PlayerAnimator* driver, std::shared_ptr<EquipmentPassport>) {
  playerAnimator = driver;
  auto tmpl = arrowToDrawPref.Get();
  engine::Animator* animator = driver ? driver->animator.Get() : nullptr;
  engine::Transform* hand = animator ? animator->GetBoneTransform(engine::HumanoidBone::RightHand) : nullptr;
  engine::Transform* container = hand ? hand->Find("ArrowContainer") : nullptr;
  // Leaving here keeps an arrow from an earlier Init. The warning is given only when an arrow
  // template is set, as a bow without one needs no container.
  if (!tmpl || !container) {
    if (tmpl) engine::Log::Warning("{}: the wielder has no \"ArrowContainer\" under its right hand", name());
    return;
  }
  // A repeated Init replaces the arrow, so the hand does not collect several.
  if (engine::GameObject* old = arrowToDraw.Get()) Destroy(old);
  engine::GameObject* arrow = engine::Instantiate(tmpl, container);
  arrow->SetActive(false);
  arrowToDraw = arrow;
}

void BowShooting::VisualEffect(engine::Transform* target) {
  if (!gameObject()->activeInHierarchy()) return;
  // The coroutine gets the address of the member speed, which lives as long as this component; a
  // local's address would dangle once this call returned.
  StartCoroutine(SingleShot(target, &speed));
}

void BowShooting::Reflect(engine::TypeBuilder<BowShooting>& t) {
  t.Field("arrowToDrawPref", &BowShooting::arrowToDrawPref)
      .Field("spawnPosition", &BowShooting::spawnPosition)
      .Field("speed", &BowShooting::speed)
      .Field("spawnEffects", &BowShooting::spawnEffects);
}

}  // namespace game
