#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/i_targetable.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class HealthBar;

/// The crystal of the crystal-defence stage: an item with health and a health bar that takes hits
/// like an NPC but never moves or acts. Its destruction tells the player and loses the stage.
class NPCStaticTarget : public engine::Behaviour, public IEqInit, public ITargetable {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The crystal's record; its health, maximum and death flag are used.
  PassportPtr pass;
  engine::Ref<HealthBar> _healthBar;
  /// A hit is pending; others arriving meanwhile are dropped.
  bool locked = false;

  // IEqInit and ITargetable
  /// Takes the record, restores it to full health and sets up the bar.
  void Init(PassportPtr passport) override;
  void AudioSource(engine::AudioSource*) override {}
  void PlayRandomSound(SoundsTitles) override {}
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return NPCStatus::None; }
  PassportPtr GetPassport() override { return pass; }
  void ShowUIControls(bool) override {}
  void SetEnemyStatus() override {}
  /// Starts the hit on the crystal itself; the point and the bone do not matter.
  void ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                bool _needRagDoll) override;
  bool GetIsControlled() override { return false; }
  /// The hit routine; whoever starts it, it runs on the crystal, so a destroyed attacker never leaves
  /// the crystal locked.
  engine::Routine GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) override;

  static void Reflect(engine::TypeBuilder<NPCStaticTarget>& t);

 private:
  engine::Routine HitRoutine(int damage, float delay);
  /// The popup and the stage's defeat, once.
  void Destroyed();
};

}  // namespace game
