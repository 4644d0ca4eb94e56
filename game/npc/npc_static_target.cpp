/*
 * Holds a stationary target's health and ends the stage when it runs out. A hit enters through
 * ApplyHit or GetHit, waits out its delay in HitRoutine, then lowers the health in the shared
 * record and refreshes the bar. Init has to supply the record first, since hits without one return
 * early.
 */
#include "game/npc/npc_static_target.h"

#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/npc/health_bar.h"
#include "game/npc/hit_routines.h"
#include "game/play/level2.h"

namespace game {

using engine::Log;

void NPCStaticTarget::Init(PassportPtr passport) {
  pass = std::move(passport);
  _healthBar = GetComponentInChildren<HealthBar>(true);
  // The crystal starts whole, whatever health its record held.
  if (pass) pass->eqSer.healthAmount = pass->eqSer.maxHealth;
  if (HealthBar* bar = _healthBar.Get()) bar->Init();
}

void NPCStaticTarget::ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                               bool _needRagDoll) {
  (void)bone;
  (void)_needRagDoll;
  StartCoroutine(GetHit(damage, attackPoint, delay, false));
}

engine::Routine NPCStaticTarget::GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) {
  (void)attackPoint;
  (void)needRagdoll;
  return OnHost(engine::Ref<engine::Behaviour>(this), HitRoutine(damage, delay));
}

engine::Routine NPCStaticTarget::HitRoutine(int damage, float delay) {
  // Hits are not queued, and a destroyed crystal takes none.
  if (locked || !pass || pass->eqSer.isDead) co_return;
  locked = true;
  HitLock<NPCStaticTarget> lock{engine::Ref<NPCStaticTarget>(this)};
  co_await engine::WaitForSeconds(delay);
  locked = false;
  lock.held = false;
  // The record may have died or been replaced during the wait, so the test is made again.
  if (!pass || pass->eqSer.isDead) co_return;
  EqPassSerializable& ser = pass->eqSer;
  ser.healthAmount -= damage;
  Log::Info("{} hit for {}: health {} of {}", gameObject()->name(), damage, ser.healthAmount, ser.maxHealth);
  if (HealthBar* bar = _healthBar.Get()) bar->UpdateParams();
  // Zero counts as destroyed: 10 health hit for 10 goes on below, while a hit for 9 leaves 1 and
  // stops here.
  if (ser.healthAmount > 0) co_return;
  // Set before Destroyed runs, so later hits return early and the defeat is not raised twice.
  ser.isDead = true;
  Destroyed();
}

void NPCStaticTarget::Destroyed() {
  Log::Info("{} destroyed", gameObject()->name());
  QueueStagePopup("Сrystal_died", "Сrystal_died_desc");
  GameManager* hub = GameManager::Instance.Get();
  if (Level2* stage = hub ? hub->level2.Get() : nullptr) stage->Defeat();
}

void NPCStaticTarget::Reflect(engine::TypeBuilder<NPCStaticTarget>& t) {
  t.Field("_healthBar", &NPCStaticTarget::_healthBar);
}

}  // namespace game
