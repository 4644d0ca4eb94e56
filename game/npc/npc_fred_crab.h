#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"
#include "game/equipment/i_eq_init.h"

namespace engine {
class Animator;
class AudioSource;
class BoneCollisionRelay;
class NavMeshAgent;
class ParticleSystem;
class ProceduralRagdoll;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class HealthBar;

/// Cross-fades an animator to one of a fixed set of named clips (states of the same name), in seconds.
/// Asking for the clip already playing or fading in does nothing, so a caller may ask every frame.
class CrabClipFader {
 public:
  CrabClipFader() = default;
  CrabClipFader(engine::Animator* animator, std::vector<std::string> clips);

  /// Starts the fade; an unknown name is logged once and ignored.
  void CrossFadeInFixedTime(const std::string& clip, float seconds);
  /// The clip last asked for; empty before any.
  const std::string& current() const { return current_; }

 private:
  engine::Ref<engine::Animator> animator_;
  std::vector<std::string> clips_;
  std::string current_;
  std::vector<std::string> warned_;
};

/// The crab: a spawned creature with its own small brain. It stands until it notices a target, then
/// again and again takes position a few units away, turns to face it and throws its whole physical body
/// at it; it lands, tries to right itself, gets up and starts over. The body is the procedural ragdoll;
/// only the thrown body acts on the target.
class NPCFredCrab : public engine::Behaviour, public IEqInit {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The stage machine. The numbers are fixed.
  enum class EAIStage {
    FreeWalk = 0,
    GotoTarget = 1,
    FindPosition = 2,
    PositionToAttack = 3,
    StartAttacking = 4,
    DuringAttack = 5,
    OnTheGround = 6,
    GetUp = 7,
  };

  engine::Ref<engine::Animator> TargetAnimator;
  engine::Ref<engine::ProceduralRagdoll> Ragdoll;
  /// Layers the ground probes hit.
  int GroundMask = 1;
  engine::Ref<engine::NavMeshAgent> agent;
  float walkSpeed = 1;
  engine::Ref<engine::Rigidbody> rig;
  CrabClipFader anim;
  /// A target nearer than this is noticed in any direction.
  float nearDistance = 20;
  /// A target nearer than this is noticed when it lies ahead.
  float farDistance = 50;
  /// Ahead means the cosine from forward exceeds 1 - farAngle / 90.
  float farAngle = 90;
  engine::Ref<engine::Transform> Enemy;
  engine::Ref<engine::Transform> targetToWalk;
  engine::Ref<engine::Transform> targetToAttack;
  /// The way-point object, made at Init.
  engine::Ref<engine::GameObject> emptyTarget;
  bool initialized = false;
  engine::Ref<engine::ParticleSystem> blood;
  engine::Ref<HealthBar> _healthBar;
  engine::Ref<engine::AudioSource> audioSource;
  PassportPtr pass;
  NPCStatus npcStatus = NPCStatus::Idle;
  EAIStage aiStage = EAIStage::FindPosition;
  engine::Vector3 attackPosition;
  bool canWalkAnimation = true;
  float getUpDur = 0;
  /// Range of the attack position's distance from the enemy.
  engine::Vector2 ToAttackDistance{4, 5};
  float MovSpeed = 1;
  float RotSpeed = 2;
  /// Launch velocity of the jump in the crab's own space.
  engine::Vector3 JumpImpact{0, 1, 4};
  engine::Vector3 JumpHelpTorque;
  float JumpBoost = 1;
  engine::Vector3 GetUpHelperTorque;
  /// Grows while the crab hovers near its attack position; the arrival radius is 0.2 times this.
  float nearPointToleranceLowerer = 1;
  float stuckTimer = 0;
  bool alert = false;
  float sd_layer = 0;
  float smoothDampSpd = 0.25f;
  float sd_extraX = 0, sd_extraZ = 0;
  engine::Vector3 MovementDir;
  int _hash_ExtraX = -1, _hash_ExtraZ = -1;
  bool attackExecution = false;
  bool forceWalkAnim = false;
  bool attackAnimation = false;
  float attackDur = 0;
  float tryGetUpDur = 0;
  float tryGetSign = 1;
  float lastTryGetup = -1;
  bool disableRigMove = false;
  float accel = 0;
  bool wasMoving = false;
  bool hittedEnemy = false;
  float lastBounce = -1;
  engine::Vector3 lastMaxRootVelo;
  bool wasRootMotion = false;

  // IEqInit
  void Init(PassportPtr passport) override;
  void AudioSource(engine::AudioSource* audio) override;
  void PlayRandomSound(SoundsTitles soundsTitles) override;
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return npcStatus; }
  PassportPtr GetPassport() override { return pass; }
  /// The crab has no panel.
  void ShowUIControls(bool) override {}
  /// The crab is always hostile.
  void SetEnemyStatus() override {}
  /// Starts a hit of `damage` after `delay` seconds; hits do not lock each other out.
  void ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                bool _needRagDoll) override;
  bool GetIsControlled() override { return false; }
  virtual void PrepareHashes();

  void Update() override;
  void OnAnimatorMove() override;
  void OnDestroy() override;

  /// The launch, called by the "Jump Attack" clip's event.
  void EJumpAttack();
  /// A dummy limb's collision: a touch of something on the limb's own layer counts as hitting the enemy.
  void ERagColl(engine::BoneCollisionRelay* relay);
  void EnableAlertStatus(engine::Transform* target);
  void DisableAlertStatus();
  void GoForward();
  static engine::Vector3 ZeroY(engine::Vector3 v) { return {v.x, 0, v.z}; }
  void SetStatus(EAIStage stage);
  /// Way-point search: `iteration` tries around the crab (or at `dest` when not zero); true on a full path.
  bool GetDestination(engine::Vector3 dest, int iteration);
  /// Whether the record says the crab is dead.
  bool IsDead() const;

  static void Reflect(engine::TypeBuilder<NPCFredCrab>& t);

 private:
  void OnLimbCollision(engine::BoneCollisionRelay* relay, const engine::Collision& collision);
  void AlertCheck();
  /// Whether the chosen enemy is gone or its record dead.
  bool EnemyLost() const;
  void StepFindPosition();
  void StepPositionToAttack();
  void StepStartAttacking();
  void StepDuringAttack();
  bool StepOnTheGround();
  void StepGetUp();
  void TurnToward(engine::Vector3 point);
  void SmoothExtra(float x, float z);
  float SpineSpeed() const;
  engine::Routine HitRoutine(int damage, float delay);
  engine::Routine BloodRoutine();
  engine::Routine DeathRoutine();
  engine::GameObject* SpawnDeathEffect();
};

}  // namespace game
