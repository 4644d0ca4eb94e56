// The damage and death side of the NPC controller: hits, blood, the death sequence, lava and removal.
#include <algorithm>
#include <cctype>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_effects.h"
#include "game/npc/hit_routines.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/player_animator.h"
#include "game/npc/ragdoll_push_and_get_up.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/services/f_analytics.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Vector3;

// Two effects with different timing: the struck part takes its damage at once, while health, push
// and blood wait `delay` seconds in the routine.
void NPCController::ApplyHit(int damage, Vector3 attackPoint, engine::Transform* bone, float delay,
                             bool _needRagDoll) {
  // The struck part is lost even when the hit itself is dropped.
  if (NPCRagdollDismember* body = npcRagdollDismember.Get()) body->ApplyDamage(bone);
  StartCoroutine(GetHit(damage, attackPoint, delay, _needRagDoll));
}

engine::Routine NPCController::GetHit(int damage, Vector3 attackPoint, float delay, bool needRagdoll) {
  return OnHost(engine::Ref<engine::Behaviour>(this), HitRoutine(damage, attackPoint, delay, needRagdoll));
}

// Lock, wait, unlock, take damage, then either die or react. The lock covers only the delay, so a
// hit arriving during the recovery wait at the end is accepted. Health is not clamped: 5 left and
// 8 damage gives -3, which the death test treats like 0.
engine::Routine NPCController::HitRoutine(int damage, Vector3 attackPoint, float delay, bool needRagdoll) {
  // Hits are not queued: one arriving while another waits out its delay is dropped.
  if (locked || !pass || pass->eqSer.isDead) co_return;
  locked = true;
  HitLock<NPCController> lock{engine::Ref<NPCController>(this)};
  co_await engine::WaitForSeconds(delay);
  // Released before the second death test, so none of the exits below has to clear it.
  locked = false;
  lock.held = false;
  // Killed meanwhile (lava, the guillotine): a corpse takes no damage, push, cut or blood.
  if (!pass || pass->eqSer.isDead) co_return;

  // Taken after the wait and the renewed test of `pass`, as the record may have changed in
  // between.
  EqPassSerializable& ser = pass->eqSer;
  ser.healthAmount -= damage;
  Log::Info("{} hit for {}: health {} of {}", gameObject()->name(), damage, ser.healthAmount, ser.maxHealth);
  if (HealthBar* bar = _healthBar.Get()) bar->UpdateParams();

  // The death decision comes before the random cut, so a cut that takes the last leg kills next time.
  NPCRagdollDismember* body = npcRagdollDismember.Get();
  // A body that can no longer get up dies with health left. This exit reports the change at once;
  // a survivor reports it after the recovery.
  if (ser.healthAmount <= 0 || (body && !body->CanGetUp())) {
    StartCoroutine(DeathEvent(true));
    onEquipmentChange.Invoke(pass);
    co_return;
  }
  // Three gates: the caller's wish, the NPC's own switch and the scene rule. The push comes before
  // the cut, which is given no bone because the struck one was already handled in ApplyHit.
  if (needRagdoll && allowHitDismember && CutsOnHit()) {
    if (RagdollPushAndGetUp* push = ragdollPushAndGetUp.Get()) push->PushRagDoll(attackPoint);
    if (body) body->ApplyHit(nullptr);
  }
  if (PlayerAnimator* pa = _playerAnimator.Get()) pa->GetHit();
  StartCoroutine(ShowBlood());
  co_await engine::WaitForSeconds(kHitRecovery);
  // A status left in `delayStatus` is applied once the recovery is over and the slot is emptied.
  // GetHit is passed over, so the flinch does not play again.
  if (delayStatus != NPCStatus::GetHit && delayStatus != NPCStatus::None) {
    SetStatus(delayStatus);
    delayStatus = NPCStatus::None;
  }
  onEquipmentChange.Invoke(pass);
}

// Reads `pass` untested, so the caller must have checked it, as HitRoutine does. Without a scene
// loader, or in another scene, the answer is yes.
bool NPCController::CutsOnHit() const {
  // The crystal-defence scene saves the cuts for the last third of the health.
  SceneLoader* loader = SceneLoader::Instance.Get();
  // Float division keeps the fraction: with a maximum of 100 the limit is 33.33, so health 33
  // allows a cut and 34 does not.
  if (loader && loader->currScene == SceneNames::Level2)
    return static_cast<float>(pass->eqSer.maxHealth) / 3.0f > static_cast<float>(pass->eqSer.healthAmount);
  return true;
}

// Runs as its own routine, so its delay passes beside the recovery wait and does not lengthen it.
engine::Routine NPCController::ShowBlood() {
  co_await engine::WaitForSeconds(kBloodDelay);
  if (engine::ParticleSystem* b = blood.Get()) b->Emit(kBloodParticles);
  PlayRandomSound(SoundsTitles::getHit);
}

engine::Routine NPCController::DeathEvent(bool playAnim) {
  return OnHost(engine::Ref<engine::Behaviour>(this), DeathRoutine(playAnim));
}

// Three phases: the immediate shutdown, the effect after kDeathEffectDelay, and the removal
// kRemovalDelay later. `isDead` is set before the first wait, so a second death request returns at
// the first test.
engine::Routine NPCController::DeathRoutine(bool playAnim) {
  if (!pass || pass->eqSer.isDead) co_return;
  // A hit still waiting ends on the corpse; the death animation must not wait for it.
  locked = false;
  // DestroyEnemy acts only in the Death status; without `playAnim` this routine does not set it.
  if (playAnim) SetStatus(NPCStatus::Death);
  if (engine::NavMeshAgent* a = agent.Get(); a && a->isActiveAndEnabled()) a->SetIsStopped(true);
  EqPassSerializable& ser = pass->eqSer;
  ser.isDead = true;
  GameObject* vo = pass->virtualGO.Get();
  // Number of objects still attached at the moment of death; DestroyEnemy counts again and
  // proceeds only at zero.
  ser.capacity = vo ? vo->transform()->childCount() : 0;
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
  PlayRandomSound(SoundsTitles::death);
  Log::Info("{} died", gameObject()->name());

  GameManager* hub = GameManager::Instance.Get();
  // If the player is steering this NPC, the steering controls are switched off, or they would stay
  // up for a corpse.
  if (hub && hub->controlledNPC.Get() == this)
    if (UICanvasControllerInp* controls = hub->uiCanvasControllerInp.Get()) controls->SetControlNPC(false);
  // A living NPC that walks into the dropped weapon picks it up.
  if (currentEquipment && currentEquipment->equipmentType != EquipmentType::Hand)
    if (GameObject* held = currentEquipment->gO.Get()) {
      // A trigger reports overlaps without pushing bodies away. Bare hands are skipped, as there
      // is nothing to pick up.
      auto* reach = held->AddComponent<engine::SphereCollider>();
      reach->SetIsTrigger(true);
      reach->SetRadius(kDroppedItemReach);
    }

  co_await engine::WaitForSeconds(kDeathEffectDelay);
  // Kept as a Ref across the removal wait and tested again before it is destroyed.
  engine::Ref<GameObject> effect = SpawnDeathEffect();
  onNPCDead.Invoke(pass);
  if (FAnalytics* analytics = FAnalytics::Instance.Get()) {
    std::string title(ToString(pass->equipmentType));
    // The parameter is unsigned because toupper is undefined for negative character values.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    analytics->LogEventOnce("NPC_DEAD", "title", title);
  }

  co_await engine::WaitForSeconds(kRemovalDelay);
  Log::Info("{} removed", gameObject()->name());
  // The fragments are listed by the body component, so they are cleared before the NPC's own
  // object goes.
  if (NPCRagdollDismember* body = npcRagdollDismember.Get())
    for (GameObject* fragment : body->FragmentObjects()) engine::Object::Destroy(fragment);
  if (GameObject* e = effect.Get()) engine::Object::Destroy(e);
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  if (EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr)
    ext->DestroyItem(pass);
  else
    engine::Object::Destroy(gameObject());
}

GameObject* NPCController::SpawnDeathEffect() { return SpawnRecordDeathEffect(transform(), *pass); }

// Contact kills only where no Ground collider lies in the vertical column through the NPC. The ray
// starts at height 500 and runs 1000 units down, to -500; ground at height 0 is met after 500
// units and the NPC lives.
void NPCController::LavaContact() {
  if (!pass || pass->eqSer.isDead) return;
  Log::Info("lava death");
  const Vector3 at = transform()->position();
  const Vector3 origin(at.x, 500, at.z);
  if (engine::Physics::Raycast(origin, Vector3::down, 1000, engine::LayerMask::GetMask({"Ground"}))) return;
  Log::Info("({}, {}, {})", origin.x, origin.y, origin.z);
  StartCoroutine(DeathEvent(true));
}

// Works on the NPC's own record, not on the argument. It goes through once, and only for an NPC in
// the Death status whose virtual object has no children left; until then a call merely refreshes
// `capacity`.
void NPCController::DestroyEnemy(PassportPtr _pass) {
  (void)_pass;
  if (isDestroyed || npcStatus != NPCStatus::Death || !pass) return;
  GameObject* vo = pass->virtualGO.Get();
  pass->eqSer.capacity = vo ? vo->transform()->childCount() : 0;
  if (pass->eqSer.capacity != 0) return;
  isDestroyed = true;
  // The box goes at once, while the NPC's object follows 0.1 s later in DestroyBody.
  if (auto* box = GetComponent<engine::BoxCollider>()) engine::Object::Destroy(box);
  if (vo) engine::Object::Destroy(vo);
  StartCoroutine(DestroyBody());
}

engine::Routine NPCController::DestroyBody() {
  co_await engine::WaitForSeconds(0.1f);
  engine::Object::Destroy(gameObject());
}

}  // namespace game
