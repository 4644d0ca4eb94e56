/*
 * Drives a crab that walks up to its enemy, leaps at it as a ragdoll, then rights itself and tries
 * again. Update runs one step of the stage machine per frame; the steps set per-frame flags and
 * `accel`, from which Update derives velocity, clip and layer weight. The leap itself is launched
 * by EJumpAttack during the wind-up clip, and limb collisions report back through `hittedEnemy`.
 * Init must run first, and without a ready ragdoll the crab cannot jump. Hits and death run as
 * routines beside the stages, and the dead flag stops Update.
 */
#include "game/npc/npc_fred_crab.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/procedural_ragdoll/bone_collision_relay.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_brain_shared.h"
#include "game/npc/npc_effects.h"

namespace game {

using engine::GameObject;
using engine::GetUpType;
using engine::Log;
using engine::MathF;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr int kAlertSlice = 10;
// Half-width of the facing window: the wind-up may start when the enemy is less than 7 degrees to
// either side.
constexpr float kFacingDegrees = 7;
constexpr int kBloodParticles = 5;
constexpr float kDeathEffectDelay = 2.5f;
// Counted from the appearance of the effect, so the body goes 12.5 s after death.
constexpr float kRemovalDelay = 10;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Null while the equipment system is absent; AlertCheck then gives up, and DeathRoutine destroys
// the object itself.
EquipmentControllerExtensions* Extensions() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  return sys ? sys->equipmentControllerExt.Get() : nullptr;
}

}  // namespace

// Clip cross-fader ------------------------------------------------------------------------------

CrabClipFader::CrabClipFader(engine::Animator* animator, std::vector<std::string> clips)
    : animator_(animator), clips_(std::move(clips)) {}

// Can be called every frame: a repeated request for the current clip returns at once, where a real
// call would restart the fade. For the same reason a finished clip does not replay until another
// has been requested in between. An unknown clip is warned about once and leaves the current one
// running.
void CrabClipFader::CrossFadeInFixedTime(const std::string& clip, float seconds) {
  if (clip == current_) return;
  engine::Animator* a = animator_.Get();
  if (!a) return;
  if (std::find(clips_.begin(), clips_.end(), clip) == clips_.end()) {
    if (std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
      warned_.push_back(clip);
      Log::Warning("{}: no clip \"{}\" to fade to", a->name(), clip);
    }
    return;
  }
  current_ = clip;
  // A zero fade starts the clip from its beginning at once, as the get-up needs.
  if (seconds <= 0)
    a->Play(clip, 0, 0);
  else
    a->CrossFadeInFixedTime(clip, seconds, 0);
}

// Set-up ----------------------------------------------------------------------------------------

void NPCFredCrab::Init(PassportPtr passport) {
  // The order matters: record, animator hashes and components come first, and the first status
  // last.
  pass = std::move(passport);
  PrepareHashes();
  // The fader refuses names that are not in this list, so a clip requested anywhere below must be
  // added here.
  anim = CrabClipFader(TargetAnimator.Get(), {"Idle", "Jump Attack", "Roll", "Walk", "Fall", "Try Get Up", "Get Up"});
  rig = GetComponent<engine::Rigidbody>();
  agent = GetComponent<engine::NavMeshAgent>();
  // The body moves the crab; the agent only answers way-point searches.
  if (engine::NavMeshAgent* a = agent.Get()) {
    a->SetUpdatePosition(false);
    a->SetUpdateRotation(false);
  }
  // A repeated Init would otherwise leave the earlier way-point object behind.
  if (GameObject* old = emptyTarget.Get()) engine::Object::Destroy(old);
  emptyTarget = GameObject::Create("NPCController Target " + gameObject()->name());
  // The health the record holds now becomes the maximum, and this is done before the bar is set
  // up.
  if (pass) pass->eqSer.maxHealth = pass->eqSer.healthAmount;
  _healthBar = GetComponentInChildren<HealthBar>(true);
  if (HealthBar* bar = _healthBar.Get()) bar->Init();

  if (engine::ProceduralRagdoll* body = Ragdoll.Get(); body && body->isReady()) {
    body->boneCollision.Add(this, &NPCFredCrab::OnLimbCollision);
    if (auto* marker = body->dummyRoot ? body->dummyRoot->gameObject()->GetComponent<engine::DummyRootMarker>() : nullptr)
      marker->owner = engine::Ref<engine::Component>(this);
    // The root's own collider (what a finger or a shot finds before the body) must not shove the limbs.
    std::vector<engine::Collider*> limbs = body->dummyRoot->gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (engine::Collider* own : GetComponents<engine::Collider>())
      for (engine::Collider* limb : limbs) engine::Physics::IgnoreCollision(own, limb);
  } else {
    Log::Warning("{}: no ready ragdoll; the crab cannot jump", gameObject()->name());
  }

  // SetStatus returns early until this flag is set, so the two lines cannot be swapped.
  initialized = true;
  SetStatus(EAIStage::FreeWalk);
}

void NPCFredCrab::PrepareHashes() {
  _hash_ExtraX = engine::Animator::StringToHash("ExtraX");
  _hash_ExtraZ = engine::Animator::StringToHash("ExtraZ");
}

void NPCFredCrab::AudioSource(engine::AudioSource* audio) { audioSource = audio; }

void NPCFredCrab::PlayRandomSound(SoundsTitles soundsTitles) { PlayRecordSound(audioSource.Get(), pass.get(), soundsTitles); }

// A missing record counts as alive here, which is why callers that need the record test `pass` as
// well.
bool NPCFredCrab::IsDead() const { return pass && pass->eqSer.isDead; }

// Only FreeWalk does more than store the stage. If a way point is found it becomes GotoTarget at
// once; otherwise the crab stays in FreeWalk until the next request. A dead crab keeps its last
// stage.
void NPCFredCrab::SetStatus(EAIStage stage) {
  if (!initialized || !pass || IsDead()) return;
  aiStage = stage;
  if (stage != EAIStage::FreeWalk) return;
  if (GetDestination(Vector3::zero, 20)) {
    if (engine::NavMeshAgent* a = agent.Get()) a->SetSpeed(walkSpeed);
    aiStage = EAIStage::GotoTarget;
  }
}

// The way point is kept in the helper object, whose transform becomes the walk target. An inactive
// agent cannot be searched with, so that counts as no way found.
bool NPCFredCrab::GetDestination(Vector3 dest, int iteration) {
  engine::NavMeshAgent* a = agent.Get();
  GameObject* point = emptyTarget.Get();
  if (!a || !point || !a->isActiveAndEnabled()) return false;
  WayPointRules rules;
  rules.lift = 0.1f;
  if (!FindWayPoint(*a, *point->transform(), transform()->position(), dest, iteration, rules)) return false;
  targetToWalk = point->transform();
  return true;
}

// Alert -----------------------------------------------------------------------------------------

void NPCFredCrab::EnableAlertStatus(Transform* target) {
  // Writes the stage directly, so the attack starts with a fresh attack position.
  Enemy = target;
  aiStage = EAIStage::FindPosition;
  alert = true;
}

void NPCFredCrab::DisableAlertStatus() {
  alert = false;
  Enemy = nullptr;
  // A wind-up cut short must not count as a jump already under way at the next attack.
  attackExecution = false;
  canWalkAnimation = true;
  SetStatus(EAIStage::FreeWalk);
}

// Closes a fixed share of the gap to full speed: with a step of 0.02 s the share is 0.08, so
// `accel` goes from 0 to 0.08 and then to about 0.154.
void NPCFredCrab::GoForward() {
  wasMoving = true;
  accel = Clamp01(MathF::Lerp(accel, 1, 4 * engine::Time::fixedDeltaTime()));
}

// A near target alerts the crab from any direction; farther ones must also lie in the sight cone,
// and the first that passes is taken. Finding none requests FreeWalk again, which also looks for a
// new way point.
void NPCFredCrab::AlertCheck() {
  EquipmentControllerExtensions* ext = Extensions();
  if (!ext) return;
  const Vector3 here = transform()->position();
  if (Transform* near = ext->FindTarget(pass, true); near && Vector3::Distance(near->position(), here) < nearDistance) {
    Log::Info("{} spots {}", gameObject()->name(), near->gameObject()->name());
    EnableAlertStatus(near);
    return;
  }
  const Vector3 forward = transform()->forward();
  for (Transform* t : ext->FindAllTargets(pass, false)) {
    const Vector3 to = t->position() - here;
    const float d = to.magnitude();
    if (d >= farDistance) continue;
    // A target exactly on the spot has no direction; the zero vector avoids dividing by zero and
    // gives a dot product of 0.
    const Vector3 dir = d > 1e-5f ? to / d : Vector3::zero;
    // A farAngle of 90 gives a limit of 0, the whole half-space ahead; 45 gives 0.5, which is 60
    // degrees to either side.
    if (Vector3::Dot(dir, forward) > 1 - farAngle / 90) {
      Log::Info("{} spots {}", gameObject()->name(), t->gameObject()->name());
      EnableAlertStatus(t);
      return;
    }
  }
  alert = false;
  SetStatus(EAIStage::FreeWalk);
}

// A vanished enemy is lost, and so is one whose record says dead. An enemy without a record counts
// as present for as long as it exists.
bool NPCFredCrab::EnemyLost() const {
  Transform* e = Enemy.Get();
  if (!e) return true;
  IEqInit* item = e->gameObject()->GetComponent<IEqInit>();
  PassportPtr record = item ? item->GetPassport() : nullptr;
  return record && record->eqSer.isDead;
}

// The frame -------------------------------------------------------------------------------------

void NPCFredCrab::Update() {
  if (!initialized) return;
  // A dead crab lies where it fell until it is removed.
  if (IsDead()) return;
  // A body in the air or on the ground first lands and gets up; then the loss ends the alert.
  const bool midJump = aiStage == EAIStage::DuringAttack || aiStage == EAIStage::OnTheGround || aiStage == EAIStage::GetUp;
  if (alert && !midJump && EnemyLost()) {
    Log::Info("{} loses its target", gameObject()->name());
    DisableAlertStatus();
  }
  if (!alert && engine::Time::frameCount() % kAlertSlice == 1) AlertCheck();

  // These flags hold for one frame: the stage step below sets the ones it needs, and the code
  // after the switch reads them.
  disableRigMove = forceWalkAnim = wasMoving = false;
  MovementDir = transform()->forward();
  bool additive = false;
  switch (aiStage) {
    case EAIStage::FindPosition: StepFindPosition(); break;
    case EAIStage::PositionToAttack: StepPositionToAttack(); break;
    case EAIStage::StartAttacking: StepStartAttacking(); break;
    case EAIStage::DuringAttack: StepDuringAttack(); break;
    case EAIStage::OnTheGround: additive = StepOnTheGround(); break;
    case EAIStage::GetUp: StepGetUp(); break;
    // No step for these stages: the direction stays forward and, with `wasMoving` false, `accel`
    // fades toward 0.
    case EAIStage::FreeWalk:
    case EAIStage::GotoTarget: break;
  }
  // Root motion of an earlier frame must not keep the walking step away.
  if (!disableRigMove) wasRootMotion = false;

  const float dt = engine::Time::fixedDeltaTime();
  if (engine::Rigidbody* body = rig.Get(); body && !disableRigMove && !wasRootMotion) {
    const Vector3 v = body->velocity();
    // Only the horizontal part is written; the vertical speed is kept so that falling goes on.
    body->SetVelocity({MovementDir.x * MovSpeed * accel, v.y, MovementDir.z * MovSpeed * accel});
  }
  if (!wasMoving) accel = Clamp01(MathF::Lerp(accel, 0, 4 * dt));

  if (canWalkAnimation) {
    // Below 0.05 the crab counts as standing. With a step of 0.02 s, fading from full speed takes
    // about 36 frames to get there.
    const char* clip = forceWalkAnim ? "Walk" : (accel < 0.05f ? "Idle" : "Walk");
    anim.CrossFadeInFixedTime(clip, 0.2f);
  }

  if (engine::Animator* a = TargetAnimator.Get(); a && a->layerCount() > 1) {
    // While the crab struggles on the ground the weight swings between 0.4 and 1.0; otherwise it
    // eases back to 0. The layer count is tested first because layer 1 may not exist.
    const float target = additive ? std::abs(std::sin(engine::Time::fixedTime() * 1.5f) * 0.6f) + 0.4f : 0.0f;
    a->SetLayerWeight(1, MathF::SmoothDamp(a->GetLayerWeight(1), target, sd_layer, 0.1f));
  }
}

void NPCFredCrab::OnAnimatorMove() {
  // Root motion applies only in the stages that set `disableRigMove`: the wind-up and the flight.
  // In the others Update owns the velocity.
  if (!disableRigMove) return;
  engine::Animator* a = TargetAnimator.Get();
  if (!a) return;
  const Vector3 before = transform()->position();
  a->ApplyBuiltinRootMotion();
  wasRootMotion = false;
  const float dt = engine::Time::deltaTime();
  // The clip's displacement is turned into a velocity so that physics carries the movement: 0.1
  // units in 0.02 s gives 5 units per second.
  const Vector3 moved = transform()->position() - before;
  engine::Rigidbody* body = rig.Get();
  // The limit is a squared length, so movement up to 0.01 units counts as standing. The time test
  // also prevents a division by zero.
  if (dt <= 0 || moved.sqrMagnitude() <= 1e-4f) {
    // A clip that does not move the root holds it: the walking speed of the frame before must not carry on.
    if (body) body->SetVelocity({0, body->velocity().y, 0});
    return;
  }
  const Vector3 v = moved / dt;
  wasRootMotion = true;
  if (aiStage == EAIStage::StartAttacking && v.sqrMagnitude() > lastMaxRootVelo.sqrMagnitude()) lastMaxRootVelo = v;
  if (body) body->SetVelocity(v);
}

void NPCFredCrab::OnDestroy() {
  // The way point is a separate object made by Init, so it has to be destroyed explicitly.
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
}

// Stages ----------------------------------------------------------------------------------------

void NPCFredCrab::StepFindPosition() {
  // Runs for a single frame. The next stage is set before the enemy is looked up, so a missing
  // enemy keeps the earlier attack position.
  aiStage = EAIStage::PositionToAttack;
  canWalkAnimation = true;
  // The first attempt to get up flips this, so it pushes with +1.
  tryGetSign = -1;
  nearPointToleranceLowerer = 1;
  stuckTimer = 0;
  Transform* e = Enemy.Get();
  if (!e) return;
  const Vector3 from = e->position();
  const Vector3 away = (transform()->position() - from).normalized();
  // The point lies on the line from the enemy to the crab, at a random distance within the range.
  // With the enemy at the origin, the crab at x = 10 and a range of 3 to 5, it falls between x = 3
  // and x = 5.
  attackPosition = from + away * engine::Random::Range(ToAttackDistance.x, ToAttackDistance.y);
}

void NPCFredCrab::StepPositionToAttack() {
  canWalkAnimation = true;
  const float dt = engine::Time::fixedDeltaTime();
  const Vector3 here = transform()->position();
  const float d = engine::ProceduralRagdoll::HorizontalDistance(here, attackPosition);
  // Height is ignored. The tolerance starts at 0.2 and grows while the crab hovers near the point:
  // after 5 s the factor is 1.5 and 0.3 is enough, so it cannot circle forever.
  if (d < 0.2f * nearPointToleranceLowerer) {
    aiStage = EAIStage::StartAttacking;
    lastMaxRootVelo = Vector3::zero;
  } else if (d < 1.25f) {
    nearPointToleranceLowerer += 0.1f * dt;
    // Brakes against the speed-up further down. With a step of 0.02 s the two balance at an
    // `accel` of about 0.54.
    if (accel > 0.3f) accel -= 2 * dt;
    // The pull toward the point weakens with distance, from 0.875 at 1.25 units to 0.14 at 0.2, so
    // the crab does not swing around when it is almost there.
    MovementDir = Vector3::Slerp(MovementDir, ZeroY(attackPosition - here).normalized(), 0.7f * d);
  }
  wasMoving = true;
  accel = Clamp01(MathF::Lerp(accel, 1, 4 * dt));
  TurnToward(attackPosition);
}

// Turns about the vertical axis only. The spin from physics is cleared first so that it does not
// work against the turn. A point directly above or below gives no direction, and the rotation is
// then left alone.
void NPCFredCrab::TurnToward(Vector3 point) {
  engine::Rigidbody* body = rig.Get();
  const Vector3 flat = ZeroY(point - transform()->position());
  if (body) body->SetAngularVelocity(Vector3::zero);
  if (flat.sqrMagnitude() < 1e-8f) return;
  const Quaternion from = body ? body->rotation() : transform()->rotation();
  // Each call covers a fraction of the remaining angle: a RotSpeed of 5 and a step of 0.02 s give
  // a tenth.
  const Quaternion q =
      Quaternion::Slerp(from, Quaternion::LookRotation(flat.normalized()), engine::Time::fixedDeltaTime() * RotSpeed);
  if (body) body->SetRotation(q);
  transform()->SetRotation(q);
}

void NPCFredCrab::StepStartAttacking() {
  // Contacts from before the leap must not count as hits of this attack.
  hittedEnemy = false;
  Transform* e = Enemy.Get();
  if (!e) return;
  // Measured on the ground plane, so a target higher or lower than the crab does not keep it turning.
  const Vector3 forward = ZeroY(transform()->forward());
  const Vector3 to = ZeroY(e->position() - transform()->position());
  // If either flat vector is zero no angle exists, and 0 lets the attack begin.
  const float a = forward.sqrMagnitude() > 0 && to.sqrMagnitude() > 0 ? Vector3::Angle(forward, to) : 0.0f;
  // Once the wind-up has started the angle no longer matters; the crab stays in this stage until
  // EJumpAttack launches it.
  if (std::abs(a) < kFacingDegrees && !attackExecution) {
    attackExecution = true;
    anim.CrossFadeInFixedTime("Jump Attack", 0.25f);
    attackDur = 0;
    canWalkAnimation = false;
  }
  if (attackExecution) {
    disableRigMove = true;
    return;
  }
  canWalkAnimation = true;
  TurnToward(e->position());
  forceWalkAnim = true;
}

void NPCFredCrab::EJumpAttack() {
  // Only a wind-up of this attack launches; an event of a clip still fading out after death does not.
  if (!initialized || IsDead() || aiStage != EAIStage::StartAttacking) return;
  engine::ProceduralRagdoll* body = Ragdoll.Get();
  if (!body) return;
  // Changed before the forces are applied, so a second event from the same clip fails the stage
  // test above.
  aiStage = EAIStage::DuringAttack;
  attackAnimation = false;
  body->EnableFreeFallRagdoll(1, 0.2f);
  const Vector3 v = transform()->TransformDirection(JumpImpact);
  body->SetAllLimbsVelocity(v);
  // The boost is a small impulse along the launch velocity with its vertical part cut to 40%. With
  // a JumpBoost of 5, k is 0.1, and a velocity of (0, 6, 10) adds (0, 0.24, 1).
  const float k = 0.02f * JumpBoost;
  body->AddAllLimbsForce({v.x * k, v.y * 0.4f * k, v.z * k}, 0.15f, engine::ForceMode::Impulse);
  body->AddAllLimbsTorque(JumpHelpTorque, 0.125f, true, engine::ForceMode::Impulse, false);
  Log::Info("{} jumps at {}", gameObject()->name(), Enemy ? Enemy->gameObject()->name() : std::string("nothing"));
}

void NPCFredCrab::StepDuringAttack() {
  disableRigMove = true;
  // Cleared in flight so that the next attack plays a wind-up of its own.
  attackExecution = false;
  canWalkAnimation = false;
  // Consumes the contact flag set by ERagColl: a crab that has struck something goes limp in the
  // air.
  if (hittedEnemy) {
    hittedEnemy = false;
    anim.CrossFadeInFixedTime("Fall", 0.25f);
  }
  const float dt = engine::Time::fixedDeltaTime();
  attackDur += dt;
  // The timer was zeroed at the wind-up and counts only in this stage. For the first 0.6 s the
  // ground is not probed, or the take-off itself would look like a landing.
  if (attackDur <= 0.6f) return;
  if (SpineSpeed() < 1) {
    // Slow time adds up and is not reset when the spine speeds up again. After more than 4 s the
    // crab counts as down even if the probe finds no ground, as when it hangs on an obstacle.
    stuckTimer += dt;
    if (stuckTimer > 4) {
      stuckTimer = 0;
      aiStage = EAIStage::OnTheGround;
    }
  }
  engine::ProceduralRagdoll* body = Ragdoll.Get();
  if (body && body->ProbeGround(GroundMask, 0.45f)) {
    aiStage = EAIStage::OnTheGround;
    anim.CrossFadeInFixedTime("Fall", 0.25f);
    Log::Info("{} lands", gameObject()->name());
  }
}

void NPCFredCrab::OnLimbCollision(engine::BoneCollisionRelay* relay, const engine::Collision& collision) {
  (void)collision;
  ERagColl(relay);
}

// Only raises a flag. Physics may call it in any stage; StepStartAttacking clears it and
// StepDuringAttack acts on it.
void NPCFredCrab::ERagColl(engine::BoneCollisionRelay* relay) {
  if (!relay) return;
  const engine::Collider* other = relay->lastCollision().collider();
  const bool sameLayer = relay->lastOtherLayer() == relay->gameObject()->layer();
  // The body lies on the item layer, and NPC bodies on their own, so the enemy's own parts count too.
  Transform* e = Enemy.Get();
  const bool enemyPart = e && other && other->transform()->IsChildOf(e);
  if (sameLayer || enemyPart) hittedEnemy = true;
}

// Without a ragdoll the speed is 0, so the crab reads as lying still.
float NPCFredCrab::SpineSpeed() const {
  engine::ProceduralRagdoll* body = Ragdoll.Get();
  return body ? body->SpineVelocity().magnitude() : 0.0f;
}

// The `sd_` members carry the smoothing velocity from call to call, so each parameter needs its
// own.
void NPCFredCrab::SmoothExtra(float x, float z) {
  engine::Animator* a = TargetAnimator.Get();
  if (!a) return;
  a->SetFloat(_hash_ExtraX, MathF::SmoothDamp(a->GetFloat(_hash_ExtraX), x, sd_extraX, smoothDampSpd));
  a->SetFloat(_hash_ExtraZ, MathF::SmoothDamp(a->GetFloat(_hash_ExtraZ), z, sd_extraZ, smoothDampSpd));
}

// Returns whether Update should raise the additive struggle layer. The step frees a wedged body,
// gets up when the probe says Face, and otherwise alternates between resting and attempts to roll
// over.
bool NPCFredCrab::StepOnTheGround() {
  canWalkAnimation = false;
  engine::ProceduralRagdoll* body = Ragdoll.Get();
  if (!body) return false;
  const float dt = engine::Time::fixedDeltaTime();
  const float now = engine::Time::time();
  const GetUpType g = body->ProbeGetUp(Vector3::zero, true, false, 0.35f, engine::RagdollBodyPlan::FourLegged);
  const bool ground = body->ProbeGround(GroundMask, 0.425f);
  const float spine = SpineSpeed();

  // A lying pose with no ground below and almost no movement means the body is wedged. Once the
  // timer passes 2 s, a small upward kick and a twist shake it loose.
  if (g != GetUpType::None && !ground && spine < 0.2f) {
    stuckTimer += dt;
    if (stuckTimer > 2) {
      stuckTimer = 0;
      body->AddAllLimbsForce(Vector3::up * 0.15f, 0.125f, engine::ForceMode::Impulse);
      body->AddAllLimbsTorque(Vector3::one, 0.2f, false, engine::ForceMode::Impulse, false);
    }
  }

  // Getting up has to wait until an attempt to roll has nearly run out, so the roll torque does
  // not disturb it.
  if (g == GetUpType::Face && tryGetUpDur < 0.1f) {
    SmoothExtra(0, 1);
    if (ground && spine < 0.3f) {
      anim.CrossFadeInFixedTime("Get Up", 0);
      const Quaternion upright = body->HipsToHeadRotation(Vector3::up, false);
      // The root takes the direction of the lying body before the blend to animation begins;
      // otherwise the crab would swing to its old heading while rising.
      if (engine::Rigidbody* r = rig.Get()) r->SetRotation(upright);
      transform()->SetRotation(upright);
      // Comes before the new fades, or it would stop them as well.
      body->StopRoutines();
      body->SetFreeFall(false, 0.375f);
      body->FadeMuscleWeight(0.7f, 0.375f);
      body->FadeRagdollBlend(0, 0.275f);
      body->SetRepose(engine::RagdollRepose::None, 0.5f);
      body->SetBlendOnCollision(0, 0.5f);
      body->ResetGetUpProbe();
      body->ForceToAnimatedPose(0.5f, 0.4f);
      accel = 0;
      // Matches the 0.5 s given to the pose blending above, so the crab does not walk before it is
      // upright.
      getUpDur = 0.5f;
      aiStage = EAIStage::GetUp;
      Log::Info("{} gets up", gameObject()->name());
    }
    return false;
  }

  // Face comes this far only while an attempt is still running.
  const float z = g == GetUpType::Back ? -0.5f : (g == GetUpType::Face ? 0.7f : 0.0f);
  const GetUpType side = body->ProbeLyingSide(Vector3::zero, true, 0.35f);
  // Lying on neither side, the crab sways with a slow sine between -1 and 1.
  const float x = side == GetUpType::LeftSide    ? 0.5f
                  : side == GetUpType::RightSide ? -0.5f
                                                 : std::sin(engine::Time::fixedTime() * 1.5f);
  SmoothExtra(x, z);

  if (tryGetUpDur <= 0) {
    // An attempt needs a crab on its back, nearly still, and more than 1.5 s since the last one
    // ended. Each lasts 2 s, and the changing sign makes it push the other way than before.
    if (now - lastTryGetup > 1.5f && g == GetUpType::Back && spine < 0.8f) {
      tryGetUpDur = 2;
      tryGetSign = -tryGetSign;
      anim.CrossFadeInFixedTime("Try Get Up", 0.25f);
    }
    return true;
  }
  tryGetUpDur -= dt;
  // Once the crab has turned over, the torque stops so that it does not roll past.
  if (g != GetUpType::Face) {
    // The pelvis limb, its first child limb and that one's first child.
    const std::vector<engine::RagdollMuscle>& muscles = body->muscles();
    int limb = 0;
    const float shares[3] = {1, 0.9f, 0.8f};
    // Follows one chain of limbs with falling strength. With parents -1, 0, 0, 1 it pushes limbs
    // 0, 1 and 3 at 1, 0.9 and 0.8. A limb without a child that has a body sets the index to -1
    // and ends the loop.
    for (int k = 0; k < 3 && limb >= 0; ++k) {
      if (engine::Rigidbody* b = muscles[static_cast<size_t>(limb)].body.Get())
        body->AddLimbTorque(b, GetUpHelperTorque * tryGetSign * shares[k], 0, true, engine::ForceMode::Acceleration, true);
      int next = -1;
      for (size_t i = 0; i < muscles.size() && next < 0; ++i)
        if (muscles[i].parent == limb && muscles[i].body) next = static_cast<int>(i);
      limb = next;
    }
  }
  if (tryGetUpDur <= 0) {
    anim.CrossFadeInFixedTime("Fall", 0.25f);
    // The pause before the next attempt is counted from here, not from the start of this one.
    lastTryGetup = now;
  }
  return false;
}

void NPCFredCrab::StepGetUp() {
  canWalkAnimation = false;
  getUpDur -= engine::Time::fixedDeltaTime();
  // Back to choosing an attack position, which closes the cycle. An enemy lost during the leap is
  // noticed by Update on the next frame, when the stage no longer counts as mid-jump.
  if (getUpDur < 0) aiStage = EAIStage::FindPosition;
}

// Hits and death --------------------------------------------------------------------------------

void NPCFredCrab::ApplyHit(int damage, Vector3 attackPoint, Transform* bone, float delay, bool _needRagDoll) {
  (void)attackPoint;
  (void)bone;
  (void)_needRagDoll;
  // Only damage and delay matter here: the crab loses no parts and is not pushed by a hit.
  StartCoroutine(HitRoutine(damage, delay));
}

// There is no lock as on NPCController, so overlapping hits all count. With health 15, two hits of
// 10 leave 5 and then -5, and the second starts the death. A hit whose delay ends after death does
// nothing.
engine::Routine NPCFredCrab::HitRoutine(int damage, float delay) {
  co_await engine::WaitForSeconds(delay);
  if (!pass || IsDead()) co_return;
  EqPassSerializable& ser = pass->eqSer;
  ser.healthAmount -= damage;
  Log::Info("{} hit for {}: health {} of {}", gameObject()->name(), damage, ser.healthAmount, ser.maxHealth);
  if (HealthBar* bar = _healthBar.Get()) bar->UpdateParams();
  if (ser.healthAmount <= 0) {
    StartCoroutine(DeathRoutine());
    co_return;
  }
  StartCoroutine(BloodRoutine());
  co_await engine::WaitForSeconds(0.5f);
}

engine::Routine NPCFredCrab::BloodRoutine() {
  co_await engine::WaitForSeconds(0.2f);
  if (engine::ParticleSystem* b = blood.Get()) b->Emit(kBloodParticles);
  PlayRandomSound(SoundsTitles::getHit);
}

engine::Routine NPCFredCrab::DeathRoutine() {
  // The flag set below, before the first wait, makes a second death request end here.
  if (!pass || IsDead()) co_return;
  if (engine::NavMeshAgent* a = agent.Get(); a && a->isActiveAndEnabled()) a->SetIsStopped(true);
  EqPassSerializable& ser = pass->eqSer;
  ser.isDead = true;
  GameObject* vo = pass->virtualGO.Get();
  ser.capacity = vo ? vo->transform()->childCount() : 0;
  if (GameObject* point = emptyTarget.Get()) engine::Object::Destroy(point);
  PlayRandomSound(SoundsTitles::death);
  // Limp for good: no get-up, no muscles.
  if (engine::ProceduralRagdoll* body = Ragdoll.Get()) {
    // Running ragdoll routines are stopped first, so a get-up in progress cannot bring the muscles
    // back.
    body->StopRoutines();
    body->EnableFreeFallRagdoll(1, 0.2f);
    body->FadeMuscleWeight(0, 0.3f);
  }
  // Update no longer writes the velocity of a dead crab, so the last walking or leaping speed
  // would carry on.
  if (engine::Rigidbody* root = rig.Get()) root->SetVelocity(Vector3::zero);
  canWalkAnimation = false;
  alert = false;
  Log::Info("{} died", gameObject()->name());

  co_await engine::WaitForSeconds(kDeathEffectDelay);
  // The effect may vanish during the long wait, so a Ref is kept and tested before the effect is
  // destroyed.
  engine::Ref<GameObject> effect = SpawnDeathEffect();
  co_await engine::WaitForSeconds(kRemovalDelay);
  Log::Info("{} removed", gameObject()->name());
  if (GameObject* e = effect.Get()) engine::Object::Destroy(e);
  if (EquipmentControllerExtensions* ext = Extensions())
    ext->DestroyItem(pass);
  else
    engine::Object::Destroy(gameObject());
}

// Dereferences `pass` directly, so it needs a record.
GameObject* NPCFredCrab::SpawnDeathEffect() { return SpawnRecordDeathEffect(transform(), *pass); }

void NPCFredCrab::Reflect(engine::TypeBuilder<NPCFredCrab>& t) {
  using C = NPCFredCrab;
  // Names for lookup from data. EJumpAttack is registered as a method because the leap depends on
  // its being called by name from the attack clip.
  t.Field("TargetAnimator", &C::TargetAnimator)
      .Field("Ragdoll", &C::Ragdoll)
      .Field("GroundMask", &C::GroundMask)
      .Field("walkSpeed", &C::walkSpeed)
      .Field("nearDistance", &C::nearDistance)
      .Field("farDistance", &C::farDistance)
      .Field("farAngle", &C::farAngle)
      .Field("blood", &C::blood)
      .Field("audioSource", &C::audioSource)
      .Field("ToAttackDistance", &C::ToAttackDistance)
      .Field("MovSpeed", &C::MovSpeed)
      .Field("RotSpeed", &C::RotSpeed)
      .Field("JumpImpact", &C::JumpImpact)
      .Field("JumpHelpTorque", &C::JumpHelpTorque)
      .Field("JumpBoost", &C::JumpBoost)
      .Field("GetUpHelperTorque", &C::GetUpHelperTorque)
      .Field("smoothDampSpd", &C::smoothDampSpd)
      .Method("EJumpAttack", &C::EJumpAttack);
}

}  // namespace game
