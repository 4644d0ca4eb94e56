/*
 * Runs a walking, shooting enemy as a status machine over a navigation agent. SetStatus both
 * stores a status and does its entry work, often by calling itself for the next one, while Update
 * keeps a walk going and scans for opponents. An alert leads from finding a target through walking
 * up to it to AttackTarget, whose timed routine chooses between firing again, closing in and
 * returning to free walking. Hits lower the health in the shared record, and at zero DeathRoutine
 * takes over and ends in removal. Init must supply the record, since a missing one counts as dead.
 */
#include "game/npc/npc_toilet.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/npc/health_bar.h"
#include "game/npc/hit_routines.h"
#include "game/npc/npc_brain_shared.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_effects.h"
#include "game/play/hazmat.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Transform;
using engine::Vector3;

namespace {

// Folds a missing agent and a disabled one into one answer, so callers need no null test of their
// own.
bool AgentOn(const engine::NavMeshAgent* a) { return a && a->isActiveAndEnabled(); }

EquipmentControllerExtensions* Extensions() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  return sys ? sys->equipmentControllerExt.Get() : nullptr;
}

/// Turns `t` towards `at` about the vertical only, so the body stays upright.
void FaceFlat(Transform* t, Vector3 at) {
  t->LookAt(at);
  t->SetEulerAngles(Vector3(0, t->eulerAngles().y, 0));
}

/// Status changes that call back into the machine nest; beyond this depth a chain is cut off.
constexpr int kMaxStatusDepth = 12;

/// A walk target counts as reached by a route that ends this close to it.
constexpr float kRouteEndSlack = 1.0f;

}  // namespace

void NPCToilet::Init(PassportPtr passport) {
  pass = std::move(passport);
  GameObject* go = gameObject();
  // Emptied first, so a repeated call does not list a gun twice.
  _hazmats.clear();
  for (Hazmat* gun : go->GetComponents<Hazmat>()) _hazmats.emplace_back(gun);

  agent = go->GetComponent<engine::NavMeshAgent>();
  // A separate object that the machine walks to: it is moved onto an opponent's position or used
  // for a way point, so a walk keeps its goal even if the opponent is destroyed on the way.
  // DeathRoutine destroys it, or OnDestroy when there was no death.
  emptyTarget = GameObject::Create("NPCController Target " + go->name());
  if (engine::NavMeshAgent* a = agent.Get()) a->SetSpeed(walkSpeed);
  if (!audioSource) audioSource = go->GetComponent<engine::AudioSource>();

  _healthBar = go->GetComponentInChildren<HealthBar>(true);
  if (HealthBar* bar = _healthBar.Get()) bar->Init();

  engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>();
  if (!body) body = go->AddComponent<engine::Rigidbody>();
  rigidbody = body;
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  // Contacts must not tip or spin the body, because its heading is set in code by FaceFlat.
  body->SetConstraints(engine::kFreezeRotation);
  body->SetMass(20);
  body->SetAngularDrag(20);

  npcControllerUi = go->GetComponentInChildren<NPCControllerUI>(true);
  if (NPCControllerUI* ui = npcControllerUi.Get()) ui->Init(this);

  // The health on arrival becomes the maximum: a record that comes with 40 of 100 counts as 40 of
  // 40 from here on.
  if (pass) pass->eqSer.maxHealth = pass->eqSer.healthAmount;
  // Has to precede the first SetStatus, which returns without effect while this is false.
  isInit = true;
  SetStatus(NPCStatus::Idle);
  // Spawned while the fight is on: it joins in, as the NPCs do.
  if (GameManager* hub = GameManager::Instance.Get(); hub && hub->isFightOn) SetEnemyStatus(true);
}

void NPCToilet::AudioSource(engine::AudioSource* audio) { audioSource = audio; }

void NPCToilet::PlayRandomSound(SoundsTitles soundsTitles) { PlayRecordSound(audioSource.Get(), pass.get(), soundsTitles); }

void NPCToilet::ShowUIControls(bool show) {
  if (NPCControllerUI* ui = npcControllerUi.Get()) ui->Show(show);
}

void NPCToilet::SetEnemyStatus() {
  Log::Info("SetEnemyStatus");
  // A survived hit stands it in Idle, which counts as off.
  const bool on = isEnemy && npcStatus != NPCStatus::Idle;
  if (on) {
    isEnemy = false;
    alert = false;
    targetToAttack.Reset();
    // An AttackTargetRoutine still waiting holds the old number and drops out when it wakes, so it
    // cannot bring the attack back.
    ++attackPass_;
    SetStatus(NPCStatus::Idle);
    StopAgent();
    return;
  }
  isEnemy = true;
  alert = false;
  SetStatus(NPCStatus::FreeWalk);
}

void NPCToilet::SetEnemyStatus(bool on) {
  // The form without an argument toggles, so it may be called just when the present state differs
  // from the wanted one; otherwise it would switch the wrong way.
  if ((isEnemy && npcStatus != NPCStatus::Idle) != on) SetEnemyStatus();
}

// With a missing record counted as dead, code that has passed this test can use pass without a
// null check.
bool NPCToilet::Dead() const { return !pass || pass->eqSer.isDead; }

// Looks for the record on the target or its parents, IEqInit before ITargetable. A target whose
// record is dead is forgotten; one without any record, such as the emptyTarget point, is returned
// as live.
Transform* NPCToilet::LiveTarget() {
  Transform* t = targetToAttack.Get();
  if (!t) return nullptr;
  GameObject* go = t->gameObject();
  std::shared_ptr<EquipmentPassport> record;
  if (IEqInit* init = go->GetComponentInParent<IEqInit>()) record = init->GetPassport();
  else if (ITargetable* targetable = go->GetComponentInParent<ITargetable>()) record = targetable->GetPassport();
  if (record && record->eqSer.isDead) {
    targetToAttack.Reset();
    return nullptr;
  }
  return t;
}

void NPCToilet::SetStatus(NPCStatus status) {
  if (!isInit || Dead()) return;
  // FreeWalk, GotoTarget and TargetReached can chase each other within one call when the way
  // points found are already in reach. Twelve levels run; the next is refused and the status stays
  // as the last level set it.
  if (statusDepth_ >= kMaxStatusDepth) {
    Log::Warning("{}: status chain cut off at {}", gameObject()->name(), static_cast<int>(status));
    return;
  }
  ++statusDepth_;
  // Lowers the depth when the scope ends, however the switch is left, so the count cannot creep up
  // and block later changes.
  struct Unnest {
    int& depth;
    ~Unnest() { --depth; }
  } unnest{statusDepth_};

  // Stored before the entry work, because nested calls below set newer statuses; storing it
  // afterwards would put the older one back.
  npcStatus = status;
  engine::NavMeshAgent* a = agent.Get();
  switch (status) {
    case NPCStatus::Idle:
      break;
    case NPCStatus::FindTargetToAttack: {
      // A live target from before is kept; the search runs when there is none or its record is
      // dead.
      if (!LiveTarget()) {
        EquipmentControllerExtensions* ext = Extensions();
        targetToAttack = ext ? ext->FindTarget(pass, true) : nullptr;
      }
      Transform* target = targetToAttack.Get();
      GameObject* point = emptyTarget.Get();
      if (!target || !point) break;
      point->transform()->SetPosition(target->position());
      targetToWalk = point->transform();
      const Vector3 w = point->transform()->position(), p = target->position();
      Log::Info("4 FindTargetToAttack ({}, {}, {}) ({}, {}, {})", w.x, w.y, w.z, p.x, p.y, p.z);
      FaceFlat(transform(), p);
      // MoveToTarget halts at this distance, and AttackTargetRoutine reads it back as the range
      // within which it fires again.
      if (a) a->SetStoppingDistance(nearDistance);
      SetStatus(NPCStatus::GotoTarget);
      break;
    }
    case NPCStatus::FreeWalk:
      if (GetDestination(Vector3::zero, kFreeWalkAttempts)) {
        if (a) a->SetSpeed(walkSpeed);
        SetStatus(NPCStatus::GotoTarget);
      }
      break;
    case NPCStatus::GotoTarget: {
      Transform* target = targetToWalk.Get();
      if (!AgentOn(a) || !target) break;
      // FaceFlat turns the body during the walk, so the agent must not turn it as well.
      a->SetUpdateRotation(false);
      a->SetDestination(target->position());
      // While the route is still being computed, the walk is left to Update, which makes the same
      // test.
      if (!a->pathPending()) MoveToTarget();
      break;
    }
    case NPCStatus::TargetReached:
      // During an alert, arriving means being in firing range; otherwise a stroll has ended and
      // the next one is chosen.
      SetStatus(alert ? NPCStatus::AttackTarget : NPCStatus::FreeWalk);
      break;
    case NPCStatus::Death:
      StopAgent();
      break;
    case NPCStatus::Stop:
      if (a) {
        a->SetEnabled(true);
        a->SetIsStopped(true);
      }
      break;
    case NPCStatus::Dragging:
      Log::Info("SetStatus dragging");
      break;
    case NPCStatus::AttackTarget: {
      Log::Info("SetStaus Attack target");
      EquipmentControllerExtensions* ext = Extensions();
      // Searched anew on entry, so a volley may go to a different target from the one walked to.
      targetToAttack = ext ? ext->FindTarget(pass, true) : nullptr;
      if (!targetToAttack) {
        if (GameObject* point = emptyTarget.Get()) {
          // Nobody about: fire at a point ahead.
          const Vector3 pos = transform()->position();
          const Vector3 fwd = transform()->forward();
          // Five units ahead, raised by 1.1 times the x scale: from the origin, facing +z at scale
          // 2, the point is (0, 2.2, 5).
          point->transform()->SetPosition(
              Vector3(pos.x + 5 * fwd.x, pos.y + transform()->localScale().x * 1.1f, pos.z + 5 * fwd.z));
          targetToAttack = point->transform();
        }
      }
      AttackTarget(targetToAttack.Get());
      break;
    }
    case NPCStatus::GetHit:
    case NPCStatus::MoveForward:
    case NPCStatus::None:
      break;
  }
}

void NPCToilet::Update() {
  if (!isInit || engine::Time::time() < 0.1f || Dead()) return;
  switch (npcStatus) {
    case NPCStatus::GotoTarget:
      if (engine::NavMeshAgent* a = agent.Get(); a && !a->pathPending()) MoveToTarget();
      [[fallthrough]];
    case NPCStatus::FreeWalk:
      // The walk above may have ended the walking.
      if ((npcStatus == NPCStatus::GotoTarget || npcStatus == NPCStatus::FreeWalk) && !alert &&
          engine::Time::frameCount() % kScanSlice == 1)
        CheckAlertStatus();
      break;
    case NPCStatus::MoveForward:
      if (auto* mover = GetComponent<engine::CharacterController>())
        mover->Move(transform()->forward() * engine::Time::deltaTime());
      break;
    default:
      break;
  }
}

void NPCToilet::MoveToTarget() {
  engine::NavMeshAgent* a = agent.Get();
  Transform* target = targetToWalk.Get();
  if (!AgentOn(a) || !target) return;
  const Vector3 goal = target->position();
  if (Vector3::Distance(goal, transform()->position()) <= a->stoppingDistance()) {
    // Halted before the status change, because that change may start the next walk within this
    // very call, and a later halt would undo its start.
    a->SetIsStopped(true);
    SetStatus(NPCStatus::TargetReached);
    return;
  }
  a->SetIsStopped(false);
  // True on one frame in kPathSlice, which spares a new route per frame. The slice must be greater
  // than 1, since a remainder by 1 is 0 and would not match.
  if (engine::Time::frameCount() % kPathSlice == 1) {
    a->ResetPath();
    a->SetDestination(goal);
  }
  FaceFlat(transform(), goal);
}

bool NPCToilet::GetDestination(Vector3 dest, int iteration) {
  Log::Info("GetDestination ({}, {}, {})", dest.x, dest.y, dest.z);
  engine::NavMeshAgent* a = agent.Get();
  GameObject* point = emptyTarget.Get();
  if (!a || !point) return false;
  a->SetEnabled(true);
  WayPointRules rules;
  rules.lift = 0.1f;
  rules.keepHeightOffGround = true;
  rules.routeEndSlack = kRouteEndSlack;
  if (!FindWayPoint(*a, *point->transform(), transform()->position(), dest, iteration, rules)) return false;
  // Assigned after the search has succeeded, so a failed one leaves the previous walk target in
  // place.
  targetToWalk = point->transform();
  return true;
}

void NPCToilet::CheckAlertStatus() {
  EquipmentControllerExtensions* ext = Extensions();
  if (!ext) return;
  if (Transform* t = FindAlertTarget(*ext, pass, *transform(), nearDistance, farDistance, farAngle)) EnableAlertStatus(t);
}

void NPCToilet::EnableAlertStatus(Transform* target) {
  // Set before SetStatus, whose chain can get as far as TargetReached within this call and picks
  // attack or free walk by this flag.
  alert = true;
  Log::Info("3 EnableAlertStatus {}", true);
  if (target) FaceFlat(transform(), target->position());
  PlayRandomSound(SoundsTitles::attack);
  SetStatus(NPCStatus::FindTargetToAttack);
}

void NPCToilet::DisableAlertStatus() {
  alert = false;
  targetToAttack.Reset();
  SetStatus(NPCStatus::FreeWalk);
}

void NPCToilet::AttackTarget(Transform* target) {
  // Held as a Ref because the shooting may run on over later frames, in which the target can be
  // destroyed.
  engine::Ref<Transform> aim(target);
  for (const engine::Ref<Hazmat>& ref : _hazmats)
    if (Hazmat* gun = ref.Get()) StartCoroutine(gun->Shoot(aim));
  StartCoroutine(AttackTargetRoutine(kAttackInterval));
}

engine::Routine NPCToilet::AttackTargetRoutine(float delay) {
  if (!alert || !isInit) co_return;
  // A newer pass replaces this one, so one follow-up is pending at a time.
  const int passNumber = ++attackPass_;
  co_await engine::WaitForSeconds(delay);
  // With two passes started, the first wakes holding 4 while the counter says 5, and leaves.
  // Switching the enemy off and dying raise the counter too.
  if (passNumber != attackPass_ || !alert || Dead()) co_return;
  Transform* target = LiveTarget();
  GameObject* targetGo = target ? target->gameObject() : nullptr;
  const bool fightable =
      targetGo && (targetGo->GetComponentInParent<IEqInit>() || targetGo->GetComponentInParent<ITargetable>());
  // The point fired at when nobody was found carries neither interface, so after such a volley the
  // alert ends here.
  if (!fightable) {
    DisableAlertStatus();
    co_return;
  }
  engine::NavMeshAgent* a = agent.Get();
  const float stop = a ? a->stoppingDistance() : nearDistance;
  if (Vector3::Distance(target->position(), transform()->position()) <= stop) {
    SetStatus(NPCStatus::AttackTarget);
    co_return;
  }
  // It moved away: close in again.
  if (AgentOn(a)) {
    a->SetDestination(target->position());
    a->SetIsStopped(false);
  }
  SetStatus(NPCStatus::FindTargetToAttack);
}

void NPCToilet::ApplyHit(int damage, Vector3 attackPoint, Transform* bone, float delay, bool _needRagDoll) {
  (void)bone;
  StartCoroutine(GetHit(damage, attackPoint, delay, _needRagDoll));
}

engine::Routine NPCToilet::GetHit(int damage, Vector3 attackPoint, float delay, bool needRagdoll) {
  (void)attackPoint;
  (void)needRagdoll;
  // Hosted on this object whoever starts it, so an attacker's destruction cannot cut the hit off
  // between taking and releasing the lock.
  return OnHost(engine::Ref<engine::Behaviour>(this), HitRoutine(damage, delay));
}

engine::Routine NPCToilet::HitRoutine(int damage, float delay) {
  // Hits are not queued: one arriving while another waits out its delay is dropped.
  if (locked || Dead()) co_return;
  locked = true;
  HitLock<NPCToilet> lock{engine::Ref<NPCToilet>(this)};
  co_await engine::WaitForSeconds(delay);
  // Released before the recovery wait further down, so another hit can land while this one is
  // still recovering.
  locked = false;
  lock.held = false;
  if (Dead()) co_return;
  EqPassSerializable& ser = pass->eqSer;
  ser.healthAmount -= damage;
  Log::Info("{} hit for {}: health {} of {}", gameObject()->name(), damage, ser.healthAmount, ser.maxHealth);
  if (HealthBar* bar = _healthBar.Get()) bar->UpdateParams();
  if (ser.healthAmount > 0) {
    StartCoroutine(ShowBlood());
    co_await engine::WaitForSeconds(kHitRecovery);
    // GetHit and None mean there is nothing to resume. Writing None back makes a stored status
    // resume once and not after the next hit as well.
    if (delayStatus != NPCStatus::GetHit && delayStatus != NPCStatus::None) {
      SetStatus(delayStatus);
      delayStatus = NPCStatus::None;
    }
  } else {
    StartCoroutine(DeathEvent(true));
  }
  onEquipmentChange.Invoke(pass);
}

engine::Routine NPCToilet::ShowBlood() {
  co_await engine::WaitForSeconds(kBloodDelay);
  if (engine::ParticleSystem* b = blood.Get()) b->Emit(kBloodParticles);
  PlayRandomSound(SoundsTitles::getHit);
}

engine::Routine NPCToilet::DeathEvent(bool playAnim) {
  return OnHost(engine::Ref<engine::Behaviour>(this), DeathRoutine(playAnim));
}

engine::Routine NPCToilet::DeathRoutine(bool playAnim) {
  // A fatal hit and lava can both start this routine; this test, with isDead set before the first
  // wait, lets one of them through.
  if (Dead()) co_return;
  // Must come before isDead is set, because SetStatus ignores calls for a dead record and
  // DestroyEnemy later requires the Death status.
  if (playAnim) SetStatus(NPCStatus::Death);
  StopAgent();
  EqPassSerializable& ser = pass->eqSer;
  ser.isDead = true;
  alert = false;
  ++attackPass_;
  GameObject* vo = pass->virtualGO.Get();
  ser.capacity = vo ? vo->transform()->childCount() : 0;
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
  PlayRandomSound(SoundsTitles::death);
  Log::Info("{} died", gameObject()->name());

  co_await engine::WaitForSeconds(kDeathEffectDelay);
  // Kept as a Ref, since the effect may already be gone when the removal wait is over.
  engine::Ref<GameObject> effect = SpawnDeathEffect();
  onNPCDead.Invoke(pass);

  co_await engine::WaitForSeconds(kRemovalDelay);
  Log::Info("{} removed", gameObject()->name());
  if (GameObject* e = effect.Get()) engine::Object::Destroy(e);
  if (EquipmentControllerExtensions* ext = Extensions())
    ext->DestroyItem(pass);
  else
    engine::Object::Destroy(gameObject());
}

GameObject* NPCToilet::SpawnDeathEffect() { return SpawnRecordDeathEffect(transform(), *pass); }

void NPCToilet::OnTriggerEnter(engine::Collider* other) {
  if (Dead() || !other) return;
  // Matches part of the name, so a collider called SM_Env_Lava_01 counts as well.
  if (other->gameObject()->name().find("SM_Env_Lava") == std::string::npos) return;
  Log::Info("lava death");
  StartCoroutine(DeathEvent(true));
}

void NPCToilet::DestroyEnemy(PassportPtr _pass) {
  (void)_pass;
  if (isDestroyed || npcStatus != NPCStatus::Death || !pass) return;
  GameObject* vo = pass->virtualGO.Get();
  // Counted again, because children may have left since the death; while one remains the body
  // stays, and a later call can finish the removal.
  pass->eqSer.capacity = vo ? vo->transform()->childCount() : 0;
  if (pass->eqSer.capacity != 0) return;
  // Set before the delayed removal, so another call during that wait does not start a second one.
  isDestroyed = true;
  if (auto* box = GetComponent<engine::BoxCollider>()) engine::Object::Destroy(box);
  if (vo) engine::Object::Destroy(vo);
  StartCoroutine(DestroyBody());
}

engine::Routine NPCToilet::DestroyBody() {
  co_await engine::WaitForSeconds(0.1f);
  engine::Object::Destroy(gameObject());
}

void NPCToilet::StopAgent() {
  engine::NavMeshAgent* a = agent.Get();
  if (AgentOn(a)) a->SetIsStopped(true);
}

void NPCToilet::OnDestroy() {
  // Covers removal without a death; after DeathRoutine the reference is already empty.
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
}

void NPCToilet::Reflect(engine::TypeBuilder<NPCToilet>& t) {
  using C = NPCToilet;
  t.Field("blood", &C::blood)
      .Field("walkSpeed", &C::walkSpeed)
      .Field("audioSource", &C::audioSource)
      .Field("nearDistance", &C::nearDistance)
      .Field("farDistance", &C::farDistance)
      .Field("farAngle", &C::farAngle);
}

}  // namespace game
