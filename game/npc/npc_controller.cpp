/*
 * Drives a humanoid NPC through a status machine: SetStatus performs the entry action of a status,
 * and Update carries on the lasting ones, walking to a target or straight ahead. FreeWalk and
 * FindTargetToAttack choose a goal, store it in `targetToWalk` and hand over to GotoTarget, which
 * MoveToTarget advances until arrival sets TargetReached. Attack inputs enter through the same
 * machine, and the brain component is told of statuses as they are applied. Init has to run first,
 * because status requests are dropped until it sets `isInit`. While the player has control, the
 * brain and the navigation agent are off and a rigidbody is on the body.
 */
#include "game/npc/npc_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_config.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_brain_shared.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_effects.h"
#include "game/npc/npc_enemy.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/player_animator.h"
#include "game/npc/ragdoll_push_and_get_up.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/play/i_tool.h"
#include "game/play/player_attacks.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Transform;
using engine::Vector3;

namespace {

// Statuses that set the body walking; refused while the player steers it.
bool IsWalking(NPCStatus s) {
  return s == NPCStatus::FindTargetToAttack || s == NPCStatus::FreeWalk || s == NPCStatus::GotoTarget ||
         s == NPCStatus::MoveForward;
}

// A null agent counts as off, so callers need one test before they stop or steer it.
bool AgentOn(const engine::NavMeshAgent* a) { return a && a->isActiveAndEnabled(); }

EquipmentControllerExtensions* Extensions() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  return sys ? sys->equipmentControllerExt.Get() : nullptr;
}

}  // namespace

// The order counts: the player animator is fetched before the hand is equipped, because
// SetCurrentEquipment informs it of the item, and `npcEnemy` is added before fight mode can switch
// it on. Components that are absent are skipped, but `_pass` must not be null.
void NPCController::Init(PassportPtr _pass) {
  pass = std::move(_pass);
  GameObject* go = gameObject();
  if (!animator) animator = go->GetComponent<engine::Animator>();
  agent = go->GetComponent<engine::NavMeshAgent>();
  _input = go->GetComponent<NPCBrevantInputs>();
  _npcThirdPersonController = go->GetComponent<NPCThirdPersonController>();
  if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) motor->OnStart(this);
  ragdollKit = go->GetComponent<engine::ProceduralRagdoll>();
  audioSource = go->GetComponent<engine::AudioSource>();

  // The event carries no press state, so an attack input that passes the rate limit becomes a
  // strike request, which SetStatus may still refuse.
  if (NPCBrevantInputs* in = _input.Get())
    in->attackInput.AddListener([this] { SetStatus(NPCStatus::AttackTarget); }, this);

  _playerAnimator = go->GetComponent<PlayerAnimator>();
  if (PlayerAnimator* pa = _playerAnimator.Get()) pa->Init(pass, animator.Get());

  if (GameManager* hub = GameManager::Instance.Get()) {
    if (auto config = hub->gameConfig.Get()) {
      auto found = config->animatorControllers.find(pass->equipmentType);
      if (found != config->animatorControllers.end() && animator)
        animator->SetRuntimeAnimatorController(found->second.Get());
    }
  }

  // The bare hand until something better is picked up.
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  LoaderEquipment* loader = sys ? sys->loaderEquipment.Get() : nullptr;
  if (loader) {
    // The entry in `eqRes` serves as the template; what gets equipped is the passport of the
    // object created from it.
    auto hand = std::find_if(loader->eqRes.begin(), loader->eqRes.end(),
                             [](const PassportPtr& p) { return p->equipmentType == EquipmentType::Hand; });
    GameObject* parentVo = pass->virtualGO.Get();
    if (hand != loader->eqRes.end()) {
      GameObject* vo = loader->CreateEquipment(*hand, true, parentVo ? parentVo->transform() : nullptr, true);
      Equipment* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
      if (eq) SetCurrentEquipment(eq->equipment);
    }
  }

  emptyTarget = GameObject::Create("NPCController Target " + go->name());

  ragdollPushAndGetUp = go->GetComponent<RagdollPushAndGetUp>();
  if (RagdollPushAndGetUp* push = ragdollPushAndGetUp.Get()) push->Init(pass, animator.Get());

  // An NPC whose record has no health left begins dead. The pose is set right here, so the death
  // sequence is told not to play its animation.
  if (pass->eqSer.healthAmount <= 0) {
    Log::Info("init death");
    SetAnimatorTrigger(AnimatorTrigger::Death, 0);
    if (animator) animator->Play("Dead", 0, 2.24f);
    StartCoroutine(DeathEvent(false));
  }

  _healthBar = go->GetComponentInChildren<HealthBar>(true);
  if (HealthBar* bar = _healthBar.Get()) bar->Init();
  npcControllerUi = go->GetComponentInChildren<NPCControllerUI>(true);
  if (NPCControllerUI* ui = npcControllerUi.Get()) ui->Init(this);

  if (skins) ApplySkin();

  npcEnemy = go->AddComponent<NPCEnemy>();
  // The health at this moment becomes the full mark: a record that arrives with 40 gets a maximum
  // of 40.
  pass->eqSer.maxHealth = pass->eqSer.healthAmount;
  // A scale of zero or less means none was given, and the object keeps its own.
  if (pass->eqSer.scale > 0) transform()->SetLocalScale(Vector3::one * pass->eqSer.scale);

  // Ready before the brain starts, so a fight-mode spawn takes its first walk at once.
  isInit = true;
  if (GameManager* hub = GameManager::Instance.Get(); hub && hub->isFightOn) SetEnemyStatus();

  npcRagdollDismember = go->GetComponent<NPCRagdollDismember>();
  StartCoroutine(InitDismemberAtEndOfFrame());
  allowFreeDismember = false;
}

engine::Routine NPCController::InitDismemberAtEndOfFrame() {
  co_await engine::WaitForEndOfFrame();
  // Looked up after the wait, not before, so a component that has gone by the end of the frame is
  // skipped.
  if (NPCRagdollDismember* d = npcRagdollDismember.Get()) {
    d->Init();
    d->DisableCollisions();
    d->SetLayers();
  }
}

void NPCController::AudioSource(engine::AudioSource* audio) { audioSource = audio; }

void NPCController::PlayRandomSound(SoundsTitles soundsTitles) { PlayRecordSound(audioSource.Get(), pass.get(), soundsTitles); }

void NPCController::ShowUIControls(bool show) {
  if (NPCControllerUI* ui = npcControllerUi.Get()) ui->Show(show);
}

void NPCController::SetEnemyStatus() {
  NPCEnemy* brain = npcEnemy.Get();
  if (!brain) return;
  const bool wasOn = brain->isInit;
  if (wasOn) {
    // Stop goes out first because SetStatus reports it to the brain; anything the brain starts in
    // answer is then ended by StopAllCoroutines.
    SetStatus(NPCStatus::Stop);
    // Waits and attack cycles of a brain that is off would still steer the body.
    brain->StopAllCoroutines();
    brain->isInit = brain->isEnemy = false;
    return;
  }
  // On before its first walk, so an arrival in the very first step reaches the brain.
  brain->isInit = brain->isEnemy = true;
  // A brain that is switched on again does not carry over the alert of its last run.
  brain->alert = false;
  brain->Init();
}

void NPCController::SetEnemyStatus(bool on) {
  NPCEnemy* brain = npcEnemy.Get();
  if (brain && brain->isInit != on) SetEnemyStatus();
}

// An uninitialised or dead NPC ignores every request, so Death has to be requested before `isDead`
// is set. A refused walking status leaves `npcStatus` untouched. During a hit the status is
// recorded but its action is not run, and a later request overwrites an earlier one: Idle followed
// by FreeWalk leaves only FreeWalk to apply.
void NPCController::SetStatus(NPCStatus status) {
  if (!isInit || !pass || pass->eqSer.isDead) return;
  if (IsUnderControlNPC && IsWalking(status)) return;
  npcStatus = status;
  if (locked) {
    delayStatus = status;
    return;
  }
  engine::NavMeshAgent* a = agent.Get();
  // In this switch `break` leads on to the brain's notification at the end, while `return` skips
  // it.
  switch (status) {
    case NPCStatus::Idle:
      SetAnimatorTrigger(AnimatorTrigger::Idle, 0);
      break;
    case NPCStatus::FindTargetToAttack: {
      // A target that still exists is kept; a search is made only when there is none.
      if (!targetToAttack) {
        EquipmentControllerExtensions* ext = Extensions();
        targetToAttack = ext ? ext->FindTarget(pass, true) : nullptr;
      }
      Transform* target = targetToAttack.Get();
      if (!target) break;
      targetToWalk = target;
      transform()->LookAt(target);
      const float radius = currentEquipment ? currentEquipment->eqSer.itemRadius : 0;
      // An item radius of 2 stops the agent 2 from the target, and no item or no radius gives 1.5.
      // MoveToTarget adds its slack of 0.6, so arrival counts at 2.6 and 2.1.
      const float reach = radius > 0 ? radius : kDefaultApproach;
      if (a) {
        a->SetSpeed(runSpeed);
        a->SetStoppingDistance(reach);
      }
      SetStatus(NPCStatus::GotoTarget);
      break;
    }
    case NPCStatus::FreeWalk:
      // The zero vector asks for a random point. If no attempt succeeds, the status stays FreeWalk
      // and no walk begins.
      if (GetDestination(Vector3::zero, kFreeWalkAttempts)) {
        if (a) a->SetSpeed(walkSpeed);
        SetStatus(NPCStatus::GotoTarget);
      }
      break;
    case NPCStatus::GotoTarget: {
      engine::ProceduralRagdoll* kit = ragdollKit.Get();
      // These returns leave `npcStatus` at GotoTarget, so Update keeps calling MoveToTarget, whose
      // periodic refresh can still give the agent its destination later.
      if (!kit || kit->isFreeFall() || !AgentOn(a)) return;
      Transform* target = targetToWalk.Get();
      if (!target) return;
      SetAnimatorTrigger(AnimatorTrigger::None, 0);
      // MoveToTarget turns the body with LookAt, and the agent's own turning would compete with
      // it.
      a->SetUpdateRotation(false);
      a->SetDestination(target->position());
      // While the route is still being computed the first step is left to Update.
      if (!a->pathPending()) MoveToTarget();
      break;
    }
    case NPCStatus::Death:
      StopAgent();
      SetMoveFloats(0, 0);
      SetAnimatorTrigger(AnimatorTrigger::Death, engine::Random::Range(0, 8));
      break;
    case NPCStatus::AttackTarget: {
      engine::ProceduralRagdoll* kit = ragdollKit.Get();
      if (!kit || kit->isFreeFall()) return;
      PlayerAnimator* pa = _playerAnimator.Get();
      NPCRagdollDismember* body = npcRagdollDismember.Get();
      // A body that is busy, may not move or has no hands gives up before any target is sought, so
      // `targetToAttack` keeps its old value.
      if (!pa || !pa->_canAction || !pa->_canMove || !body || !body->HasHands()) return;
      EquipmentControllerExtensions* ext = Extensions();
      targetToAttack = ext ? ext->FindTarget(pass, true) : nullptr;
      if (!targetToAttack && emptyTarget) {
        // Nobody to strike: swing at a point ahead, at chest height.
        const Vector3 pos = transform()->position();
        const Vector3 fwd = transform()->forward();
        Transform* point = emptyTarget->transform();
        // An NPC at (10, 0, 10) facing +z with scale 2 gets the point (10, 2.2, 15). This is the
        // same object GetDestination places, so a wander goal held in `targetToWalk` moves with
        // it.
        point->SetPosition(
            Vector3(pos.x + 5 * fwd.x, pos.y + 1.1f * transform()->localScale().x, pos.z + 5 * fwd.z));
        targetToAttack = point;
      }
      Transform* target = targetToAttack.Get();
      pa->Attack(target);
      AttackTarget(target);
      break;
    }
    case NPCStatus::MoveForward:
      // This sets only the animation; Update moves the body.
      if (animator) animator->SetFloat("Forward", 0.5f);
      break;
    case NPCStatus::Stop:
      SetMoveFloats(0, 0);
      if (a) {
        // Unlike StopAgent, which passes over a disabled agent, this turns it on so that the stop
        // takes hold.
        a->SetEnabled(true);
        a->SetIsStopped(true);
      }
      SetAnimatorTrigger(AnimatorTrigger::Idle, 0);
      break;
    case NPCStatus::Dragging:
      Log::Info("SetStatus dragging");
      break;
    case NPCStatus::TargetReached:
    case NPCStatus::GetHit:
    case NPCStatus::None:
      break;
  }
  // Passes the field, not the argument, because a nested SetStatus may have changed it: once
  // FreeWalk has handed over to GotoTarget, the brain is given the newer status here. It may
  // therefore hear the same status twice.
  if (NPCEnemy* brain = npcEnemy.Get()) brain->StatusChanged(npcStatus);
}

void NPCController::Update() {
  if (!isInit || engine::Time::time() < 0.1f || !pass || pass->eqSer.isDead) return;
  if (npcStatus == NPCStatus::MoveForward) {
    PlayerAnimator* pa = _playerAnimator.Get();
    // Leaving here also skips the climb check below, so a climb request waits until the body may
    // move.
    if (!pa || !pa->_canMove) return;
    // The step is one unit per second along the facing direction, independent of `walkSpeed` and
    // `runSpeed`.
    if (auto* mover = GetComponent<engine::CharacterController>())
      mover->Move(transform()->forward() * engine::Time::deltaTime());
  }
  if (npcStatus == NPCStatus::GotoTarget) {
    engine::NavMeshAgent* a = agent.Get();
    if (a && !a->pathPending()) MoveToTarget();
  }
  if (NPCBrevantInputs* in = _input.Get(); in && in->climbUp) {
    // Lowered before the climb starts, so one request gives one climb.
    in->climbUp = false;
    if (PlayerAnimator* pa = _playerAnimator.Get()) pa->ClimbUp();
  }
}

void NPCController::MoveToTarget() {
  engine::NavMeshAgent* a = agent.Get();
  if (!AgentOn(a)) return;
  Transform* target = targetToWalk.Get();
  if (!target) return;
  const Vector3 goal = target->position();
  if (Vector3::Distance(goal, transform()->position()) <= a->stoppingDistance() + kReachSlack) {
    // The agent and the animation are brought to rest before TargetReached goes out, because the
    // brain may answer with a new walk at once and stopping afterwards would cancel it.
    a->SetIsStopped(true);
    SetMoveFloats(0, 0);
    SetStatus(NPCStatus::TargetReached);
    return;
  }
  PlayerAnimator* pa = _playerAnimator.Get();
  if (pa && pa->_canMove) {
    a->SetIsStopped(false);
    // True on frames 1, 31, 61 and so on: the route is renewed often enough to follow a moving
    // target without a new path search in every frame.
    if (engine::Time::frameCount() % 30 == 1) {
      a->ResetPath();
      a->SetDestination(goal);
    }
    transform()->LookAt(target);
    // Ground speed of the agent's wish, on the horizontal plane.
    const Vector3 v = a->desiredVelocity();
    // A wish of 0.3 on x and -0.4 on z sums to 0.7 and gives 4.2; sums of 1 or more give the
    // ceiling of 6.
    if (animator) animator->SetFloat("Forward", 6 * std::min(1.0f, std::abs(v.x) + std::abs(v.z)));
  } else {
    a->SetIsStopped(true);
    SetMoveFloats(0, 0);
  }
}

bool NPCController::GetDestination(Vector3 dest, int iteration) {
  engine::NavMeshAgent* a = agent.Get();
  GameObject* point = emptyTarget.Get();
  if (!a || !point) return false;
  a->SetEnabled(true);
  WayPointRules rules;
  // The same distance at which MoveToTarget reports arrival, so a route accepted here ends close
  // enough to the point to count as reached.
  rules.routeEndSlack = a->stoppingDistance() + kReachSlack;
  // An `iteration` of zero or less still makes one attempt. On failure `targetToWalk` is not
  // assigned, though the point itself may have been moved.
  if (!FindWayPoint(*a, *point->transform(), transform()->position(), dest, std::max(1, iteration), rules)) return false;
  targetToWalk = point->transform();
  return true;
}

void NPCController::AttackTarget(Transform* enemy) {
  if (!enemy || !currentEquipment) return;
  const EqPassSerializable& item = currentEquipment->eqSer;
  const float reach = item.itemRadius > 0 ? item.itemRadius : kDefaultReach;
  const bool bareHand = currentEquipment->equipmentType == EquipmentType::Hand;
  const bool blade = currentEquipment->equipmentCategory == EquipmentCategory::SteelArms;
  // Where the blow comes from, passed on to the target: the right hand when bare-handed, else the
  // held object, else the body's own position. It plays no part in the reach test.
  Vector3 attackPoint = transform()->position();
  PlayerAnimator* pa = _playerAnimator.Get();
  if (bareHand && pa && pa->rightHand) {
    attackPoint = pa->rightHand->transform()->position();
  } else if (GameObject* held = currentEquipment->gO.Get()) {
    attackPoint = held->transform()->position();
  }
  // Reach is measured between the two transforms. With no item radius it is 3 + 0.6, so an enemy
  // 3.5 away is struck and one 4 away is not.
  if (Vector3::Distance(enemy->position(), transform()->position()) >= reach + kReachSlack) return;
  transform()->LookAt(enemy);
  // Keeps only the turn about the vertical axis; otherwise an enemy higher or lower than the NPC
  // would leave the body tilted.
  transform()->SetEulerAngles(Vector3(0, transform()->eulerAngles().y, 0));
  PlayRandomSound(SoundsTitles::attack);
  // The enemy transform may sit below the object that takes the hits, so its parents are searched
  // too.
  ITargetable* target = enemy->gameObject()->GetComponentInParent<ITargetable>();
  if (!target) return;
  ++hitCount;
  // Only the bare hand and SteelArms items deal their damage here; for others just the count
  // advances. The routine runs on this NPC, and the last argument asks for the ragdoll reaction on
  // a blade hit.
  if (bareHand || blade) StartCoroutine(target->GetHit(item.damage, attackPoint, kStrikeDelay, blade));
  // The count runs 1, 2, 3, 4, 0 with the bare hand and 1, 2, 0 with anything else.
  if (hitCount > (bareHand ? 4 : 2)) hitCount = 0;
}

bool NPCController::SetCurrentEquipment(PassportPtr item) {
  // The item already held is not taken again (that would destroy it).
  if (!item || item == pass || item == currentEquipment) return false;
  auto cat = std::find(equipParentCategory.begin(), equipParentCategory.end(), item->equipmentCategory);
  // The refusal comes before the old item is destroyed, so an unsupported category leaves the NPC
  // holding what it had.
  if (cat == equipParentCategory.end()) return false;
  if (currentEquipment) {
    if (EquipmentControllerExtensions* ext = Extensions()) ext->DestroyItem(currentEquipment);
  }
  if (PlayerAnimator* pa = _playerAnimator.Get()) pa->ChangeCurrentEquipment(item);
  currentEquipment = item;
  const size_t index = static_cast<size_t>(cat - equipParentCategory.begin());
  // A category with no matching entry in `equipParent` is still accepted; the item becomes current
  // but is not attached.
  Transform* mount = index < equipParent.size() ? equipParent[index].Get() : nullptr;
  GameObject* real = item->gO.Get();
  if (!real) return true;
  if (mount) {
    Transform* t = real->transform();
    // Read before the item is parented and then multiplied by the mount's x scale: 0.5 on a mount
    // of scale 2 becomes a local scale of 1.
    const Vector3 own = t->localScale();
    t->SetParent(mount, false);
    t->SetLocalPosition(Vector3::zero);
    t->SetLocalEulerAngles(Vector3::zero);
    t->SetLocalScale(own * mount->localScale().x);
  }
  if (PlayerAttacks* attacks = real->GetComponent<PlayerAttacks>()) attacks->currentEquipment = item;
  // Inactive children are included, so a part that is shown later does not bring a live collider
  // into the hand.
  for (engine::Collider* c : real->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
  // Held still until the body goes at the end of the frame, so the mount's pose stays exact.
  if (engine::Rigidbody* body = real->GetComponent<engine::Rigidbody>()) {
    body->SetIsKinematic(true);
    engine::Object::Destroy(body);
  }
  return true;
}

void NPCController::SetAnimatorTrigger(AnimatorTrigger trigger, int action) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetTrigger("Trigger");
  // The enum's integer value goes to the animator, so renumbering AnimatorTrigger would break
  // transitions that test this number.
  a->SetInteger("TriggerNumber", static_cast<int>(trigger));
  a->SetInteger("Action", action);
}

// Taking control silences the brain before Idle is requested, so no wait or attack cycle of its
// own goes on steering the body. Giving control back does not switch the brain on again; that
// takes SetEnemyStatus.
void NPCController::ControlNPC(bool setControl) {
  GameObject* go = gameObject();
  if (setControl) {
    SetMoveFloats(0, 0);
    StopAgent();
    if (NPCEnemy* brain = npcEnemy.Get()) {
      brain->StopAllCoroutines();
      brain->isInit = brain->isEnemy = false;
    }
    SetStatus(NPCStatus::Idle);
    engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>();
    // A rigidbody that is already present is reused and given the same settings.
    if (!body) body = go->AddComponent<engine::Rigidbody>();
    rigidbody = body;
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    // With rotation frozen, collisions cannot tip the body over.
    body->SetConstraints(engine::kFreezeRotation);
    body->SetMass(20);
    body->SetAngularDrag(20);
    if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) motor->OnStart(this);
  } else {
    if (engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>()) engine::Object::Destroy(body);
    // Nothing held over into the next time the player takes this NPC.
    if (NPCBrevantInputs* in = _input.Get()) in->ClearState();
  }
  if (NPCRagdollDismember* bridge = npcRagdollDismember.Get())
    if (CharacterRagdollPhysics* links = bridge->characterRagdollPhysics.Get()) links->EnableRagdoll(setControl);
  // The static flag and `controlledNPC` are set before the event, so listeners read the new state
  // there. `IsUnderControlNPC` follows at the end of the method and still holds its old value
  // while they run.
  GameManager::isUnderControl = setControl;
  GameManager* hub = GameManager::Instance.Get();
  if (hub) hub->controlledNPC = setControl ? this : nullptr;
  isUnderControl.Invoke(setControl);
  // Without a camera on the hub the motor keeps the scene's main camera.
  if (setControl && hub && hub->Cameras)
    if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) motor->_mainCamera = hub->Cameras;
  // The agent and the player's motor must not both move the body, so the agent is enabled only
  // outside player control.
  if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(!setControl);
  IsUnderControlNPC = setControl;
}

void NPCController::OnDisableNPCControl(bool setControl) {
  if (setControl || IsUnderControlNPC) {
    ControlNPC(setControl);
    return;
  }
  // Not ours: the listeners still hear that control is over, the body stays as it is.
  isUnderControl.Invoke(false);
}

void NPCController::ApplySkin() {
  const std::string wanted(ToString(pass->equipmentType));
  for (const engine::Ref<Transform>& parent : {skins, skinsDismember}) {
    Transform* p = parent.Get();
    if (!p) continue;
    for (int i = 0; i < p->childCount(); ++i) {
      GameObject* child = p->GetChild(i)->gameObject();
      // Exactly the children with the wanted name stay visible; if none has it, all are hidden.
      child->SetActive(child->name() == wanted);
    }
  }
}

void NPCController::OnTriggerEnter(engine::Collider* other) {
  if (!pass || pass->eqSer.isDead || !other) return;
  GameObject* go = other->gameObject();
  if (Equipment* eq = go->GetComponent<Equipment>(); eq && eq->equipment) {
    const bool taken = SetCurrentEquipment(eq->equipment);
    // Once the item is in the hand the player's drag is over; a refused item leaves the drag state
    // alone.
    if (taken)
      if (GameManager* hub = GameManager::Instance.Get())
        if (DragRagDoll* drag = hub->DragRagDoll.Get()) drag->currentDraggingState = DragRagDoll::DraggingState::None;
    if (ITool* tool = go->GetComponent<ITool>())
      for (const engine::Ref<GameObject>& effect : tool->GetSpawnEffects())
        if (GameObject* e = effect.Get()) engine::Object::Destroy(e);
  }
  // Matched as part of the name, so an object called SM_Env_Lava_01 counts as well.
  if (go->name().find("SM_Env_Lava") != std::string::npos) LavaContact();
}

void NPCController::OnEnable() { UICanvasControllerInp::DisableNPCControl.Add(this, &NPCController::OnDisableNPCControl); }

// Pairs with OnEnable: the event is static and outlives the NPC, so a handler left behind would be
// called for an object that is gone.
void NPCController::OnDisable() {
  UICanvasControllerInp::DisableNPCControl.Remove(this, &NPCController::OnDisableNPCControl);
}

void NPCController::OnDestroy() {
  // Init creates the way-point as a separate object, not as a child, so it would stay in the scene
  // after the NPC.
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
}

void NPCController::SetMoveFloats(float forward, float turn) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetFloat("Forward", forward);
  a->SetFloat("Turn", turn);
}

void NPCController::StopAgent() {
  engine::NavMeshAgent* a = agent.Get();
  if (AgentOn(a)) a->SetIsStopped(true);
}

void NPCController::Reflect(engine::TypeBuilder<NPCController>& t) {
  using C = NPCController;
  // `animator` may be assigned through this registration; Init searches the object for one only
  // when it is empty.
  t.Field("walkSpeed", &C::walkSpeed)
      .Field("runSpeed", &C::runSpeed)
      .Field("blood", &C::blood)
      .Field("skins", &C::skins)
      .Field("skinsDismember", &C::skinsDismember)
      .Field("head", &C::head)
      .Field("animator", &C::animator)
      .Field("equipParentCategory", &C::equipParentCategory)
      .Field("equipParent", &C::equipParent)
      .Field("allowHitDismember", &C::allowHitDismember);
}

}  // namespace game
