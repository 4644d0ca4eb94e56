#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/i_targetable.h"
#include "game/npc/npc_status.h"

namespace engine {
class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class Hazmat;
class HealthBar;
class NPCControllerUI;

/// The toilet creature: a rigid walker without ragdoll that notices targets like the NPC brain, walks up
/// to them and fires every gun mounted on it twice a second while they stay within reach.
class NPCToilet : public engine::Behaviour, public IEqInit, public ITargetable {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// Blood burst of a hit.
  engine::Ref<engine::ParticleSystem> blood;
  NPCStatus npcStatus = NPCStatus::Idle;
  engine::Ref<engine::NavMeshAgent> agent;
  /// Agent speed when walking.
  float walkSpeed = 0.3f;
  /// Where the agent walks: the way-point, or the target while closing in.
  engine::Ref<engine::Transform> targetToWalk;
  /// The target the guns fire at; reads as none once its object is gone, cleared when it dies.
  engine::Ref<engine::Transform> targetToAttack;
  engine::Ref<engine::AudioSource> audioSource;
  /// The way-point object, made at Init.
  engine::Ref<engine::GameObject> emptyTarget;
  engine::Ref<NPCControllerUI> npcControllerUi;
  engine::Ref<HealthBar> _healthBar;
  /// Added at Init.
  engine::Ref<engine::Rigidbody> rigidbody;
  /// Noticed in any direction nearer than this; also the stopping distance when closing in.
  float nearDistance = 7;
  /// Noticed ahead nearer than this.
  float farDistance = 20;
  /// The cone ahead: a target counts as ahead when dot(direction, forward) > 1 - farAngle / 90.
  float farAngle = 90;
  /// The creature's own record.
  PassportPtr pass;
  /// The guns on the creature's object, collected at Init.
  std::vector<engine::Ref<Hazmat>> _hazmats;

  /// Raised 2.5 s into a death.
  static inline engine::Event<PassportPtr> onNPCDead;
  /// Raised at the end of every hit that got past the lock.
  static inline engine::Event<PassportPtr> onEquipmentChange;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onNPCDead.Clear();
    onEquipmentChange.Clear();
  }

  bool isInit = false;
  bool isDestroyed = false;
  /// A hit's delay is running; hits arriving meanwhile are dropped.
  bool locked = false;
  /// A target has been noticed.
  bool alert = false;
  /// Walking and fighting are switched on (the fight toggle, the panel's Attack button).
  bool isEnemy = false;
  /// Status applied once after a survived hit.
  NPCStatus delayStatus = NPCStatus::Idle;

  /// Seconds between attack passes.
  static constexpr float kAttackInterval = 0.5f;
  static constexpr float kBloodDelay = 0.2f;
  static constexpr int kBloodParticles = 5;
  static constexpr float kHitRecovery = 0.5f;
  static constexpr float kDeathEffectDelay = 2.5f;
  static constexpr float kRemovalDelay = 10.0f;
  /// Attempts at a reachable way-point.
  static constexpr int kFreeWalkAttempts = 20;
  /// Frames between alert checks and between path refreshes.
  static constexpr int kScanSlice = 10;
  static constexpr int kPathSlice = 30;

  // IEqInit and ITargetable
  void Init(PassportPtr passport) override;
  void AudioSource(engine::AudioSource* audio) override;
  void PlayRandomSound(SoundsTitles soundsTitles) override;
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return npcStatus; }
  PassportPtr GetPassport() override { return pass; }
  void ShowUIControls(bool show) override;
  /// The toggle: off stands it in Idle with the alert cleared, on sets it walking.
  void SetEnemyStatus() override;
  void ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                bool _needRagDoll) override;
  bool GetIsControlled() override { return false; }
  engine::Routine GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) override;

  /// Switches walking and fighting on or off; nothing when it already is.
  void SetEnemyStatus(bool on);
  /// The status machine's entry.
  void SetStatus(NPCStatus status);
  /// The near and ahead tests; alerts on the first target found.
  void CheckAlertStatus();
  void EnableAlertStatus(engine::Transform* target);
  void DisableAlertStatus();
  /// Fires every gun at `target` and starts the follow-up pass.
  void AttackTarget(engine::Transform* target);
  /// One step of walking to `targetToWalk`.
  void MoveToTarget();
  /// Places the way-point at a reachable point `dest` away (a random one when zero), trying `iteration`
  /// times at most; true on success, with `targetToWalk` set.
  bool GetDestination(engine::Vector3 dest, int iteration);
  /// Health gone or lava: the body stops, 2.5 s later the death effect, 10 s after that the removal.
  engine::Routine DeathEvent(bool playAnim);
  engine::Routine ShowBlood();
  /// Removes a dead creature whose virtual object holds nothing any more.
  void DestroyEnemy(PassportPtr _pass);

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<NPCToilet>& t);

 private:
  /// Waits `delay`, then fires again, closes in, or gives up on a target that is gone.
  engine::Routine AttackTargetRoutine(float delay);
  engine::Routine HitRoutine(int damage, float delay);
  engine::Routine DeathRoutine(bool playAnim);
  engine::Routine DestroyBody();
  bool Dead() const;
  /// `targetToAttack`, cleared first when its object is gone or its record is dead.
  engine::Transform* LiveTarget();
  void StopAgent();
  engine::GameObject* SpawnDeathEffect();

  /// Numbers the attack passes; a follow-up that is no longer the latest ends.
  int attackPass_ = 0;
  /// Nesting of SetStatus calls (arrivals and way-point searches call back into it).
  int statusDepth_ = 0;
};

}  // namespace game
