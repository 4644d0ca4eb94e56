#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/npc/i_npc_init.h"
#include "game/npc/npc_status.h"

namespace engine {
class Animator;
class NavMeshAgent;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class NPCController;
class NPCThirdPersonController;

/// The brain of a humanoid NPC: wanders, scans for targets on a frame slice, turns alert when one comes
/// near or into view, runs to it and strikes every 3 s until it is gone or dead.
class NPCEnemy : public engine::Behaviour, public INpcInit {
 public:
  /// Enemy mode; switched together with `isInit`.
  bool isEnemy = false;
  /// Set when an attack cycle starts, cleared when the alert ends.
  bool isAttackStatus = false;
  engine::Ref<engine::Animator> animator;
  std::shared_ptr<EquipmentPassport> pass;
  engine::Ref<NPCController> _npcController;
  engine::Ref<NPCThirdPersonController> _npcThirdPersonController;
  engine::Ref<engine::NavMeshAgent> agent;
  /// Alert radius in every direction.
  float nearDistance = 20;
  /// Sight range.
  float farDistance = 50;
  /// Sight angle in degrees: the cone test is dot(direction, forward) > 1 - farAngle / 90.
  static constexpr float farAngle = 90;
  float timer = 0;
  /// The brain has a target and pursues it.
  bool alert = false;
  /// The brain is on.
  bool isInit = false;

  /// Seconds between strikes of the attack loop.
  static constexpr float kAttackInterval = 3;
  /// Frames between scans (the scan runs when the frame count leaves 1).
  static constexpr int kScanSlice = 10;

  /// Takes the controller's parts and starts wandering.
  void Init() override;
  /// Told by the controller after every status action.
  void StatusChanged(NPCStatus status);
  /// Switches the brain on (wandering, alert cleared) or off.
  void SetEnemyMode(bool _isEnemy);
  /// The near and sight tests; alerts on the first target found.
  void CheckAlertStatus();
  void EnableAlertStatus(engine::Transform* target);
  void DisableAlertStatus();
  void TargetReached();
  /// Strikes at the target every `delay` seconds while it stays in reach and alive.
  engine::Routine AttackTarget(float delay);
  /// Waits `sec` and then asks the controller for `status`.
  engine::Routine WaitSeconds(float sec, NPCStatus status);

  void Update() override;

  static void Reflect(engine::TypeBuilder<NPCEnemy>& t);

 private:
  bool RecordDead() const;
  void SetAgentSpeed(float speed);
};

}  // namespace game
