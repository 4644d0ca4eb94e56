#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/i_npc_init.h"
#include "game/npc/i_targetable.h"

namespace engine {
class Camera;
class NavMeshAgent;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class PlayerAnimator;

/// A test body that only walks to the crystal's table; everything else it answers with nothing.
class NPCNavMeshTest : public engine::Behaviour, public IEqInit, public ITargetable {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  engine::Ref<engine::NavMeshAgent> agent;

  /// Sends the object's agent to the table; the record is not kept.
  void Init(PassportPtr passport) override;
  void AudioSource(engine::AudioSource*) override {}
  void PlayRandomSound(SoundsTitles) override {}
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return NPCStatus::None; }
  PassportPtr GetPassport() override { return nullptr; }
  void ShowUIControls(bool) override {}
  void SetEnemyStatus() override {}
  void ApplyHit(int, engine::Vector3, engine::Transform*, float, bool) override {}
  bool GetIsControlled() override { return false; }
  /// A hit that does nothing.
  engine::Routine GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) override;

  static void Reflect(engine::TypeBuilder<NPCNavMeshTest>& t);
};

/// An inert humanoid brain: its parts are kept but nothing uses them.
class NPCHumanoid : public engine::Behaviour, public INpcInit {
 public:
  std::vector<EquipmentCategory> equipParentCategory;
  std::vector<engine::Ref<engine::Transform>> equipParent;
  std::shared_ptr<EquipmentPassport> passport;
  engine::Ref<PlayerAnimator> playerAnimator;
  bool isInit = false;

  void Init() override {}

  static void Reflect(engine::TypeBuilder<NPCHumanoid>& t);
};

/// A click test: times a press of the primary button and, on release, looks for an inert humanoid under
/// the pointer. Nothing follows from what it finds.
class Shoot : public engine::Behaviour {
 public:
  float _maximumForce = 0.06f;
  float _maximumForceTime = 0;
  float _timeMouseButtonDown = 0;
  engine::Ref<engine::Camera> _camera;

  void Awake() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<Shoot>& t);
};

}  // namespace game
