#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/animator_trigger.h"
#include "game/npc/i_targetable.h"
#include "game/npc/npc_status.h"

namespace engine {
class Animator;
class NavMeshAgent;
class ParticleSystem;
class ProceduralRagdoll;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class HealthBar;
class NPCBrevantInputs;
class NPCControllerUI;
class NPCEnemy;
class NPCRagdollDismember;
class NPCThirdPersonController;
class PlayerAnimator;
class RagdollPushAndGetUp;

/// The centre of a humanoid NPC: its status machine, walking on the navigation mesh, the held item and
/// the melee strike, and the ties to the NPC's other components.
class NPCController : public engine::Behaviour, public IEqInit, public ITargetable {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// Agent speeds when wandering and when heading for a target.
  float walkSpeed = 0.6f;
  float runSpeed = 0.9f;
  engine::Ref<engine::NavMeshAgent> agent;
  /// Blood burst of a hit.
  engine::Ref<engine::ParticleSystem> blood;
  /// Parents of the alternative skins (the animated body and the dismemberable one).
  engine::Ref<engine::Transform> skins;
  engine::Ref<engine::Transform> skinsDismember;
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Animator> animator;
  engine::Ref<NPCControllerUI> npcControllerUi;
  /// Item categories this NPC can hold, each with its attachment point (same index).
  std::vector<EquipmentCategory> equipParentCategory;
  std::vector<engine::Ref<engine::Transform>> equipParent;
  /// The held item (the hand by default).
  PassportPtr currentEquipment;
  /// The NPC's own record; its saved state holds health and death.
  PassportPtr pass;
  float distance = 0;
  bool isInit = false;
  bool isDestroyed = false;
  NPCStatus npcStatus = NPCStatus::Idle;
  engine::Ref<engine::Transform> targetToWalk;
  engine::Ref<engine::Transform> targetToAttack;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<NPCRagdollDismember> npcRagdollDismember;
  engine::Ref<RagdollPushAndGetUp> ragdollPushAndGetUp;
  /// The NPC's own way-point object.
  engine::Ref<engine::GameObject> emptyTarget;
  engine::Ref<HealthBar> _healthBar;
  engine::Ref<PlayerAnimator> _playerAnimator;
  engine::Ref<NPCBrevantInputs> _input;
  /// Added while the player controls the NPC.
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<NPCThirdPersonController> _npcThirdPersonController;
  engine::Ref<NPCEnemy> npcEnemy;
  engine::Ref<engine::ProceduralRagdoll> ragdollKit;

  /// Raised at the end of every hit with the NPC's record.
  static inline engine::Event<PassportPtr> onEquipmentChange;
  static inline engine::Event<engine::GameObject*> onEnemyDead;
  /// Raised 2.5 s into a death.
  static inline engine::Event<PassportPtr> onNPCDead;
  /// Raised whenever an NPC is handed to the player or taken back.
  static inline engine::Event<bool> isUnderControl;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onEquipmentChange.Clear();
    onEnemyDead.Clear();
    onNPCDead.Clear();
    isUnderControl.Clear();
  }

  /// A hit is pending; status requests wait in `delayStatus` until it is over.
  bool locked = false;
  /// The status requested during a hit, applied after it; None when nothing is deferred.
  NPCStatus delayStatus = NPCStatus::None;
  /// Strikes that found a target, counted round.
  int hitCount = 0;
  /// The joint watchers break joints by force only while this is set.
  bool allowFreeDismember = false;
  /// A blade hit may push the body and cut off a random part.
  bool allowHitDismember = false;
  /// The player steers this NPC.
  bool IsUnderControlNPC = false;

  /// Arrival slack added to the agent's stopping distance, and to the strike reach.
  static constexpr float kReachSlack = 0.6f;
  /// Stopping distance when heading for a target with an item of no reach.
  static constexpr float kDefaultApproach = 1.5f;
  /// Strike reach of an item of no reach.
  static constexpr float kDefaultReach = 3.0f;
  /// Delay of a melee hit.
  static constexpr float kStrikeDelay = 0.5f;
  /// Recovery after a survived hit, before a deferred status is applied.
  static constexpr float kHitRecovery = 0.5f;
  /// Blood and voice come this long into a hit's recovery.
  static constexpr float kBloodDelay = 0.2f;
  static constexpr int kBloodParticles = 5;
  /// From a death to its effect and death event, and from there to the removal.
  static constexpr float kDeathEffectDelay = 2.5f;
  static constexpr float kRemovalDelay = 10.0f;
  /// Radius of the trigger a dead NPC's held item gets, so a living NPC nearby picks it up.
  static constexpr float kDroppedItemReach = 3.0f;
  /// Attempts at a reachable wander point.
  static constexpr int kFreeWalkAttempts = 20;

  // IEqInit and ITargetable
  void Init(PassportPtr _pass) override;
  void AudioSource(engine::AudioSource* audio) override;
  void PlayRandomSound(SoundsTitles soundsTitles) override;
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return npcStatus; }
  PassportPtr GetPassport() override { return pass; }
  void ShowUIControls(bool show) override;
  /// The panel's toggle: the brain off when on, on when off.
  void SetEnemyStatus() override;
  void ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                bool _needRagDoll) override;
  bool GetIsControlled() override { return IsUnderControlNPC; }
  engine::Routine GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) override;

  /// Switches the brain on or off; nothing when it already is (fight mode, the waves).
  void SetEnemyStatus(bool on);
  /// The death sequence: the body falls (with its animation when `playAnim`), 2.5 s later the death
  /// effect and `onNPCDead`, 10 s after that the body, its fragments and the effect go. Runs on this
  /// NPC whoever starts it, so it completes even when the starter goes first.
  engine::Routine DeathEvent(bool playAnim);
  /// The blood burst and the hurt voice, 0.2 s after a hit.
  engine::Routine ShowBlood();
  /// Removes a dead NPC whose virtual object holds nothing any more.
  void DestroyEnemy(PassportPtr _pass);
  /// Destroys the body after 0.1 s.
  engine::Routine DestroyBody();
  /// The status machine's entry.
  void SetStatus(NPCStatus status);
  /// One step of walking to `targetToWalk`.
  void MoveToTarget();
  /// Places the way-point at a reachable point `dest` away (a random one when zero), trying `iteration`
  /// times at most; true on success, with `targetToWalk` set.
  bool GetDestination(engine::Vector3 dest, int iteration);
  /// The melee strike at `enemy`.
  void AttackTarget(engine::Transform* enemy);
  /// Takes an item into the hand at its category's attachment point; false when it is refused.
  bool SetCurrentEquipment(PassportPtr item);
  /// "Trigger", then "TriggerNumber" and "Action".
  void SetAnimatorTrigger(AnimatorTrigger trigger, int action);
  /// Hands the NPC to the player (true) or takes it back (false).
  void ControlNPC(bool setControl);
  /// Shows the skin named after the item type.
  void ApplySkin();

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<NPCController>& t);

 private:
  void SetMoveFloats(float forward, float turn);
  void StopAgent();
  engine::Routine InitDismemberAtEndOfFrame();
  engine::Routine HitRoutine(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll);
  engine::Routine DeathRoutine(bool playAnim);
  /// Whether a blade hit that leaves the NPC alive pushes the body and cuts a random part.
  bool CutsOnHit() const;
  /// The death effect named by the record, at the NPC; none (logged) when no template has that name.
  engine::GameObject* SpawnDeathEffect();
  /// Lava kills where no "Ground" lies on the vertical line through the NPC.
  void LavaContact();
  /// Called by the control canvas's broadcast; only the NPC under control gives its body back.
  void OnDisableNPCControl(bool setControl);
};

}  // namespace game
