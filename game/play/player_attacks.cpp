/*
 * Shared machinery of the hand-held tools: finding a projectile by name, choosing the aim point
 * and launching. SingleShot ties it together: it waits for the end of the frame, aims at an intact
 * bone or a point on the target, reuses the projectile still in flight or makes a new one, then
 * turns and pushes it. The projectile is remembered in attackEffect, which is how the next shot
 * finds it.
 */
#include "game/play/player_attacks.h"

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/player_animator.h"
#include "game/play/vexor_projectile_script.h"

namespace game {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

int PlayerAttacks::FireArmAimMask() { return engine::LayerMask::GetMask({"RagdollDummy", "RagdollParts"}); }

int PlayerAttacks::DraggableAimMask() { return engine::LayerMask::GetMask({"Draggable"}); }

std::shared_ptr<engine::Template> PlayerAttacks::FindProjectile(const std::string& name) {
  // The first match in list order wins, so a later template with the same name is never reached. A
  // missing hub ends in the same logged error as a missing name.
  if (GameManager* hub = GameManager::Instance.Get())
    for (const auto& entry : hub->projectiles)
      if (auto tmpl = entry.Get(); tmpl && tmpl->name() == name) return tmpl;
  engine::Log::Error("No projectile template named \"{}\" in the game manager's projectiles", name);
  return nullptr;
}

Vector3 PlayerAttacks::AimPoint(Transform* target, Transform* bone, Vector3 muzzle, const GameObject* wielder,
                                int aimMask) {
  if (!target) return Vector3::zero;
  // The height follows the target's x scale: a scale of 2 puts the point 2.2 above its position.
  const Vector3 above = target->position() + Vector3(0, 1.1f * target->localScale().x, 0);
  // An NPC is settled here without a ray, so aimMask and wielder matter only for other targets.
  if (target->gameObject()->GetComponent<NPCController>()) return bone ? bone->position() : above;
  const Vector3 towards = above - muzzle;
  // With the muzzle practically on the point there is no direction to normalise, so the point
  // itself is returned and no ray is cast.
  if (towards.magnitude() <= 0.00001f) return above;
  for (const engine::RaycastHit& hit :
       engine::Physics::RaycastAll(muzzle, towards.normalized(), 100, aimMask, engine::TriggerPolicy::Collide))
    if (hit.collider && hit.collider->gameObject() != wielder) return hit.point;
  return above;
}

Transform* PlayerAttacks::RandomIntactBone(GameObject* target) {
  NPCController* npc = target ? target->GetComponent<NPCController>() : nullptr;
  NPCRagdollDismember* parts = npc ? npc->npcRagdollDismember.Get() : nullptr;
  return parts ? parts->GetRandomBone() : nullptr;
}

float PlayerAttacks::LaunchSpeed(float& speed) const {
  // Writes through the caller's reference even though the method is const. With speed 500, an
  // itemSpeed of 800 returns 800 and leaves 800 behind; an itemSpeed of 0 returns 500 and changes
  // nothing.
  if (currentEquipment && currentEquipment->eqSer.itemSpeed != 0) speed = currentEquipment->eqSer.itemSpeed;
  return speed;
}

std::string PlayerAttacks::EffectName() const { return currentEquipment ? currentEquipment->eqSer.EffectName : ""; }

GameObject* PlayerAttacks::Wielder() const { return playerAnimator ? playerAnimator->gameObject() : nullptr; }

// The target is held as a reference because it may be destroyed during the wait; the aim then
// falls back to the origin. The speed pointer is read after the wait, so what it points to must
// live that long.
engine::Routine PlayerAttacks::SingleShot(engine::Ref<Transform> target, float* speed) {
  co_await engine::WaitForEndOfFrame();
  Transform* muzzle = spawnPosition.Get() ? spawnPosition.Get() : transform();
  Transform* aimAt = target.Get();
  GameObject* aim = GameObject::Create("AimPoint");
  aim->transform()->SetPosition(AimPoint(aimAt, aimAt ? RandomIntactBone(aimAt->gameObject()) : nullptr,
                                         muzzle->position(), Wielder(), DraggableAimMask()));
  engine::Ref<GameObject> aimRef(aim);
  // Removes the temporary aim object on every way out, including the early return when no template
  // is found. It goes through a reference in case the object is already gone.
  ScopeExit release([aimRef] {
    if (GameObject* a = aimRef.Get()) Destroy(a);
  });

  GameObject* shot = attackEffect.Get();
  engine::ParticleSystem* look = shot ? shot->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
  // A live projectile with a particle system is used again and emits one more particle. Otherwise
  // a new one is made and replaces the reference in attackEffect.
  if (look) {
    look->Emit(1);
  } else {
    auto tmpl = FindProjectile(EffectName());
    if (!tmpl) co_return;
    shot = engine::Instantiate(tmpl, muzzle->position(), engine::Quaternion::identity);
    attackEffect = shot;
  }
  shot->transform()->LookAt(aim->transform()->position());
  // Must follow LookAt, since the force acts along the new forward direction. On a reused
  // projectile it adds to the motion the body already has.
  if (auto* body = shot->GetComponent<engine::Rigidbody>()) body->AddForce(shot->transform()->forward() * LaunchSpeed(*speed));
  if (auto* projectile = shot->GetComponent<VexorProjectileScript>())
    projectile->currentWeapon = playerAnimator ? playerAnimator->currentEquipment : nullptr;
}

}  // namespace game
