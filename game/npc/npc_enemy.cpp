/*
 * Decides what a humanoid NPC does next and leaves the acting to its controller. Update scans for
 * a target while the NPC is calm. A find stores the target in the controller and asks it to run
 * there. When the controller reports the arrival through StatusChanged, the strike cycle starts,
 * or, without an alert, a random pastime. The cycle restarts itself until the target is lost,
 * which returns the NPC to wandering. SetEnemyMode must switch the brain on before any of this
 * runs.
 */
#include "game/npc/npc_enemy.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/npc/i_targetable.h"
#include "game/npc/npc_brain_shared.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_third_person_controller.h"

namespace game {

using engine::Transform;
using engine::Vector3;

namespace {

EquipmentControllerExtensions* Extensions() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  return sys ? sys->equipmentControllerExt.Get() : nullptr;
}

}  // namespace

// Without a controller the set-up stops early and `pass` is not taken over. The first status is
// requested last, when the references are in place.
void NPCEnemy::Init() {
  _npcController = GetComponent<NPCController>();
  _npcThirdPersonController = GetComponent<NPCThirdPersonController>();
  NPCController* npc = _npcController.Get();
  if (!npc) return;
  animator = npc->animator;
  agent = GetComponent<engine::NavMeshAgent>();
  pass = npc->pass;
  npc->SetStatus(NPCStatus::FreeWalk);
}

void NPCEnemy::SetEnemyMode(bool _isEnemy) {
  // Both flags move together: `isInit` gates the scan in Update, and StatusChanged and
  // AttackTarget need both.
  isInit = isEnemy = _isEnemy;
  if (_isEnemy) {
    alert = false;
    Init();
  }
}

// A missing record counts as dead, so a brain without one stays idle.
bool NPCEnemy::RecordDead() const { return !pass || pass->eqSer.isDead; }

void NPCEnemy::SetAgentSpeed(float speed) {
  if (engine::NavMeshAgent* a = agent.Get()) a->SetSpeed(speed);
}

void NPCEnemy::Update() {
  if (!isInit || alert || RecordDead()) return;
  NPCController* npc = _npcController.Get();
  if (!npc || npc->locked) return;
  const NPCStatus s = npc->npcStatus;
  // Only calm states scan; an NPC that is fighting, hit or under another order is not distracted.
  if (s != NPCStatus::Idle && s != NPCStatus::FreeWalk && s != NPCStatus::GotoTarget) return;
  // With a slice of 10 the scan runs on frames 1, 11, 21 and so on.
  if (engine::Time::frameCount() % kScanSlice != 1) return;
  CheckAlertStatus();
}

void NPCEnemy::CheckAlertStatus() {
  EquipmentControllerExtensions* ext = Extensions();
  if (!ext) return;
  if (Transform* t = FindAlertTarget(*ext, pass, *transform(), nearDistance, farDistance, farAngle)) EnableAlertStatus(t);
}

// The target is stored before the status is requested, because the pursuit needs it. The agent
// changes from walking speed to the motor's MoveSpeed.
void NPCEnemy::EnableAlertStatus(Transform* target) {
  NPCController* npc = _npcController.Get();
  if (!npc) return;
  npc->targetToAttack = target;
  alert = true;
  if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) SetAgentSpeed(motor->MoveSpeed);
  npc->SetStatus(NPCStatus::FindTargetToAttack);
}

void NPCEnemy::DisableAlertStatus() {
  // Does nothing once the alert is over, so a late strike cycle cannot reset the status a second
  // time.
  if (!alert) return;
  isAttackStatus = false;
  alert = false;
  NPCController* npc = _npcController.Get();
  if (!npc) return;
  SetAgentSpeed(npc->walkSpeed);
  npc->targetToAttack = nullptr;
  npc->SetStatus(NPCStatus::FreeWalk);
}

void NPCEnemy::StatusChanged(NPCStatus status) {
  if (!isInit || !isEnemy || RecordDead()) return;
  if (status == NPCStatus::TargetReached) TargetReached();
}

void NPCEnemy::TargetReached() {
  NPCController* npc = _npcController.Get();
  if (!npc) return;
  if (alert) {
    if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) SetAgentSpeed(motor->MoveSpeed);
    npc->SetStatus(NPCStatus::AttackTarget);
    // The first strike is requested on arrival; the routine waits before it acts, so the next
    // comes kAttackInterval later.
    StartCoroutine(AttackTarget(kAttackInterval));
    isAttackStatus = true;
    return;
  }
  // The upper bound is exclusive, so the draw is 0, 1 or 2: walk on, stand for 3 or 4 s, or eat
  // for 3 to 14 s.
  switch (engine::Random::Range(0, 3)) {
    case 0:
      npc->SetStatus(NPCStatus::FreeWalk);
      break;
    case 1:
      npc->SetStatus(NPCStatus::Idle);
      StartCoroutine(WaitSeconds(static_cast<float>(engine::Random::Range(3, 5)), NPCStatus::FreeWalk));
      break;
    default:
      npc->SetAnimatorTrigger(AnimatorTrigger::Eat, 0);
      StartCoroutine(WaitSeconds(static_cast<float>(engine::Random::Range(3, 15)), NPCStatus::FreeWalk));
      break;
  }
}

// One cycle: wait, check the target, then strike or pursue. The conditions are tested before the
// wait, so what is needed afterwards is fetched anew.
engine::Routine NPCEnemy::AttackTarget(float delay) {
  if (!alert || !isEnemy || !isInit) co_return;
  co_await engine::WaitForSeconds(delay);
  NPCController* npc = _npcController.Get();
  if (!npc) co_return;
  Transform* target = npc->targetToAttack.Get();
  ITargetable* targetable = target ? target->gameObject()->GetComponent<ITargetable>() : nullptr;
  auto record = targetable ? targetable->GetPassport() : nullptr;
  // A target without a record counts as alive. If the alert ended during the wait, the stored
  // target is null and the cycle stops here.
  if (!targetable || (record && record->eqSer.isDead)) {
    npc->SetAnimatorTrigger(AnimatorTrigger::Idle, 0);
    DisableAlertStatus();
    co_return;
  }
  engine::NavMeshAgent* a = agent.Get();
  const float stop = a ? a->stoppingDistance() : 0;
  // Reach is the agent's stopping distance plus the slack; without an agent it is the slack alone.
  if (Vector3::Distance(target->position(), transform()->position()) > stop + NPCController::kReachSlack) {
    // It stepped away: run after it; the arrival starts the next cycle.
    if (a && a->isActiveAndEnabled()) {
      a->SetDestination(target->position());
      a->SetIsStopped(false);
    }
    npc->SetStatus(NPCStatus::FindTargetToAttack);
    npc->SetAnimatorTrigger(AnimatorTrigger::Idle, 0);
    co_return;
  }
  npc->SetStatus(NPCStatus::AttackTarget);
  // The next cycle is a new routine, not a loop, and the chain ends when this NPC is dead.
  if (!RecordDead()) StartCoroutine(AttackTarget(delay));
  isAttackStatus = true;
}

engine::Routine NPCEnemy::WaitSeconds(float sec, NPCStatus status) {
  if (engine::Time::frameCount() % kScanSlice == 1) CheckAlertStatus();
  co_await engine::WaitForSeconds(sec);
  if (NPCController* npc = _npcController.Get()) npc->SetStatus(status);
}

void NPCEnemy::Reflect(engine::TypeBuilder<NPCEnemy>& t) {
  using C = NPCEnemy;
  t.Field("nearDistance", &C::nearDistance).Field("farDistance", &C::farDistance);
}

}  // namespace game
