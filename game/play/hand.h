#pragma once

#include <memory>
#include <vector>

#include "engine/reflect/asset_ref.h"
#include "game/play/player_attacks.h"

namespace engine {
class AudioClip;
class AudioSource;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The bare hand: a punch effect and a punch sound half a second into the strike.
class Hand : public PlayerAttacks {
 public:
  /// Punch-effect templates, one drawn at random.
  std::vector<engine::AssetRef<engine::Template>> projectiles;
  /// Punch sounds, one drawn at random.
  std::vector<engine::AssetRef<engine::AudioClip>> punchSounds;
  /// The object's audio source, cached at Init.
  engine::Ref<engine::AudioSource> _audioSource;

  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override;
  void VisualEffect(engine::Transform* target) override;

  static void Reflect(engine::TypeBuilder<Hand>& t);

 private:
  engine::Routine Punch();
};

}  // namespace game
