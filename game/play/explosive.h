#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/equipment/i_eq_init.h"

namespace engine {
class AudioClip;
class AudioSource;
class Light;
class ParticleSystem;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class NPCController;

/// A spawned bomb: armed by Init, it beeps and flashes through a 9 s fuse, then hurts, dismembers and
/// throws every NPC standing in its trigger volume, and is removed 2 s later.
class Explosive : public engine::Behaviour, public IEqInit {
 public:
  /// Blast effect; a child of the bomb until the blast.
  engine::Ref<engine::ParticleSystem> effect;
  /// The light pulsing through the fuse.
  engine::Ref<engine::Light> redFlash;
  /// The bomb's own body, kicked at the blast.
  engine::Ref<engine::Rigidbody> rigidbody;
  /// Entry 0 the beep, entry 1 the blast.
  std::vector<engine::AssetRef<engine::AudioClip>> sounds;
  /// The object's audio source, cached at Init.
  engine::Ref<engine::AudioSource> audioSource;
  /// Armed, fuse not started yet.
  bool isActivate = false;
  /// Impulse along world z on the bomb's body at the blast.
  float force = 500;
  /// NPCs inside the trigger volume, each once.
  std::vector<engine::Ref<NPCController>> npcCollider;
  /// The bomb's record; its damage is the blast's.
  std::shared_ptr<EquipmentPassport> passport;
  /// Entry of `sounds` the next sound plays.
  int clipIndex = 0;

  /// Fuse timing: light pulses up to this intensity, each step this long.
  static constexpr float kFlashIntensity = 4;
  static constexpr float kStep = 1;
  /// From the blast to the removal of the bomb and its effect.
  static constexpr float kRemovalDelay = 2;
  /// Delay of the hit each NPC in the volume takes.
  static constexpr float kHitDelay = 0.1f;

  // IEqInit
  void Init(std::shared_ptr<EquipmentPassport> _passport) override;
  void AudioSource(engine::AudioSource* audio) override;
  void PlayRandomSound(SoundsTitles) override {}
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return NPCStatus::None; }
  std::shared_ptr<EquipmentPassport> GetPassport() override { return passport; }
  void ShowUIControls(bool) override {}
  void SetEnemyStatus() override {}
  /// Projectiles do not set the bomb off.
  void ApplyHit(int, engine::Vector3, engine::Transform*, float, bool) override {}
  bool GetIsControlled() override { return false; }

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  /// The blast: effect, kick, sound, then every listed NPC hit, cut apart and pushed.
  void OnExplose();

  static void Reflect(engine::TypeBuilder<Explosive>& t);

 private:
  void StartFuse();
  void PlaySound();
  void AddNpc(engine::Collider* other);
  engine::Routine RemoveAfterBlast();
};

}  // namespace game
