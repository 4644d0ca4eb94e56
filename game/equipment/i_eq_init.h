#pragma once

#include <memory>

#include "engine/math/vector.h"
#include "game/npc/npc_status.h"
#include "game/services/sounds_titles.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// A spawned object that acts in the scene (the NPC kinds, the crystal, the explosive, the guillotine).
class IEqInit {
 public:
  virtual ~IEqInit() = default;
  /// Called once with the live record after the real object was made.
  virtual void Init(std::shared_ptr<EquipmentPassport> passport) = 0;
  virtual void AudioSource(engine::AudioSource* audio) = 0;
  virtual void PlayRandomSound(SoundsTitles soundsTitles) = 0;
  virtual engine::GameObject* GetGameObject() = 0;
  virtual NPCStatus GetNPCStatus() = 0;
  virtual std::shared_ptr<EquipmentPassport> GetPassport() = 0;
  virtual void ShowUIControls(bool show) = 0;
  virtual void SetEnemyStatus() = 0;
  virtual void ApplyHit(int damage, engine::Vector3 attackPoint, engine::Transform* bone, float delay,
                        bool _needRagDoll) = 0;
  virtual bool GetIsControlled() = 0;
};

}  // namespace game
