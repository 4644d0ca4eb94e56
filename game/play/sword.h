#pragma once

#include <memory>
#include <vector>

#include "engine/reflect/asset_ref.h"
#include "game/play/player_attacks.h"

namespace engine {
class AudioSource;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A blade: the record's slash effect, then a hit effect and the blade's own sound.
class Sword : public PlayerAttacks {
 public:
  /// Hit-effect templates, one drawn at random.
  std::vector<engine::AssetRef<engine::Template>> projectilesHit;
  /// The object's audio source, cached at Init.
  engine::Ref<engine::AudioSource> _audioSource;
  /// The hit effect's instance.
  engine::Ref<engine::GameObject> hitEffect;

  void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) override;
  void VisualEffect(engine::Transform* target) override;

  static void Reflect(engine::TypeBuilder<Sword>& t);

 private:
  engine::Routine Slash();
  /// Emits on the live effect, or makes it from `tmpl` at the spawn point as a child of the blade.
  void ShowEffect(engine::Ref<engine::GameObject>& effect, const std::shared_ptr<engine::Template>& tmpl);
};

}  // namespace game
